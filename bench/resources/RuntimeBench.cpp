// The resource loading runtime: registering a pack of 10,000 small meshes
// (load with registration, then release), and on-demand throughput of 1,000
// parts of 256 KiB read by the stream thread against pread(2) of the same
// ranges. The packs are written once into the system's temporary folder.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "enginecore/resources/ResourceDataPack.h"
#include "enginecore/resources/ResourceDataPackBuilder.h"
#include "enginecore/resources/ResourceLoadingRuntime.h"
#include "vfsys/fs/IOQueue.h"

namespace {

constexpr uint32_t kMeshes = 10000;
constexpr uint32_t kParts = 1000;
constexpr uint32_t kPartSize = 256 * 1024;

std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

bool Write(CResourceDataPackBuilder* b)
{
    const bool ok = b->Write() == 0;
    b->Release();
    return ok;
}

bool EnsureMeshPack()
{
    const std::string path = TempPath("runtimebench_meshes.rpack");
    if (std::filesystem::exists(path))
        return true;
    CResourceDataPackBuilder* b = CreateDataPackBuilder();
    b->Create(path.c_str(), nullptr, nullptr, 0, 16);
    b->SetTypeStorage(16, ERDPStorage::UNCOMPRESSED_TYPE);
    b->SetTypeStorage(17, ERDPStorage::UNCOMPRESSED_TYPE);
    std::vector<uint8_t> mesh(64, 1);
    std::vector<uint8_t> fix(28, 0);
    const uint32_t words[3] = {32, 1, 1};
    std::memcpy(fix.data(), words, sizeof(words));
    for (uint32_t i = 0; i < kMeshes; ++i) {
        const int32_t r = b->AddLogicalResource(16, false);
        b->SetLogicalResourceName(r, ("mesh" + std::to_string(i)).c_str());
        b->AddPhysicalResource(r, 16, mesh.data(), uint32_t(mesh.size()), FRDPData::COPY);
        b->AddPhysicalResource(r, 17, fix.data(), uint32_t(fix.size()), FRDPData::COPY);
    }
    return Write(b);
}

bool EnsureStreamPack()
{
    const std::string path = TempPath("runtimebench_stream.rpack");
    if (std::filesystem::exists(path))
        return true;
    CResourceDataPackBuilder* b = CreateDataPackBuilder();
    b->Create(path.c_str(), nullptr, nullptr, 0, 4096);
    b->SetTypeStorage(65, ERDPStorage::UNCOMPRESSED_PART);
    std::vector<uint8_t> data(kPartSize);
    for (uint32_t i = 0; i < kParts; ++i) {
        for (uint32_t k = 0; k < kPartSize; k += 4)
            std::memcpy(&data[k], &i, 4);
        const int32_t r = b->AddLogicalResource(65, false);
        b->SetLogicalResourceName(r, ("part" + std::to_string(i)).c_str());
        b->AddPhysicalResource(r, 65, data.data(), kPartSize, FRDPData::COPY);
    }
    return Write(b);
}

void BM_RegisterTenThousandMeshes(benchmark::State& state)
{
    if (!EnsureMeshPack()) {
        state.SkipWithError("cannot write the pack");
        return;
    }
    IOQueue::CreateFirst();
    CResourceLoadingRuntime* rt = CreateResourceLoadingRuntime("");
    const std::string path = TempPath("runtimebench_meshes.rpack");
    for (auto _ : state) {
        CResourceDataPack* pack = nullptr;
        if (rt->LoadPack(path.c_str(), &pack, 0, nullptr) != 0) {
            state.SkipWithError("load failed");
            break;
        }
        state.PauseTiming();
        rt->ReleasePack(pack, false);
        state.ResumeTiming();
    }
    DestroyResourceLoadingRuntime(rt);
    IOQueue::StopAll();
}
BENCHMARK(BM_RegisterTenThousandMeshes)->Unit(benchmark::kMillisecond);

struct SDone {
    std::atomic<uint32_t> m_Count{0};
    std::atomic<uint32_t> m_Failed{0};
};

void OnRead(void* user, StreamStatus::ENUM status, uint32_t)
{
    if (status == StreamStatus::FAILED)
        static_cast<SDone*>(user)->m_Failed.fetch_add(1);
    if (status == StreamStatus::SUCCEEDED || status == StreamStatus::FAILED)
        static_cast<SDone*>(user)->m_Count.fetch_add(1);
}

void BM_StreamThreadParts(benchmark::State& state)
{
    if (!EnsureStreamPack()) {
        state.SkipWithError("cannot write the pack");
        return;
    }
    IOQueue::CreateFirst();
    CResourceLoadingRuntime* rt = CreateResourceLoadingRuntime("");
    CResourceDataPack* pack = nullptr;
    const std::string path = TempPath("runtimebench_stream.rpack");
    if (rt->LoadPack(path.c_str(), &pack, FLoadPack::NO_REGISTRATION, nullptr) != 0) {
        state.SkipWithError("load failed");
        return;
    }
    std::vector<void*> buffers(kParts);
    for (void*& p : buffers)
        p = std::aligned_alloc(4096, kPartSize);
    std::vector<StreamOp*> ops(kParts);
    for (StreamOp*& op : ops)
        op = StreamOp::Create();
    for (auto _ : state) {
        SDone done;
        for (uint32_t i = 0; i < kParts; ++i)
            rt->StreamResource(ops[i], pack, &pack->m_Parts[i], buffers[i], &OnRead, &done, 1, 0, 0);
        while (done.m_Count.load() < kParts)
            std::this_thread::yield();
        if (done.m_Failed.load() != 0) {
            state.SkipWithError("reads failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kParts * kPartSize);
    for (StreamOp* op : ops) {
        while (op->m_References.load() > 1)
            std::this_thread::yield();
        op->Release();
    }
    rt->ReleasePack(pack, false);
    for (void* p : buffers)
        std::free(p);
    DestroyResourceLoadingRuntime(rt);
    IOQueue::StopAll();
}
BENCHMARK(BM_StreamThreadParts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreadParts(benchmark::State& state)
{
    if (!EnsureStreamPack()) {
        state.SkipWithError("cannot write the pack");
        return;
    }
    // The same ranges: offsets from the pack's own tables.
    IOQueue::CreateFirst();
    const std::string path = TempPath("runtimebench_stream.rpack");
    CResourceDataPack pack;
    if (pack.OpenPack(path.c_str(), FRDPOpen::NO_PATCH) != 0) {
        state.SkipWithError("open failed");
        return;
    }
    const uint64_t base = pack.m_Types[0].m_Header.m_FileOffset;
    std::vector<std::pair<uint64_t, uint32_t>> ranges;
    for (const CResourceDataPack::SPart& p : pack.m_Parts)
        ranges.emplace_back(base + p.m_Header.m_Offset, p.m_Header.m_Size);
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<void*> buffers(kParts);
    for (void*& p : buffers)
        p = std::aligned_alloc(4096, kPartSize);
    for (auto _ : state)
        for (uint32_t i = 0; i < kParts && i < ranges.size(); ++i)
            benchmark::DoNotOptimize(::pread(fd, buffers[i], ranges[i].second, off_t(ranges[i].first)));
    state.SetBytesProcessed(int64_t(state.iterations()) * kParts * kPartSize);
    ::close(fd);
    for (void* p : buffers)
        std::free(p);
    IOQueue::StopAll();
}
BENCHMARK(BM_PreadParts)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
