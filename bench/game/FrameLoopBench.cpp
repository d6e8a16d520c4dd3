// One empty frame (pre-frame update, the simulation job run inline, the job
// phases) with 0, 1,000 and 10,000 frame-end callbacks added before it. The
// loop checks that every callback ran once per frame, so a faster frame that
// skipped them fails.
#include "enginecore/game/FrameLoop.h"
#include "enginecore/kernel/JobManager.h"
#include "enginecore/time/TimeManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

struct CTarget : IFrameEndObject {
    bool IsBeingDestroyed() const override { return false; }
    void SetFrameEndMark(bool on) override { m_Mark = on; }
    bool HasFrameEndMark() const override { return m_Mark; }
    bool m_Mark = false;
    uint64_t m_Calls = 0;
};

void Count(IFrameEndObject* object) { ++static_cast<CTarget*>(object)->m_Calls; }

CJobManager& Jobs()
{
    static CJobManager* s_Jobs = new CJobManager(0);
    return *s_Jobs;
}

void BM_EmptyFrame(benchmark::State& state)
{
    CTimeManager time;
    CFrameLoop loop(&Jobs(), &time, nullptr);
    loop.SetFramePipelining(false);
    std::vector<CTarget> targets(size_t(state.range(0)));
    uint64_t frames = 0;
    for (auto _ : state) {
        for (CTarget& t : targets)
            loop.GetFrameEndCallbacks().Add(&t, &Count);
        loop.OnPaint();
        ++frames;
    }
    loop.WaitForSimulation();
    for (const CTarget& t : targets)
        if (t.m_Calls != frames) {
            state.SkipWithError("a frame-end callback did not run once per frame");
            break;
        }
    if (loop.GetUpdatedFrames() != frames)
        state.SkipWithError("a frame did not run its simulation step");
}
BENCHMARK(BM_EmptyFrame)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
