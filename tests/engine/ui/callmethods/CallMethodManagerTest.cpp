// Delayed calls of UI objects and the frame-end list.
#include "TestLevel.h"
#include "enginecore/rtti/RTTIMethod.h"
#include "enginecore/ui/CallMethodManager.h"
#include "enginecore/ui/UIObject.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using leveltest::CTestLevel;

namespace {

struct CUIThing : public gui::IObject {
    explicit CUIThing(CTestLevel* level) : m_State(this, level != nullptr ? level->AsLevel() : nullptr)
    {
        SetUIState(&m_State);
    }
    gui::CObject m_State;
    int m_Ticks = 0;
    int m_Tocks = 0;
    std::function<void()> m_OnTick;

    static void Tick(CRTTIObject* o)
    {
        auto* self = static_cast<CUIThing*>(o);
        ++self->m_Ticks;
        if (self->m_OnTick)
            self->m_OnTick();
    }
    static void Tock(CRTTIObject* o) { ++static_cast<CUIThing*>(o)->m_Tocks; }
};

const CRTTIVoidMethod s_Tick(nullptr, "Tick", &CUIThing::Tick);
const CRTTIVoidMethod s_Tock(nullptr, "Tock", &CUIThing::Tock);

struct CallMethodManagerTest : public ::testing::Test {
    CTestLevel m_Level;
    CUIThing m_Thing{&m_Level};
    gui::CCallMethodManager& Manager() { return m_Level.m_UICalls; }

    // Ticks seen after each of `steps` updates of `dt`.
    std::vector<int> Run(int steps, float dt)
    {
        std::vector<int> seen;
        for (int i = 0; i < steps; ++i) {
            Manager().Update(dt);
            seen.push_back(m_Thing.m_Ticks);
        }
        return seen;
    }
};

TEST_F(CallMethodManagerTest, TimingTable)
{
    struct Case {
        const char* m_Name;
        std::function<void(CUIThing&)> m_Schedule;
        std::vector<int> m_Expected; // ticks after each 0.5 s update
    };
    const Case cases[] = {
        {"once after 1 s", [](CUIThing& t) { t.CallMethodIn(&s_Tick, 1.0f); }, {0, 1, 1, 1}},
        {"delay 0 fires at the next update", [](CUIThing& t) { t.CallMethodIn(&s_Tick, 0.0f); }, {1, 1, 1, 1}},
        {"two CallMethodIn give two calls",
         [](CUIThing& t) {
             t.CallMethodIn(&s_Tick, 0.5f);
             t.CallMethodIn(&s_Tick, 0.5f);
         },
         {2, 2, 2, 2}},
        {"every 1 s after 0.5 s more",
         [](CUIThing& t) { t.CallMethodEvery(&s_Tick, 1.0f, 0.5f); },
         {0, 0, 1, 1, 2, 2, 3}},
        {"a second CallMethodEvery re-arms the same entry",
         [](CUIThing& t) {
             t.CallMethodEvery(&s_Tick, 0.5f, 0.0f);
             t.CallMethodEvery(&s_Tick, 1.0f, 0.0f);
         },
         {0, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        CTestLevel level;
        CUIThing thing(&level);
        c.m_Schedule(thing);
        std::vector<int> seen;
        for (size_t i = 0; i < c.m_Expected.size(); ++i) {
            level.m_UICalls.Update(0.5f);
            seen.push_back(thing.m_Ticks);
        }
        EXPECT_EQ(seen, c.m_Expected);
        EXPECT_LE(level.m_UICalls.GetCount(), 1);
    }
}

TEST_F(CallMethodManagerTest, FreezeKeepsRemainingTime)
{
    m_Thing.CallMethodIn(&s_Tick, 1.0f);
    m_Thing.CallMethodIn(&s_Tock, 1.0f);
    Manager().Update(0.5f);
    m_Thing.FreezeCallMethod(&s_Tick);
    Manager().Update(5.0f);
    EXPECT_EQ(m_Thing.m_Ticks, 0);
    EXPECT_EQ(m_Thing.m_Tocks, 1);
    m_Thing.UnfreezeCallMethod(&s_Tick);
    EXPECT_EQ(Run(2, 0.25f), (std::vector<int>{0, 1}));
}

TEST_F(CallMethodManagerTest, ObjectFrozenSchedulesFrozenEntries)
{
    Manager().FreezeCallMethods(&m_Thing);
    EXPECT_TRUE(m_Thing.m_State.TestFlags(gui::EObjectFlags::CALLS_FROZEN));
    m_Thing.CallMethodIn(&s_Tick, 0.0f);
    EXPECT_EQ(Run(3, 1.0f), (std::vector<int>{0, 0, 0}));
    Manager().UnfreezeCallMethods(&m_Thing);
    EXPECT_FALSE(m_Thing.m_State.TestFlags(gui::EObjectFlags::CALLS_FROZEN));
    EXPECT_EQ(Run(1, 1.0f), std::vector<int>{1});
}

TEST_F(CallMethodManagerTest, DestroyedOrLevellessObjectsScheduleNothing)
{
    CUIThing lonely(nullptr);
    lonely.CallMethodIn(&s_Tick, 0.0f);
    m_Thing.m_State.SetFlags(gui::EObjectFlags::DESTROYED);
    m_Thing.CallMethodIn(&s_Tick, 0.0f);
    EXPECT_EQ(Manager().GetCount(), 0);
}

TEST_F(CallMethodManagerTest, CallScheduledOrBlankedDuringAnUpdate)
{
    CUIThing other(&m_Level);
    other.CallMethodEvery(&s_Tock, 0.5f, 0.0f);
    // The first tick schedules another tick (counted from the next update
    // on) and blanks the other object's entries.
    m_Thing.m_OnTick = [&] {
        if (m_Thing.m_Ticks == 1) {
            m_Thing.CallMethodIn(&s_Tick, 0.0f);
            Manager().BlankObject(&other.m_State);
        }
    };
    m_Thing.CallMethodIn(&s_Tick, 0.0f);
    // The other's entry is first in the list and fires before the blanking.
    EXPECT_EQ(Run(1, 0.5f), std::vector<int>{1});
    EXPECT_EQ(other.m_Tocks, 1);
    EXPECT_EQ(Run(2, 0.5f), (std::vector<int>{2, 2}));
    EXPECT_EQ(other.m_Tocks, 1);
    EXPECT_EQ(Manager().GetCount(), 0);
}

TEST_F(CallMethodManagerTest, ClearFromInsideACall)
{
    m_Thing.CallMethodEvery(&s_Tick, 0.5f, 0.0f);
    m_Thing.CallMethodEvery(&s_Tock, 0.5f, 0.0f);
    m_Thing.m_OnTick = [&] { Manager().Clear(); };
    Manager().Update(0.5f);
    EXPECT_EQ(m_Thing.m_Ticks, 1);
    EXPECT_EQ(m_Thing.m_Tocks, 0);
    EXPECT_EQ(Manager().GetCount(), 0);
    EXPECT_FALSE(m_Thing.m_State.TestFlags(gui::EObjectFlags::CALLS_SCHEDULED));
}

TEST_F(CallMethodManagerTest, PoolGrowsByBlocksAndShrinksWhenEmpty)
{
    std::vector<std::unique_ptr<CUIThing>> things;
    for (int i = 0; i < 257; ++i) {
        things.push_back(std::make_unique<CUIThing>(&m_Level));
        things.back()->CallMethodIn(&s_Tick, 1.0f);
    }
    EXPECT_EQ(Manager().GetCount(), 257);
    EXPECT_EQ(Manager().GetBlockCount(), 2u);
    Manager().Update(1.0f);
    EXPECT_EQ(Manager().GetCount(), 0);
    EXPECT_EQ(Manager().GetBlockCount(), 1u);
    for (const auto& t : things)
        EXPECT_EQ(t->m_Ticks, 1);

    // Dead entries are recycled by a purge.
    things[0]->CallMethodIn(&s_Tick, 1.0f);
    Manager().BlankObject(&things[0]->m_State);
    Manager().PurgeDead();
    EXPECT_EQ(Manager().GetCount(), 0);
}

TEST_F(CallMethodManagerTest, SchedulingFromAnotherThreadDuringUpdates)
{
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<CUIThing>> things;
    for (int i = 0; i < 64; ++i)
        things.push_back(std::make_unique<CUIThing>(&m_Level));
    std::thread scheduler([&] {
        for (int round = 0; round < 200; ++round)
            for (auto& t : things)
                t->CallMethodIn(&s_Tock, 0.0f);
        stop = true;
    });
    while (!stop)
        Manager().Update(0.1f);
    scheduler.join();
    Manager().Update(0.1f);
    int tocks = 0;
    for (const auto& t : things)
        tocks += t->m_Tocks;
    EXPECT_EQ(tocks, 200 * 64);
    EXPECT_EQ(Manager().GetCount(), 0);
}

TEST(UIFrameEndCalls, OncePerFrameInQueueOrder)
{
    CUIThing a(nullptr);
    CUIThing b(nullptr);
    CUIThing dead(nullptr);
    dead.m_State.SetFlags(gui::EObjectFlags::DESTROYED);
    std::vector<char> order;
    a.m_OnTick = [&] { order.push_back('a'); };
    b.m_OnTick = [&] {
        order.push_back('b');
        UIFrameEndCalls::Add(&b, &s_Tick); // queued again: next frame
    };
    UIFrameEndCalls::Add(&b, &s_Tick);
    UIFrameEndCalls::Add(&a, &s_Tick);
    UIFrameEndCalls::Add(&b, &s_Tick); // duplicate
    UIFrameEndCalls::Add(&dead, &s_Tick);
    UIFrameEndCalls::Add(&a, nullptr);
    UIFrameEndCalls::Add(nullptr, &s_Tick);
    EXPECT_EQ(UIFrameEndCalls::GetCount(), 2u);
    EXPECT_TRUE(b.m_State.TestFlags(gui::EObjectFlags::FRAME_END_QUEUED));

    UIFrameEndCalls::Flush();
    EXPECT_EQ(order, (std::vector<char>{'b', 'a'}));
    EXPECT_EQ(UIFrameEndCalls::GetCount(), 1u);
    EXPECT_FALSE(a.m_State.TestFlags(gui::EObjectFlags::FRAME_END_QUEUED));
    EXPECT_TRUE(b.m_State.TestFlags(gui::EObjectFlags::FRAME_END_QUEUED));

    // An object that goes away before the flush is skipped.
    b.m_OnTick = nullptr;
    UIFrameEndCalls::Add(&a, &s_Tock);
    UIFrameEndCalls::BlankObject(&b);
    UIFrameEndCalls::Flush();
    EXPECT_EQ(b.m_Ticks, 1);
    EXPECT_EQ(a.m_Tocks, 1);
    EXPECT_EQ(UIFrameEndCalls::GetCount(), 0u);
}

} // namespace
