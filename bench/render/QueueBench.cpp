// Batched queues: 100,000 items added from 8 threads, sorted and walked,
// against one thread filling a std::vector and std::sort; dynamic-buffer
// reservations from 1 to 8 threads. The back end answers locks with a fixed
// address, so the figures are the front end's own cost.
#include "enginecore/render/RBridge.h"
#include "enginecore/render/dynamic/DynamicBuffers.h"
#include "enginecore/render/materials/Material.h"
#include "enginecore/render/queue/BatchedRenderQueue.h"
#include "enginecore/render/queue/FrameMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t ITEMS = 100000;
constexpr uint32_t THREADS = 8;

class CBenchPass : public IMaterialPass {
public:
    const void* GetProgram() const override { return nullptr; }
    void CommitState(CRenderContext&) override {}
};

class CBenchMaterial : public IMaterial {
public:
    IMaterialPass* GetPass(uint32_t technique) override { return technique == 0 ? &m_Pass : nullptr; }
    uint32_t GetPassCount() override { return 1; }
    uint8_t GetPassTechnique(uint32_t) override { return 0; }
    IMaterialPass* GetPassAt(uint32_t) override { return &m_Pass; }
    uint16_t GetSortId() override { return m_SortId; }
    CBenchPass m_Pass;
    uint16_t m_SortId = 0;
};

struct SFrame {
    SFrame()
    {
        m_Block = std::aligned_alloc(16, SIZE);
        CFrameMemory::Get().Attach(m_Block, SIZE);
    }
    ~SFrame()
    {
        CFrameMemory::Get().Attach(nullptr, 0);
        std::free(m_Block);
    }
    static constexpr size_t SIZE = 16u << 20;
    void* m_Block;
};

uint64_t Mix(uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    return x ^ (x >> 29);
}

void BM_QueueAddSortWalk8Threads(benchmark::State& state)
{
    SFrame frame;
    CBenchMaterial materials[16];
    for (uint16_t i = 0; i < 16; ++i)
        materials[i].m_SortId = uint16_t(Mix(i) & 0x3FFF);
    CBatchedRenderQueue queue(CBatchedRenderQueue::LARGE_CAPACITY);
    for (auto _ : state) {
        CFrameMemory::Get().Reset();
        queue.SetView(nullptr, 0);
        std::vector<std::thread> threads;
        for (uint32_t t = 0; t < THREADS; ++t)
            threads.emplace_back([&, t] {
                for (uint32_t i = t; i < ITEMS; i += THREADS) {
                    const uint64_t h = Mix(i);
                    queue.AddItem(nullptr, &materials[h & 15], nullptr, float(h % 1000), i, 0, h, uint32_t(h >> 40), 0,
                                  0, 0, false);
                }
            });
        for (std::thread& t : threads)
            t.join();
        queue.Sort(1);
        uint64_t sum = 0;
        const SRenderItemSort* items = queue.GetItems();
        for (uint32_t i = 0; i < queue.GetItemCount(); ++i)
            sum += items[i].m_Item->m_Words[0];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * ITEMS);
}
BENCHMARK(BM_QueueAddSortWalk8Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VectorSortBaseline1Thread(benchmark::State& state)
{
    struct SPlain {
        uint64_t m_Key;
        uint64_t m_Word;
    };
    std::vector<SPlain> items;
    items.reserve(ITEMS);
    for (auto _ : state) {
        items.clear();
        for (uint32_t i = 0; i < ITEMS; ++i) {
            const uint64_t h = Mix(i);
            items.push_back({CBatchedRenderQueue::MakeKey(0, 0, uint32_t(h >> 40), uint32_t(Mix(h & 15) & 0x3FFF), h,
                                                          float(h % 1000)),
                             i});
        }
        std::sort(items.begin(), items.end(), [](const SPlain& a, const SPlain& b) { return a.m_Key < b.m_Key; });
        uint64_t sum = 0;
        for (const SPlain& p : items)
            sum += p.m_Word;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * ITEMS);
}
BENCHMARK(BM_VectorSortBaseline1Thread)->Unit(benchmark::kMillisecond)->UseRealTime();

alignas(16) uint8_t s_Locked[4096];

void BM_DynamicReservations(benchmark::State& state)
{
    SRendererAPIOps ops{};
    ops.RCreateVertexBuffer = [](uint32_t, uint32_t, uint32_t, uint32_t, const char*) -> RGeometryBuffer* {
        return reinterpret_cast<RGeometryBuffer*>(uintptr_t(0x1000));
    };
    ops.RCreateIndexBuffer = [](uint32_t, uint32_t, uint32_t, const char*) -> RGeometryBuffer* {
        return reinterpret_cast<RGeometryBuffer*>(uintptr_t(0x2000));
    };
    ops.RReleaseVertexBuffer = [](RGeometryBuffer** b) { *b = nullptr; };
    ops.RReleaseIndexBuffer = [](RGeometryBuffer** b) { *b = nullptr; };
    ops.RLockVertexBuffer = [](RGeometryBuffer*, uint32_t, uint32_t, uint32_t) -> void* { return s_Locked; };
    ops.RUnlockVertexBuffer = [](RGeometryBuffer*, void*) {};
    SRendererAPI api{&ops};
    SRendererAPI* saved = g_RendererAPI;
    g_RendererAPI = &api;
    const uint32_t threads = uint32_t(state.range(0));
    constexpr uint32_t EACH = 20000;
    {
        CDynamicBuffers buffers(1);
        buffers.Create();
        for (auto _ : state) {
            std::vector<std::thread> workers;
            for (uint32_t t = 0; t < threads; ++t)
                workers.emplace_back([&] {
                    for (uint32_t i = 0; i < EACH; ++i) {
                        uint32_t offset;
                        void* p = buffers.AllocVertices(&offset, 48, 16);
                        benchmark::DoNotOptimize(p);
                        buffers.UnlockVertices(p);
                    }
                });
            for (std::thread& w : workers)
                w.join();
            buffers.Discard(nullptr, nullptr);
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * threads * EACH);
    }
    g_RendererAPI = saved;
}
BENCHMARK(BM_DynamicReservations)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
