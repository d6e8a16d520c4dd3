// One streaming update with 5,000 registered textures and 500 requests of
// the frame, against sorting the same 500 requests by distance.
#include "resources/Textures.h"
#include "streaming/TextureStreaming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr size_t TEXTURES = 5000;
constexpr size_t REQUESTS = 500;

/// Registered textures over one level table: 8 levels, 2 resident, none in memory.
struct SStreamedSet {
    std::vector<uint8_t> m_Table;
    std::vector<CResourceDataPack::SPart> m_Parts;
    std::vector<RTexture> m_Textures;
    std::vector<int32_t> m_Distances;
    std::vector<size_t> m_Requested;

    SStreamedSet() : m_Table(23 + 8 * 8, 0), m_Parts(TEXTURES), m_Textures(TEXTURES)
    {
        const uint16_t size = 128, levels = 8;
        std::memcpy(m_Table.data(), &size, 2);
        std::memcpy(m_Table.data() + 2, &size, 2);
        std::memcpy(m_Table.data() + 8, &levels, 2);
        for (uint32_t level = 0, at = 0; level < 8; ++level) {
            std::memcpy(m_Table.data() + 23 + 8 * level, &at, 4);
            at += (128u >> level) * (128u >> level) * 4;
            std::memcpy(m_Table.data() + 18, &at, 4);
        }
        rdx::STextureStreamer& s = rdx::Streamer();
        for (size_t i = 0; i < TEXTURES; ++i) {
            m_Textures[i].m_Levels = 2;
            m_Textures[i].m_MipTable = m_Table.data();
            rdx::RStreamEntry* entry = new rdx::RStreamEntry;
            entry->m_Texture = &m_Textures[i];
            entry->m_Header = &m_Parts[i];
            entry->m_CurrentLevels = 2;
            entry->m_Streamable = 8;
            m_Textures[i].m_StreamEntry = entry;
            s.m_Registry.push_back(entry);
        }
        std::mt19937 random(7);
        for (size_t i = 0; i < REQUESTS; ++i) {
            m_Requested.push_back(random() % TEXTURES);
            m_Distances.push_back(int32_t(random() % 100000));
        }
        // No room: every update defers its first stream-in and looks for something to evict.
        s.m_FixedBudget = true;
        s.m_Budget = 0;
    }
    ~SStreamedSet() { rdx::ShutdownTextureStreaming(); }

    void Request()
    {
        for (size_t i = 0; i < REQUESTS; ++i)
            rdx::RequestStreamMips(static_cast<rdx::RStreamEntry*>(m_Textures[m_Requested[i]].m_StreamEntry), 15,
                                   m_Distances[i]);
    }
};

void BM_StreamingUpdate(benchmark::State& state)
{
    SStreamedSet set;
    for (auto _ : state) {
        state.PauseTiming();
        set.Request();
        state.ResumeTiming();
        benchmark::DoNotOptimize(rdx::UpdateTextureStreaming());
    }
}
BENCHMARK(BM_StreamingUpdate)->Unit(benchmark::kMicrosecond);

void BM_SortRequestsByDistance(benchmark::State& state)
{
    SStreamedSet set;
    std::vector<std::pair<int32_t, void*>> requests;
    for (auto _ : state) {
        state.PauseTiming();
        requests.clear();
        for (size_t i = 0; i < REQUESTS; ++i)
            requests.emplace_back(set.m_Distances[i], &set.m_Textures[set.m_Requested[i]]);
        state.ResumeTiming();
        std::sort(requests.begin(), requests.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(requests.data());
    }
}
BENCHMARK(BM_SortRequestsByDistance)->Unit(benchmark::kMicrosecond);

} // namespace
