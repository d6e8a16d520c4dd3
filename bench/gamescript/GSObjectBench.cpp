// Registering, running and unregistering 10,000 OnFrame hooks per frame, and
// firing 10,000 delayed calls, beside the same work as a plain vector of
// std::function called in a loop. Each run checks that every hook ran.
#include "TestLevel.h"
#include "enginecore/rtti/RTTIMethod.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 10000;

struct CCounter : public IGSObject {
    CCounter() : m_Engine(this) {}
    void OnFrame() override { ++m_Count; }
    static void Bump(CRTTIObject* o) { ++static_cast<CCounter*>(o)->m_Count; }
    CGSObject m_Engine;
    int64_t m_Count = 0;
};

const CRTTIVoidMethod s_Bump(nullptr, "Bump", &CCounter::Bump);

struct CScene {
    leveltest::CTestLevel m_Level;
    std::vector<std::unique_ptr<CCounter>> m_Objects;
    CScene()
    {
        for (int i = 0; i < kObjects; ++i) {
            m_Objects.push_back(std::make_unique<CCounter>());
            m_Objects.back()->m_Engine.SetLevel(m_Level.AsLevel(), i + 1);
        }
    }
    int64_t Sum() const
    {
        int64_t sum = 0;
        for (const auto& o : m_Objects)
            sum += o->m_Count;
        return sum;
    }
};

void CheckSum(benchmark::State& state, int64_t sum)
{
    if (sum != static_cast<int64_t>(state.iterations()) * kObjects)
        state.SkipWithError("a hook or call was missed");
}

void BM_OnFrameHooks(benchmark::State& state)
{
    CScene scene;
    CTimeHandlerManager& manager = scene.m_Level.m_Handlers;
    for (auto _ : state) {
        for (auto& o : scene.m_Objects)
            manager.EnableHandlers(&o->m_Engine, ETimeHandler::ON_FRAME | 0x400);
        manager.RunOnFrame();
        for (auto& o : scene.m_Objects)
            manager.DisableHandlers(&o->m_Engine, ETimeHandler::ON_FRAME);
        manager.RunOnFrame(); // squeezes the blanks out
    }
    CheckSum(state, scene.Sum());
}
BENCHMARK(BM_OnFrameHooks)->Unit(benchmark::kMicrosecond);

void BM_DelayedCalls(benchmark::State& state)
{
    CScene scene;
    for (auto _ : state) {
        for (auto& o : scene.m_Objects)
            o->CallMethodIn(&s_Bump, 0.0f);
        scene.m_Level.Advance(0.125f);
    }
    CheckSum(state, scene.Sum());
}
BENCHMARK(BM_DelayedCalls)->Unit(benchmark::kMicrosecond);

// The reference: the same registrations and calls as std::function objects.
void BM_PlainFunctionLoop(benchmark::State& state)
{
    CScene scene;
    std::vector<std::function<void()>> calls;
    calls.reserve(kObjects);
    for (auto _ : state) {
        for (auto& o : scene.m_Objects) {
            CCounter* c = o.get();
            calls.emplace_back([c] { c->OnFrame(); });
        }
        for (auto& call : calls)
            call();
        calls.clear();
    }
    CheckSum(state, scene.Sum());
}
BENCHMARK(BM_PlainFunctionLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
