// Control objects against plain arrays of matrices: moving the roots of
// 4-deep hierarchies and reading every world matrix, and writing control
// flags followed by the context copy.
#include "enginecore/ctrlobj/ControlObject.h"
#include "enginecore/kernel/ThreadContextManager.h"
#include "enginecore/kernel/ThreadGroupManager.h"

#include "crashdump/CrashDumpGlobals.h"
#include "vfsys/threads/ThreadGlobals.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {
constexpr int OBJECTS = 100000;
constexpr int DEPTH = 4;

/// The thread-context managers the objects register with.
struct SContexts {
    CThreadGroupManager m_Groups;
    std::unique_ptr<CThreadContextManager> m_Contexts;
    SContexts()
    {
        g_ThreadGroupManager = &m_Groups;
        m_Contexts = std::make_unique<CThreadContextManager>(&m_Groups);
        g_ThreadContextManager = m_Contexts.get();
        EnterThreadGroup(&m_Groups);
    }
    ~SContexts()
    {
        LeaveThreadGroup();
        m_Contexts.reset();
        g_ThreadContextManager = nullptr;
        g_ThreadGroupManager = nullptr;
    }
    void Sync() { m_Contexts->Synchronize(CThreadContextManager::GetGroupContext(), false); }
};

mtx34 Step(float x)
{
    mtx34 m;
    m.rotate_y(0.1f);
    m.set_translation(vec3(x, 0, 0));
    return m;
}

void BM_WorldReadAfterRootMove(benchmark::State& state)
{
    SContexts contexts;
    std::vector<std::unique_ptr<CControlObject>> objects;
    objects.reserve(OBJECTS);
    for (int i = 0; i < OBJECTS; ++i) {
        objects.push_back(std::make_unique<CControlObject>());
        if (i % DEPTH != 0)
            objects[i - 1]->AttachChild(objects[i].get(), false);
        objects[i]->SetLocalXform(Step(1.0f));
    }
    contexts.Sync();
    float x = 0;
    for (auto _ : state) {
        x += 0.01f;
        for (int i = 0; i < OBJECTS; i += DEPTH)
            objects[i]->SetWorldXform(Step(x));
        float sum = 0;
        for (const auto& object : objects)
            sum += object->GetWorldXform().m[3];
        benchmark::DoNotOptimize(sum);
    }
    contexts.Sync();
    for (int i = 0; i < OBJECTS; ++i)
        objects[i]->DetachFromParent(false);
}
BENCHMARK(BM_WorldReadAfterRootMove)->Unit(benchmark::kMillisecond);

void BM_PlainMatrixChains(benchmark::State& state)
{
    std::vector<mtx34> local(OBJECTS, Step(1.0f));
    std::vector<mtx34> world(OBJECTS);
    float x = 0;
    for (auto _ : state) {
        x += 0.01f;
        for (int i = 0; i < OBJECTS; ++i) {
            if (i % DEPTH == 0)
                world[i] = Step(x);
            else
                mtx34::multiply(world[i], world[i - 1], local[i]);
        }
        float sum = 0;
        for (const mtx34& m : world)
            sum += m.m[3];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainMatrixChains)->Unit(benchmark::kMillisecond);

void BM_SetFlagsAndContextCopy(benchmark::State& state)
{
    SContexts contexts;
    std::vector<std::unique_ptr<CControlObject>> objects;
    objects.reserve(OBJECTS);
    for (int i = 0; i < OBJECTS; ++i)
        objects.push_back(std::make_unique<CControlObject>());
    contexts.Sync();
    uint32_t bit = 0;
    for (auto _ : state) {
        bit ^= COFlags::HORIZON;
        for (const auto& object : objects)
            object->SetFlags(COFlags::DEFAULT_SET | bit);
        contexts.Sync();
    }
}
BENCHMARK(BM_SetFlagsAndContextCopy)->Unit(benchmark::kMillisecond);

void BM_PlainFlagsAndCopy(benchmark::State& state)
{
    std::vector<SCOFrameData> simulation(OBJECTS);
    std::vector<SCOFrameData> render(OBJECTS);
    uint32_t bit = 0;
    for (auto _ : state) {
        bit ^= COFlags::HORIZON;
        for (SCOFrameData& data : simulation)
            data.m_Flags = COFlags::DEFAULT_SET | bit;
        for (int i = 0; i < OBJECTS; ++i)
            render[i] = simulation[i];
        benchmark::DoNotOptimize(render.data());
    }
}
BENCHMARK(BM_PlainFlagsAndCopy)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
