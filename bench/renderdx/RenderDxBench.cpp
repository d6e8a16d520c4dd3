// Command recording against a plain byte-vector append, and the frame rate
// of a clear-and-present loop on the offscreen swap chain.
#include "device/Slots.h"
#include "device/VkDevice.h"
#include "frame/CommandList.h"
#include "frame/FrameQueue.h"
#include "frame/RenderContext.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int DRAWS = 10000;

void BM_RecordDraws(benchmark::State& state)
{
    RCommandList* list = rdx::CommandListCreate();
    for (auto _ : state) {
        rdx::CommandListRewind(list);
        for (int i = 0; i < DRAWS; ++i)
            rdx::CommandWriteDraw(list, 3, static_cast<uint32_t>(i));
        benchmark::DoNotOptimize(list->m_Write);
    }
    state.SetItemsProcessed(state.iterations() * DRAWS);
    rdx::CommandListDestroy(list);
}
BENCHMARK(BM_RecordDraws);

void BM_VectorAppendSameBytes(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(DRAWS * 16);
    for (auto _ : state) {
        bytes.clear();
        for (int i = 0; i < DRAWS; ++i) {
            const uint32_t command[4] = {16, 42, 3, static_cast<uint32_t>(i)};
            const uint8_t* p = reinterpret_cast<const uint8_t*>(command);
            bytes.insert(bytes.end(), p, p + sizeof(command));
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * DRAWS);
}
BENCHMARK(BM_VectorAppendSameBytes);

void BM_ClearAndPresent320x240(benchmark::State& state)
{
    SRendererAPI* renderer = CreateRenderer();
    const SRendererAPIOps& ops = *renderer->m_Ops;
    if (ops.RCreateRenderer(0) != 1 || !ops.RChangeDeviceState(nullptr, nullptr, 320, 240, 0, 60)) {
        state.SkipWithError("no Vulkan device");
        DestroyRenderer(renderer);
        return;
    }
    float colour[4] = {0.0f, 0.25f, 0.5f, 1.0f};
    for (auto _ : state) {
        ops.RBeginFrame(nullptr);
        SRenderContext& context = rdx::ImmediateContext();
        colour[0] = colour[0] > 0.9f ? 0.0f : colour[0] + 0.01f;
        rdx::CommandWriteClearRenderTarget(context.m_List, context.m_BackBuffer, colour);
        ops.RPresent(nullptr, nullptr, nullptr, 0.0f);
        ops.REndFrame();
        ops.RSubmit(1);
        ops.RSubmit(0);
    }
    ops.RSubmit(2);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    ops.RShutdown();
    DestroyRenderer(renderer);
}
BENCHMARK(BM_ClearAndPresent320x240)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
