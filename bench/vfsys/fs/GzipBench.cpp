// Writing and reading 16 MiB in the gzip format: fs::memfile (raw deflate at
// level 9 with our header and trailer) against zlib's gzwrite/gzread at the
// same level on a file in the page cache. The anchor of the memory file's
// read is raw inflate of the same block into the same 64 KiB pieces: what
// the memory file adds to it (header, CRC-32 and trailer checks, its own
// calls) is its cost. gzread is slower than that path and only shown.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "BenchFiles.h"
#include "vfsys/fs/MemFile.h"

namespace {

constexpr size_t kDataSize = 16u << 20;
constexpr size_t kBlock = 64u << 10;

const std::vector<char>& data()
{
    static const std::vector<char> d = fsbench::make_data(kDataSize);
    return d;
}

// The compressed form, made once through the memory file.
const std::vector<uint8_t>& compressed()
{
    static const std::vector<uint8_t> c = [] {
        std::vector<uint8_t> block(kDataSize + (1u << 20));
        fs::memfile f;
        f.open_from_memory(EFSMode::WRITE, block.data(), block.size(), true);
        f.write(data().data(), data().size());
        f.finish();
        block.resize(f.length());
        return block;
    }();
    return c;
}

void BM_GzipWrite_MemFile(benchmark::State& state)
{
    std::vector<uint8_t> block(kDataSize + (1u << 20));
    for (auto _ : state) {
        fs::memfile f;
        f.open_from_memory(EFSMode::WRITE, block.data(), block.size(), true);
        for (size_t at = 0; at < kDataSize; at += kBlock)
            f.write(data().data() + at, kBlock);
        f.finish();
        benchmark::DoNotOptimize(f.length());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

void BM_GzipWrite_Zlib(benchmark::State& state)
{
    const fsbench::CBenchFile out("gzwrite", {});
    for (auto _ : state) {
        gzFile gz = gzopen(out.Name(), "wb9");
        for (size_t at = 0; at < kDataSize; at += kBlock)
            gzwrite(gz, data().data() + at, unsigned(kBlock));
        gzclose(gz);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

void BM_GzipRead_MemFile(benchmark::State& state)
{
    std::vector<uint8_t> stored = compressed();
    std::vector<char> buf(kBlock);
    for (auto _ : state) {
        fs::memfile f;
        f.open_from_memory(EFSMode::READ, stored.data(), stored.size(), true);
        size_t total = 0;
        for (;;) {
            const uint64_t n = f.read(buf.data(), kBlock);
            if (n == 0 || n == fs::INVALID_SIZE)
                break;
            total += size_t(n);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

void BM_GzipRead_Zlib(benchmark::State& state)
{
    const std::vector<uint8_t>& c = compressed();
    const fsbench::CBenchFile in("gzread", std::vector<char>(c.begin(), c.end()));
    std::vector<char> buf(kBlock);
    for (auto _ : state) {
        gzFile gz = gzopen(in.Name(), "rb");
        size_t total = 0;
        for (;;) {
            const int n = gzread(gz, buf.data(), unsigned(kBlock));
            if (n <= 0)
                break;
            total += size_t(n);
        }
        gzclose(gz);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

void BM_GzipRead_RawInflate(benchmark::State& state)
{
    const std::vector<uint8_t>& c = compressed();
    std::vector<char> buf(kBlock);
    constexpr size_t kHeader = 10; // ours carries no optional fields
    for (auto _ : state) {
        z_stream z{};
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = const_cast<Bytef*>(c.data() + kHeader);
        z.avail_in = uInt(c.size() - kHeader);
        size_t total = 0;
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(buf.data());
            z.avail_out = uInt(kBlock);
            rc = inflate(&z, Z_NO_FLUSH);
            total += kBlock - z.avail_out;
        }
        inflateEnd(&z);
        if (total != kDataSize)
            state.SkipWithError("raw inflate gave the wrong size");
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

} // namespace

BENCHMARK(BM_GzipWrite_MemFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GzipWrite_Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GzipRead_MemFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GzipRead_RawInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GzipRead_Zlib)->Unit(benchmark::kMillisecond);
