// Costs of the save path and of the expression language:
// - saving about 10 MB of typed values in nested chunks into a compressed
//   root, and loading them back, beside plain zlib compress and uncompress of
//   the same bytes;
// - evaluating short expressions (the target is 100,000 per second).
#include <benchmark/benchmark.h>

#include "enginecore/gamescript/expression/Expression.h"
#include "enginecore/gamescript/savechunks/SGChunkImpl.h"
#include "enginecore/gamescript/savechunks/SGChunkStreamMem.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// 40 top-level chunks of 16 nested chunks, each holding 1,000 values of 16 bytes: about 10 MB.
constexpr int TOP_CHUNKS = 40;
constexpr int NESTED = 16;
constexpr int VALUES = 1000;
constexpr int32_t OUTPUT_SIZE = 24 << 20;

void SaveTree(CSGChunk* root)
{
    for (int t = 0; t < TOP_CHUNKS; ++t) {
        std::unique_ptr<CSGChunk> top(CSGChunk::OpenForSave(root, t));
        for (int n = 0; n < NESTED; ++n) {
            std::unique_ptr<CSGChunk> c(CSGChunk::OpenForSave(top.get(), n));
            for (int v = 0; v < VALUES; ++v) {
                c->SaveInt(v);
                c->SaveFloat(float(v) * 0.5f);
                c->SaveVec2(vec2(float(t), float(n)));
            }
        }
    }
}

std::vector<uint8_t> SavedBytes()
{
    std::unique_ptr<CSGChunk> root(
        CSGChunk::CreateSaveRoot(new CSGChunkStreamMem(OUTPUT_SIZE, true), true, CSGChunk::DEFAULT_STAGING_SIZE));
    SaveTree(root.get());
    void* data = nullptr;
    int32_t size = 0;
    root->GetRootStream()->GetData(&data, &size);
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

void BM_ChunkSave(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<CSGChunk> root(
            CSGChunk::CreateSaveRoot(new CSGChunkStreamMem(OUTPUT_SIZE, true), true, CSGChunk::DEFAULT_STAGING_SIZE));
        SaveTree(root.get());
        void* data = nullptr;
        int32_t size = 0;
        root->GetRootStream()->GetData(&data, &size);
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * TOP_CHUNKS * NESTED * VALUES * 16);
}

// The same tree into a plain root: the cost of the chunk layer without compression.
void BM_ChunkSavePlain(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<CSGChunk> root(
            CSGChunk::CreateSaveRoot(new CSGChunkStreamMem(OUTPUT_SIZE, false), true, CSGChunk::DEFAULT_STAGING_SIZE));
        SaveTree(root.get());
        benchmark::DoNotOptimize(root->GetRootStream()->length());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * TOP_CHUNKS * NESTED * VALUES * 16);
}

void BM_ChunkLoad(benchmark::State& state)
{
    const std::vector<uint8_t> saved = SavedBytes();
    for (auto _ : state) {
        std::unique_ptr<CSGChunk> root(CSGChunk::CreateLoadRoot(saved.data(), int32_t(saved.size())));
        float sum = 0.0f;
        while (std::unique_ptr<CSGChunk> top{CSGChunk::OpenForLoad(root.get())}) {
            while (std::unique_ptr<CSGChunk> c{CSGChunk::OpenForLoad(top.get())}) {
                vec2 v;
                for (int i = 0; i < VALUES; ++i) {
                    sum += float(c->LoadInt());
                    sum += c->LoadFloat();
                    sum += c->LoadVec2(v).x;
                }
                if (top->GetBytesLeft() == 0)
                    break;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * TOP_CHUNKS * NESTED * VALUES * 16);
}

std::vector<uint8_t> PlainBytes()
{
    std::vector<uint8_t> plain;
    plain.reserve(size_t(TOP_CHUNKS) * NESTED * VALUES * 16);
    for (int t = 0; t < TOP_CHUNKS; ++t)
        for (int n = 0; n < NESTED; ++n)
            for (int v = 0; v < VALUES; ++v) {
                const float f[3] = {float(v) * 0.5f, float(t), float(n)};
                const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
                plain.insert(plain.end(), p, p + 4);
                p = reinterpret_cast<const uint8_t*>(f);
                plain.insert(plain.end(), p, p + 12);
            }
    return plain;
}

// The file system's compressed streams deflate at level 9; the argument is the level.
void BM_ZlibCompress(benchmark::State& state)
{
    const std::vector<uint8_t> plain = PlainBytes();
    std::vector<uint8_t> out(compressBound(uLong(plain.size())));
    for (auto _ : state) {
        uLongf n = uLongf(out.size());
        compress2(out.data(), &n, plain.data(), uLong(plain.size()), int(state.range(0)));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain.size()));
}

void BM_ZlibUncompress(benchmark::State& state)
{
    const std::vector<uint8_t> plain = PlainBytes();
    std::vector<uint8_t> packed(compressBound(uLong(plain.size())));
    uLongf packedSize = uLongf(packed.size());
    compress(packed.data(), &packedSize, plain.data(), uLong(plain.size()));
    std::vector<uint8_t> out(plain.size());
    for (auto _ : state) {
        uLongf n = uLongf(out.size());
        uncompress(out.data(), &n, packed.data(), packedSize);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain.size()));
}

void BM_ShortExpressions(benchmark::State& state)
{
    ExpressionVariableManager vars;
    const char* texts[] = {"x := x + 1", "2 + 3 * 4", "speed > 10 AND NOT stopped", "'a' = 'a'", "(1 + 2) * y"};
    size_t i = 0;
    for (auto _ : state) {
        SExpressionValue v = EvaluateExpression(texts[i++ % 5], &vars);
        benchmark::DoNotOptimize(v.m_Number);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

} // namespace

BENCHMARK(BM_ChunkSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChunkSavePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChunkLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortExpressions);
BENCHMARK_MAIN();
