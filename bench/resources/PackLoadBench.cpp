// Loads a 256 MiB pack of 10,000 resources (zlib per type, LZMA per part,
// uncompressed per part) and decodes the same streams directly from memory
// with zlib's uncompress and the LZMA SDK, so that the reader's overhead
// (reads through the IO queue, 32 KiB chunks, copies) shows against the raw
// decoder. The packs are written once into the system's temporary folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

extern "C" {
#include <lzma/LzmaDec.h>
}

#include "enginecore/resources/ResourceDataPack.h"
#include "enginecore/resources/ResourceDataPackBuilder.h"
#include "vfsys/fs/IOQueue.h"

namespace {

constexpr uint32_t kResources = 10000;
constexpr uint64_t kTotal = 256ull << 20;
constexpr uint32_t kPartSize = uint32_t(kTotal / kResources) & ~15u;

struct SPackKind {
    const char* m_Name;
    uint32_t m_Storage;
    uint32_t m_Flags;
};
const SPackKind kKinds[] = {
    {"zlib_CT", ERDPStorage::COMPRESSED_TYPE, FRDPBuilder::ZLIB_FAST},
    {"lzma_CR", ERDPStorage::COMPRESSED_PART, FRDPBuilder::LZMA},
    {"raw_UR", ERDPStorage::UNCOMPRESSED_PART, 0},
};

// Compressible, not trivial: runs, counters and noise.
void FillPart(uint8_t* out, uint32_t size, uint32_t seed)
{
    uint32_t x = seed * 2654435761u + 7;
    for (uint32_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        out[i] = (i & 63) < 40 ? uint8_t(i / 13 + seed) : uint8_t(x >> 27);
    }
}

std::string PackPath(const SPackKind& kind)
{
    return (std::filesystem::temp_directory_path() / (std::string("packbench_") + kind.m_Name + ".rpack")).string();
}

bool EnsurePack(const SPackKind& kind)
{
    const std::string path = PackPath(kind);
    if (std::filesystem::exists(path))
        return true;
    CResourceDataPackBuilder* b = CreateDataPackBuilder();
    b->Create(path.c_str(), nullptr, nullptr, kind.m_Flags, 0);
    b->SetTypeStorage(16, kind.m_Storage);
    std::vector<uint8_t> part(kPartSize);
    for (uint32_t i = 0; i < kResources; ++i) {
        FillPart(part.data(), kPartSize, i);
        const int32_t r = b->AddLogicalResource(16, false);
        b->SetLogicalResourceName(r, ("resource_" + std::to_string(i)).c_str());
        b->AddPhysicalResource(r, 16, part.data(), kPartSize, 0);
    }
    const bool ok = b->Write() == 0;
    b->Release();
    return ok;
}

struct SStreams {
    std::vector<uint8_t> m_File;
    std::vector<std::pair<uint32_t, uint32_t>> m_Streams; // offset, compressed length
    std::vector<uint32_t> m_Sizes;
};

// The compressed streams of a pack, read into memory through its tables.
bool LoadStreams(const SPackKind& kind, SStreams& out)
{
    CResourceDataPack pack;
    if (pack.OpenPack(PackPath(kind).c_str(), FRDPOpen::NO_PATCH) != 0)
        return false;
    FILE* f = std::fopen(PackPath(kind).c_str(), "rb");
    if (f == nullptr)
        return false;
    out.m_File.resize(std::filesystem::file_size(PackPath(kind)));
    const bool read = std::fread(out.m_File.data(), 1, out.m_File.size(), f) == out.m_File.size();
    std::fclose(f);
    const RDPResourceTypeHeader& t = pack.m_Types[0].m_Header;
    if (kind.m_Storage == ERDPStorage::COMPRESSED_TYPE) {
        out.m_Streams.push_back({t.m_FileOffset, t.m_CompressedSize});
        out.m_Sizes.push_back(t.m_DataSize);
    }
    else {
        for (const CResourceDataPack::SPart& p : pack.m_Parts) {
            out.m_Streams.push_back({t.m_FileOffset + p.m_Header.m_Offset, p.m_Header.m_Extra});
            out.m_Sizes.push_back(p.m_Header.m_Size);
        }
    }
    return read;
}

void BM_PackLoad(benchmark::State& state)
{
    const SPackKind& kind = kKinds[state.range(0)];
    state.SetLabel(kind.m_Name);
    if (!EnsurePack(kind)) {
        state.SkipWithError("cannot write the pack");
        return;
    }
    IOQueue::CreateFirst();
    for (auto _ : state) {
        CResourceDataPack pack;
        if (pack.OpenPack(PackPath(kind).c_str(), FRDPOpen::NO_PATCH) != 0 || pack.LoadData(false) != 0) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(pack.m_Types[0].m_Block);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPartSize) * kResources);
}
BENCHMARK(BM_PackLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawZlibUncompress(benchmark::State& state)
{
    SStreams s;
    if (!EnsurePack(kKinds[0]) || !LoadStreams(kKinds[0], s)) {
        state.SkipWithError("no pack");
        return;
    }
    // Fresh memory each time, as a loaded pack gets it.
    for (auto _ : state) {
        uint8_t* out = static_cast<uint8_t*>(std::malloc(s.m_Sizes[0]));
        uLongf length = uLongf(s.m_Sizes[0]);
        uncompress(out, &length, s.m_File.data() + s.m_Streams[0].first, s.m_Streams[0].second);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPartSize) * kResources);
}
BENCHMARK(BM_RawZlibUncompress)->Unit(benchmark::kMillisecond)->UseRealTime();

void* LzmaAlloc(void*, size_t size) { return std::malloc(size); }
void LzmaFree(void*, void* p) { std::free(p); }

void BM_RawLzmaDecode(benchmark::State& state)
{
    SStreams s;
    if (!EnsurePack(kKinds[1]) || !LoadStreams(kKinds[1], s)) {
        state.SkipWithError("no pack");
        return;
    }
    static const Byte props[5] = {0x5D, 0x00, 0x00, 0x01, 0x00};
    ISzAlloc alloc = {&LzmaAlloc, &LzmaFree};
    std::vector<uint8_t*> out(s.m_Streams.size());
    for (auto _ : state) {
        for (size_t i = 0; i < s.m_Streams.size(); ++i) {
            out[i] = static_cast<uint8_t*>(std::malloc(s.m_Sizes[i]));
            SizeT outLen = s.m_Sizes[i];
            SizeT inLen = s.m_Streams[i].second;
            ELzmaStatus status;
            LzmaDecode(out[i], &outLen, s.m_File.data() + s.m_Streams[i].first, &inLen, props, 5, LZMA_FINISH_ANY,
                       &status, &alloc);
        }
        benchmark::DoNotOptimize(out.data());
        for (uint8_t* p : out)
            std::free(p);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPartSize) * kResources);
}
BENCHMARK(BM_RawLzmaDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawCopy(benchmark::State& state)
{
    SStreams s;
    if (!EnsurePack(kKinds[2]) || !LoadStreams(kKinds[2], s)) {
        state.SkipWithError("no pack");
        return;
    }
    std::vector<uint8_t*> out(s.m_Streams.size());
    for (auto _ : state) {
        for (size_t i = 0; i < s.m_Streams.size(); ++i) {
            out[i] = static_cast<uint8_t*>(std::malloc(kPartSize));
            std::memcpy(out[i], s.m_File.data() + s.m_Streams[i].first, kPartSize);
        }
        benchmark::DoNotOptimize(out.data());
        for (uint8_t* p : out)
            std::free(p);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPartSize) * kResources);
}
BENCHMARK(BM_RawCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The uncompressed parts read straight from the file with one pread each.
void BM_RawRead(benchmark::State& state)
{
    SStreams s;
    if (!EnsurePack(kKinds[2]) || !LoadStreams(kKinds[2], s)) {
        state.SkipWithError("no pack");
        return;
    }
    const int fd = ::open(PackPath(kKinds[2]).c_str(), O_RDONLY);
    std::vector<uint8_t*> out(s.m_Streams.size());
    for (auto _ : state) {
        for (size_t i = 0; i < s.m_Streams.size(); ++i) {
            out[i] = static_cast<uint8_t*>(std::malloc(s.m_Sizes[i]));
            if (::pread(fd, out[i], s.m_Sizes[i], off_t(s.m_Streams[i].first)) != ssize_t(s.m_Sizes[i]))
                state.SkipWithError("short read");
        }
        benchmark::DoNotOptimize(out.data());
        for (uint8_t* p : out)
            std::free(p);
    }
    ::close(fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPartSize) * kResources);
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    IOQueue::StopAll();
    return 0;
}
