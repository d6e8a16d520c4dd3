// Delayed and repeated method calls of the time-handler manager, reached the
// way the game reaches them: through IGSObject's facade and a level.
#include "HookObject.h"

#include <gtest/gtest.h>

using leveltest::CHookObject;
using leveltest::CTestLevel;
using leveltest::PingMethod;
using leveltest::PongMethod;

namespace {

// A step that binary floats hold exactly, so that times compare exactly.
constexpr float kStep = 0.125f;

struct TimedCallsTest : public ::testing::Test {
    CTestLevel m_Level;
    std::vector<std::string> m_Log;
    CHookObject m_Object{"o", &m_Log};

    TimedCallsTest() { m_Object.Join(m_Level, 1); }

    // Advances the level in steps of `dt` until `until` (inclusive).
    void RunUntil(float until, float dt = kStep)
    {
        while (m_Level.m_Time + dt <= until)
            m_Level.Advance(dt);
    }
};

void ExpectTimes(const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(actual[i], expected[i]) << "call " << i;
}

TEST_F(TimedCallsTest, TimingTable)
{
    struct Case {
        const char* m_Name;
        std::function<void(CHookObject&)> m_Schedule;
        float m_RunUntil;
        std::vector<float> m_Expected;
    };
    const Case cases[] = {
        {"in 1 s fires once", [](CHookObject& o) { o.CallMethodIn(&PingMethod(), 1.0f); }, 3.0f, {1.0f}},
        {"two CallMethodIn give two calls",
         [](CHookObject& o) {
             o.CallMethodIn(&PingMethod(), 1.0f);
             o.CallMethodIn(&PingMethod(), 1.0f);
         },
         3.0f,
         {1.0f, 1.0f}},
        {"every 1 s, the first 0.125 s later",
         [](CHookObject& o) { o.CallMethodEvery(&PingMethod(), 1.0f, 0.125f); },
         3.5f,
         {1.125f, 2.125f, 3.125f}},
        {"a second CallMethodEvery replaces the first",
         [](CHookObject& o) {
             o.CallMethodEvery(&PingMethod(), 1.0f, 0.125f);
             o.CallMethodEvery(&PingMethod(), 2.0f, 0.0f);
         },
         4.5f,
         {2.0f, 4.0f}},
        {"a delay of 0 fires at the next step",
         [](CHookObject& o) { o.CallMethodIn(&PingMethod(), 0.0f); },
         1.0f,
         {kStep}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        CTestLevel level;
        CHookObject object("x", nullptr);
        object.Join(level, 7);
        c.m_Schedule(object);
        while (level.m_Time + kStep <= c.m_RunUntil)
            level.Advance(kStep);
        ExpectTimes(object.m_Pings, c.m_Expected);
    }
}

TEST_F(TimedCallsTest, NothingFiresWhenLevelTimeStands)
{
    m_Object.CallMethodIn(&PingMethod(), 0.0f);
    m_Level.Advance(0.0f);
    m_Level.Advance(0.0f);
    EXPECT_TRUE(m_Object.m_Pings.empty());
    m_Level.Advance(kStep);
    EXPECT_EQ(m_Object.m_Pings.size(), 1u);
}

TEST_F(TimedCallsTest, FreezeKeepsTheTimeLeft)
{
    m_Object.CallMethodIn(&PingMethod(), 1.0f);
    RunUntil(0.375f);
    m_Object.FreezeCallMethods();
    EXPECT_TRUE(m_Object.m_Engine.TestFlags(FGSObject::CALLS_FROZEN));
    RunUntil(5.0f);
    EXPECT_TRUE(m_Object.m_Pings.empty());
    m_Object.UnfreezeCallMethods();
    // 0.625 s were left when it froze.
    RunUntil(7.0f);
    ExpectTimes(m_Object.m_Pings, {5.625f});
}

TEST_F(TimedCallsTest, CallScheduledWhileFrozenWaitsForUnfreezeThenItsFullDelay)
{
    m_Object.FreezeCallMethods();
    m_Object.CallMethodIn(&PingMethod(), 1.0f);
    RunUntil(3.0f);
    EXPECT_TRUE(m_Object.m_Pings.empty());
    m_Object.UnfreezeCallMethods();
    RunUntil(5.0f);
    ExpectTimes(m_Object.m_Pings, {4.0f});
}

TEST_F(TimedCallsTest, FreezeOneMethodLeavesTheOthers)
{
    m_Object.CallMethodIn(&PingMethod(), 1.0f);
    m_Object.CallMethodIn(&PongMethod(), 1.0f);
    m_Object.FreezeCallMethod(&PingMethod());
    EXPECT_FALSE(m_Object.m_Engine.TestFlags(FGSObject::CALLS_FROZEN));
    RunUntil(2.0f);
    EXPECT_EQ(m_Log, std::vector<std::string>{"pong:o"});
    EXPECT_TRUE(m_Object.m_Pings.empty());
    m_Object.UnfreezeCallMethod(&PingMethod());
    RunUntil(3.0f);
    ExpectTimes(m_Object.m_Pings, {3.0f});
}

TEST_F(TimedCallsTest, CancellingClearsTheFlagAndTheRecordsGo)
{
    m_Object.CallMethodEvery(&PingMethod(), 1.0f, 0.0f);
    m_Object.CallMethodIn(&PongMethod(), 1.0f);
    EXPECT_TRUE(m_Object.m_Engine.TestFlags(FGSObject::HAS_CALL_METHODS));
    EXPECT_EQ(PingMethod().GetTimeHandlerRefcount(), 1);

    m_Object.DisableCallMethod(&PingMethod());
    EXPECT_TRUE(m_Object.m_Engine.TestFlags(FGSObject::HAS_CALL_METHODS));
    m_Object.DisableCallMethods();
    EXPECT_FALSE(m_Object.m_Engine.TestFlags(FGSObject::HAS_CALL_METHODS));
    EXPECT_EQ(m_Object.m_Engine.m_TimeBackList, nullptr);

    RunUntil(3.0f);
    EXPECT_TRUE(m_Object.m_Pings.empty());
    EXPECT_TRUE(m_Log.empty());
    EXPECT_EQ(m_Level.m_Handlers.GetCallMethodCount(), 0);
    EXPECT_EQ(PingMethod().GetTimeHandlerRefcount(), 0);
    EXPECT_EQ(PongMethod().GetTimeHandlerRefcount(), 0);
}

TEST_F(TimedCallsTest, CallThatSchedulesAndCancelsFromInside)
{
    CHookObject other("p", &m_Log);
    other.Join(m_Level, 2);
    other.CallMethodEvery(&PongMethod(), 0.5f, 0.0f);
    // The first ping cancels the other object's calls and schedules itself
    // again; the new call waits for the next pass.
    int pings = 0;
    m_Object.m_OnPing = [&] {
        if (++pings == 1) {
            other.DisableCallMethods();
            m_Object.CallMethodIn(&PingMethod(), 0.0f);
        }
    };
    m_Object.CallMethodIn(&PingMethod(), 0.375f);
    RunUntil(0.375f);
    EXPECT_EQ(pings, 1);
    m_Level.Advance(kStep);
    EXPECT_EQ(pings, 2);
    RunUntil(2.0f);
    EXPECT_EQ(pings, 2);
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(TimedCallsTest, CallThatClearsTheLevelOrDestroysItsObject)
{
    CHookObject other("p", &m_Log);
    other.Join(m_Level, 2);
    m_Object.CallMethodEvery(&PingMethod(), kStep, 0.0f);
    other.CallMethodIn(&PongMethod(), kStep);
    m_Object.m_OnPing = [&] { m_Level.m_Handlers.DisableAllCallMethods(0); };
    m_Level.Advance(kStep);
    // Ping ran first and removed everything, the pong included.
    EXPECT_EQ(m_Object.m_Pings.size(), 1u);
    EXPECT_TRUE(m_Log.empty());
    EXPECT_EQ(m_Level.m_Handlers.GetCallMethodCount(), 0);
    EXPECT_FALSE(m_Object.m_Engine.TestFlags(FGSObject::HAS_CALL_METHODS));

    m_Object.m_OnPing = [&] { m_Object.m_Engine.DestroyEngineSide(); };
    m_Object.CallMethodEvery(&PingMethod(), kStep, 0.0f);
    RunUntil(1.0f);
    EXPECT_EQ(m_Object.m_Pings.size(), 2u);
    // A destroyed object schedules nothing.
    m_Object.CallMethodIn(&PingMethod(), kStep);
    EXPECT_EQ(m_Level.m_Handlers.GetCallMethodCount(), 0);
}

TEST_F(TimedCallsTest, EngineObjectGoingAwayDropsItsCalls)
{
    {
        CHookObject gone("g", &m_Log);
        gone.Join(m_Level, 3);
        gone.CallMethodEvery(&PongMethod(), kStep, 0.0f);
    }
    RunUntil(1.0f);
    EXPECT_TRUE(m_Log.empty());
    EXPECT_EQ(m_Level.m_Handlers.GetCallMethodCount(), 0);
}

TEST_F(TimedCallsTest, ManyCallsGrowAndShrinkThePool)
{
    for (int i = 0; i < 600; ++i)
        m_Object.CallMethodIn(&PingMethod(), kStep);
    EXPECT_EQ(m_Level.m_Handlers.GetCallMethodCount(), 600);
    m_Level.Advance(kStep);
    EXPECT_EQ(m_Object.m_Pings.size(), 600u);
    EXPECT_EQ(m_Level.m_Handlers.GetCallMethodCount(), 0);
    EXPECT_EQ(PingMethod().GetTimeHandlerRefcount(), 0);
}

TEST_F(TimedCallsTest, WithoutALevelNothingIsScheduled)
{
    CHookObject lonely("l", &m_Log);
    lonely.CallMethodIn(&PingMethod(), 0.0f);
    lonely.CallMethodEvery(&PingMethod(), kStep, 0.0f);
    lonely.FreezeCallMethods();
    EXPECT_EQ(m_Level.m_Handlers.GetCallMethodCount(), 0);
    EXPECT_EQ(lonely.GetGSOFlags(), 0u);
}

} // namespace
