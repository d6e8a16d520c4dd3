// Reading every entry of a 64 MiB pack of 2,000 deflated files through the
// file system (fs::open on a mounted pack, read whole, close) against zlib's
// raw inflate of the same compressed bytes held in memory: the pack source's
// own cost is the difference. The pack is written once per run (through the
// zip writer) into a temporary root folder and stays in the page cache.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "vfsys/fs/File.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/MiniZ.h"
#include "vfsys/fs/Open.h"

namespace {

// VFSYS_ZIP_BENCH_ENTRIES makes a smaller pack (for instruction-counting runs).
int entry_count()
{
    const char* text = std::getenv("VFSYS_ZIP_BENCH_ENTRIES");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 && n <= 2000 ? n : 2000;
}

// Letters drawn evenly from a small alphabet: deflate brings them to a bit
// over half their size, so 2,000 entries of 40 to 70 KiB make a pack of about
// 64 MiB.
std::string entry_data(int index)
{
    const size_t size = 40960 + size_t(index * 7919 % 30720);
    std::string out(size, '\0');
    uint32_t x = uint32_t(index) * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char('a' + x % 23);
    }
    return out;
}

std::string entry_name(int index)
{
    char name[64];
    std::snprintf(name, sizeof(name), "data/set%02d/file%04d.bin", index % 40, index);
    return name;
}

struct SPack {
    std::string root;
    std::string pack;
    uint64_t uncompressed = 0;
    std::vector<std::string> names;
    /// Raw deflated data of each entry and its size, for the baseline.
    std::vector<std::string> deflated;
    std::vector<uint32_t> sizes;

    SPack()
    {
        root = (std::filesystem::temp_directory_path() / ("vfsys_zip_bench_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(root);
        fs::init((root + "/").c_str(), 1, "out/cache", false, true, nullptr);
        pack = root + "/bench.pak";
        {
            MiniZ::Archive zip("bench.pak");
            for (int i = 0; i < entry_count(); ++i) {
                const std::string data = entry_data(i);
                names.push_back(entry_name(i));
                sizes.push_back(uint32_t(data.size()));
                uncompressed += data.size();
                zip.AddData(names.back().c_str(), data.data(), uint32_t(data.size()));
            }
        }
        fs::add_source(pack.c_str(), 0);
        ExtractDeflated();
        std::fprintf(stderr, "pack: %s, %llu bytes packed, %llu bytes unpacked\n", pack.c_str(),
                     (unsigned long long)std::filesystem::file_size(pack), (unsigned long long)uncompressed);
    }
    ~SPack()
    {
        fs::shutdown();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // The entries' compressed bytes, taken from the pack by its directory.
    void ExtractDeflated()
    {
        FILE* f = std::fopen(pack.c_str(), "rb");
        std::string bytes(std::filesystem::file_size(pack), '\0');
        std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        auto le16 = [&](size_t at) { return uint32_t(uint8_t(bytes[at])) | (uint32_t(uint8_t(bytes[at + 1])) << 8); };
        auto le32 = [&](size_t at) { return le16(at) | (le16(at + 2) << 16); };
        const size_t end = bytes.size() - 22;
        size_t at = le32(end + 16);
        for (int i = 0; i < entry_count(); ++i) {
            const uint32_t csize = le32(at + 20);
            const uint32_t local = le32(at + 42);
            const size_t data = local + 30 + le16(local + 26) + le16(local + 28);
            deflated.push_back(bytes.substr(data, csize));
            at += 46 + le16(at + 28) + le16(at + 30) + le16(at + 32);
        }
    }
};

SPack& bench_pack()
{
    static SPack pack;
    return pack;
}

void BM_Pack_ReadEveryEntry(benchmark::State& state)
{
    SPack& p = bench_pack();
    std::vector<char> buffer(128 << 10);
    for (auto _ : state) {
        uint64_t total = 0;
        for (const std::string& name : p.names) {
            fs::file f;
            if (!f.open(name.c_str(), EFSMode::READ, FFSOpenFlags::NONE)) {
                state.SkipWithError("an entry does not open");
                return;
            }
            const uint64_t n = f.length();
            if (f.read(buffer.data(), n) != n) {
                state.SkipWithError("an entry does not read whole");
                return;
            }
            total += n;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.uncompressed));
}

void BM_Pack_RawInflate(benchmark::State& state)
{
    SPack& p = bench_pack();
    std::vector<char> buffer(128 << 10);
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    for (auto _ : state) {
        uint64_t total = 0;
        for (size_t i = 0; i < p.deflated.size(); ++i) {
            inflateReset(&z);
            z.next_in = reinterpret_cast<Bytef*>(p.deflated[i].data());
            z.avail_in = uInt(p.deflated[i].size());
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = uInt(buffer.size());
            if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.total_out != p.sizes[i]) {
                state.SkipWithError("raw inflate failed");
                return;
            }
            total += z.total_out;
        }
        benchmark::DoNotOptimize(total);
    }
    inflateEnd(&z);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.uncompressed));
}

// zlib fed and emptied in fixed pieces (range 0: input piece, range 1: output piece).
void BM_Pack_StreamedInflate(benchmark::State& state)
{
    SPack& p = bench_pack();
    const uint32_t inChunk = uint32_t(state.range(0));
    const uint32_t outChunk = uint32_t(state.range(1));
    std::vector<char> buffer(outChunk);
    std::vector<char> input(inChunk);
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    for (auto _ : state) {
        uint64_t total = 0;
        for (size_t i = 0; i < p.deflated.size(); ++i) {
            inflateReset(&z);
            size_t consumed = 0;
            int rc = Z_OK;
            while (rc != Z_STREAM_END) {
                if (z.avail_in == 0) {
                    const size_t n = std::min<size_t>(inChunk, p.deflated[i].size() - consumed);
                    std::memcpy(input.data(), p.deflated[i].data() + consumed, n);
                    consumed += n;
                    z.next_in = reinterpret_cast<Bytef*>(input.data());
                    z.avail_in = uInt(n);
                }
                z.next_out = reinterpret_cast<Bytef*>(buffer.data());
                z.avail_out = uInt(buffer.size());
                rc = inflate(&z, Z_SYNC_FLUSH);
                total += buffer.size() - z.avail_out;
                if (rc != Z_OK && rc != Z_STREAM_END) {
                    state.SkipWithError("streamed inflate failed");
                    return;
                }
            }
        }
        benchmark::DoNotOptimize(total);
    }
    inflateEnd(&z);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.uncompressed));
}
// Inflate in the pack source's own pieces (16 KiB in, 32 KiB out), without the file system.
BENCHMARK(BM_Pack_StreamedInflate)->Args({16384, 32768})->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Pack_ReadEveryEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pack_RawInflate)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
