// Reads of a 64 MiB file that stays in the page cache, so the figures show
// the layers' own cost:
// - sequential, in blocks: read(2) against fs::file over a native handle and
//   over an asynchronous handle (the IO queue);
// - scattered, 1,024 blocks at random block-aligned offsets: pread(2) against
//   fs::file (seek, then read) and against the handle's ReadAt.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "BenchFiles.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/IOQueue.h"
#include "vfsys/fs/NativeFile.h"

namespace {

constexpr size_t kFileSize = 64u << 20;

const fsbench::CBenchFile& bench_file()
{
    static const fsbench::CBenchFile file("read64", fsbench::make_data(kFileSize));
    return file;
}

void BM_Read_Posix(benchmark::State& state)
{
    const size_t block = size_t(state.range(0));
    std::vector<char> buf(block);
    bench_file(); // made before the timing starts
    for (auto _ : state) {
        const int fd = ::open(bench_file().Name(), O_RDONLY);
        size_t total = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buf.data(), block);
            if (n <= 0)
                break;
            total += size_t(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

void read_through(benchmark::State& state, FFSOpenFlags::FLAGS flags)
{
    const size_t block = size_t(state.range(0));
    std::vector<char> buf(block);
    bench_file();
    for (auto _ : state) {
        fs::file_native f;
        if (!f.open(bench_file().Name(), EFSMode::READ, flags)) {
            state.SkipWithError("open failed");
            return;
        }
        size_t total = 0;
        for (;;) {
            const uint64_t n = f.read(buf.data(), block);
            if (n == 0 || n == fs::INVALID_SIZE)
                break;
            total += size_t(n);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

void BM_Read_FsFile(benchmark::State& state) { read_through(state, FFSOpenFlags::NONE); }

void BM_Read_IOQueue(benchmark::State& state)
{
    IOQueue::CreateFirst();
    read_through(state, FFSOpenFlags::ASYNC);
    IOQueue::StopAll();
}

constexpr size_t kScattered = 1024;

// Block-aligned offsets spread over the whole file, the same every run.
std::vector<uint64_t> scattered_offsets(size_t block)
{
    std::vector<uint64_t> out(kScattered);
    uint32_t x = 2463534242u;
    const uint64_t blocks = kFileSize / block;
    for (uint64_t& o : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        o = (x % blocks) * block;
    }
    return out;
}

void BM_Scattered_Pread(benchmark::State& state)
{
    const size_t block = size_t(state.range(0));
    const std::vector<uint64_t> offsets = scattered_offsets(block);
    std::vector<char> buf(block);
    const int fd = ::open(bench_file().Name(), O_RDONLY);
    for (auto _ : state) {
        size_t total = 0;
        for (uint64_t at : offsets)
            total += size_t(::pread(fd, buf.data(), block, off_t(at)));
        benchmark::DoNotOptimize(total);
    }
    ::close(fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kScattered * block));
}

// Through fs::file (a seek, then a read) or straight through the handle's ReadAt.
void scattered_through(benchmark::State& state, bool readAt)
{
    const size_t block = size_t(state.range(0));
    const std::vector<uint64_t> offsets = scattered_offsets(block);
    std::vector<char> buf(block);
    fs::file_native f;
    if (!f.open(bench_file().Name(), EFSMode::READ, FFSOpenFlags::NONE)) {
        state.SkipWithError("open failed");
        return;
    }
    SFsFile* h = f.get_handle();
    for (auto _ : state) {
        size_t total = 0;
        for (uint64_t at : offsets) {
            if (readAt) {
                total += h->ReadAt(buf.data(), at, block, nullptr, 0) ? block : 0;
            }
            else {
                f.seek(int64_t(at), EFSSeek::BEGIN);
                total += size_t(f.read(buf.data(), block));
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kScattered * block));
}

void BM_Scattered_FsFile(benchmark::State& state) { scattered_through(state, false); }
void BM_Scattered_ReadAt(benchmark::State& state) { scattered_through(state, true); }

} // namespace

BENCHMARK(BM_Scattered_Pread)->Arg(4 << 10)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scattered_FsFile)->Arg(4 << 10)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scattered_ReadAt)->Arg(4 << 10)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);

// Wall-clock time: the IO queue reads on its own thread.
BENCHMARK(BM_Read_Posix)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_FsFile)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_IOQueue)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
