// Sequential read of a 64 MiB file in blocks: plain read(2), fs::file over a
// native handle, and fs::file over an asynchronous handle (the IO queue). The
// file stays in the page cache, so the figures show the layers' own cost.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "BenchFiles.h"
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

} // namespace

// Wall-clock time: the IO queue reads on its own thread.
BENCHMARK(BM_Read_Posix)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_FsFile)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_IOQueue)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
