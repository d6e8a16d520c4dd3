// Per-frame hook lists of the time-handler manager: order, re-registration,
// removal during a pass and the flag bits that mirror list membership.
#include "HookObject.h"

#include <gtest/gtest.h>
#include <memory>

using leveltest::CHookObject;
using leveltest::CTestLevel;

namespace {

struct TimeHandlerManagerTest : public ::testing::Test {
    CTestLevel m_Level;
    std::vector<std::string> m_Log;
    std::vector<std::unique_ptr<CHookObject>> m_Objects;

    CHookObject& Make(const char* tag)
    {
        m_Objects.push_back(std::make_unique<CHookObject>(tag, &m_Log));
        m_Objects.back()->Join(m_Level, static_cast<int32_t>(m_Objects.size()));
        return *m_Objects.back();
    }
    CTimeHandlerManager& Manager() { return m_Level.m_Handlers; }
};

TEST_F(TimeHandlerManagerTest, OnFrameRunsHigherPriorityFirstAndLatestFirstAmongEquals)
{
    struct Registration {
        const char* m_Tag;
        uint64_t m_Priority;
    };
    const Registration registrations[] = {
        {"a", 0x400},                // lowest
        {"b", 0x1800},               // highest
        {"c", 0x800},  {"d", 0x800}, // same as c, registered later: runs before c
        {"e", 0x400},                // same as a, later: before a
    };
    for (const Registration& r : registrations)
        Manager().EnableHandlers(&Make(r.m_Tag).m_Engine, ETimeHandler::ON_FRAME | r.m_Priority);

    Manager().RunOnFrame();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"F:b", "F:d", "F:c", "F:e", "F:a"}));
}

TEST_F(TimeHandlerManagerTest, EachKindCallsItsOwnHook)
{
    struct Case {
        uint64_t m_Kind;
        void (CTimeHandlerManager::*m_Pass)();
        const char* m_Expected;
    };
    const Case cases[] = {
        {ETimeHandler::ON_FRAME, &CTimeHandlerManager::RunOnFrame, "F:x"},
        {ETimeHandler::ON_FRAME_EDITOR, &CTimeHandlerManager::RunOnFrameEditor, "FE:x"},
        {ETimeHandler::ON_PRE_ANIM_UPDATE, &CTimeHandlerManager::RunOnPreAnimUpdate, "PA:x"},
        {ETimeHandler::ON_POST_ANIM_UPDATE, &CTimeHandlerManager::RunOnPostAnimUpdate, "PO:x"},
        {ETimeHandler::ON_POST_UPDATE, &CTimeHandlerManager::RunOnPostUpdate, "PU:x"},
        {ETimeHandler::ON_POST_UPDATE_EDITOR, &CTimeHandlerManager::RunOnPostUpdateEditor, "PUE:x"},
    };
    CHookObject& x = Make("x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Expected);
        m_Log.clear();
        Manager().EnableHandlers(&x.m_Engine, c.m_Kind);
        EXPECT_TRUE(x.m_Engine.TestFlags(c.m_Kind));
        // Every pass runs; only the matching one calls the object.
        for (const Case& pass : cases)
            (Manager().*pass.m_Pass)();
        EXPECT_EQ(m_Log, std::vector<std::string>{c.m_Expected});
        Manager().DisableHandlers(&x.m_Engine, c.m_Kind);
        EXPECT_FALSE(x.m_Engine.TestFlags(c.m_Kind));
    }
    m_Log.clear();
    for (const Case& pass : cases)
        (Manager().*pass.m_Pass)();
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(TimeHandlerManagerTest, RegisteringAgainMovesToTheNewPriority)
{
    CHookObject& a = Make("a");
    CHookObject& b = Make("b");
    Manager().EnableHandlers(&a.m_Engine, ETimeHandler::ON_FRAME | 0x400);
    Manager().EnableHandlers(&b.m_Engine, ETimeHandler::ON_FRAME | 0x800);
    Manager().EnableHandlers(&a.m_Engine, ETimeHandler::ON_FRAME | 0x1800);
    Manager().RunOnFrame();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"F:a", "F:b"}));
    // The old entry was squeezed out by the pass: one entry each.
    EXPECT_EQ(Manager().GetHandlerCount(ETimeHandler::ON_FRAME), 2u);

    // Kinds without priority are not registered twice.
    Manager().EnableHandlers(&a.m_Engine, ETimeHandler::ON_FRAME_EDITOR);
    Manager().EnableHandlers(&a.m_Engine, ETimeHandler::ON_FRAME_EDITOR);
    EXPECT_EQ(Manager().GetHandlerCount(ETimeHandler::ON_FRAME_EDITOR), 1u);
}

TEST_F(TimeHandlerManagerTest, ObjectDroppedDuringAPassIsNotCalledAgain)
{
    CHookObject& a = Make("a");
    CHookObject& b = Make("b");
    CHookObject& c = Make("c");
    for (CHookObject* o : {&c, &b, &a})
        Manager().EnableHandlers(&o->m_Engine, ETimeHandler::ON_FRAME | 0x400);
    // a runs first (latest registration) and drops b, then destroys c.
    a.m_OnFrame = [&] {
        Manager().DisableHandlers(&b.m_Engine, ETimeHandler::ON_FRAME);
        c.m_Engine.DestroyEngineSide();
    };
    Manager().RunOnFrame();
    EXPECT_EQ(m_Log, std::vector<std::string>{"F:a"});
    EXPECT_EQ(Manager().GetHandlerCount(ETimeHandler::ON_FRAME), 1u);
    EXPECT_FALSE(c.m_Engine.TestFlags(ETimeHandler::ON_FRAME));

    // A destroyed object is never registered again.
    Manager().EnableHandlers(&c.m_Engine, ETimeHandler::ON_FRAME | ETimeHandler::ON_POST_ANIM_UPDATE);
    EXPECT_FALSE(c.m_Engine.TestFlags(ETimeHandler::ON_FRAME | ETimeHandler::ON_POST_ANIM_UPDATE));
}

TEST_F(TimeHandlerManagerTest, ObjectAddedDuringAPass)
{
    CHookObject& a = Make("a");
    CHookObject& b = Make("b");
    // Snapshot pass: b, added by a's OnFrame, runs from the next pass on.
    Manager().EnableHandlers(&a.m_Engine, ETimeHandler::ON_FRAME);
    a.m_OnFrame = [&] { Manager().EnableHandlers(&b.m_Engine, ETimeHandler::ON_FRAME); };
    Manager().RunOnFrame();
    EXPECT_EQ(m_Log, std::vector<std::string>{"F:a"});
    m_Log.clear();
    Manager().RunOnFrame();
    EXPECT_EQ(m_Log.size(), 2u);

    // Direct pass: an object appended by a hook is served in the same pass.
    m_Log.clear();
    Manager().EnableHandlers(&a.m_Engine, ETimeHandler::ON_POST_ANIM_UPDATE);
    a.m_OnPostAnim = [&] { Manager().EnableHandlers(&b.m_Engine, ETimeHandler::ON_POST_ANIM_UPDATE); };
    Manager().RunOnPostAnimUpdate();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"PO:a", "PO:b"}));
}

TEST_F(TimeHandlerManagerTest, DirectPassFillsGapsFromTheEnd)
{
    CHookObject& a = Make("a");
    CHookObject& b = Make("b");
    CHookObject& c = Make("c");
    for (CHookObject* o : {&a, &b, &c})
        Manager().EnableHandlers(&o->m_Engine, ETimeHandler::ON_POST_ANIM_UPDATE);
    Manager().DisableHandlers(&a.m_Engine, ETimeHandler::ON_POST_ANIM_UPDATE);
    Manager().RunOnPostAnimUpdate();
    // a's slot took the last entry: c runs before b, and the list shrank.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"PO:c", "PO:b"}));
    EXPECT_EQ(Manager().GetHandlerCount(ETimeHandler::ON_POST_ANIM_UPDATE), 2u);
}

} // namespace
