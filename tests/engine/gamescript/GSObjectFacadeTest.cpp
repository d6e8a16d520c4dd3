// IGSObject's facade: neutral answers without an engine object or a level,
// hook registration with remembered priorities, activation, ids and time.
#include "../ctrlobj/timehandlers/HookObject.h"

#include <gtest/gtest.h>

using leveltest::CHookObject;
using leveltest::CTestLevel;

namespace {

struct CBareObject : public IGSObject {};

TEST(GSObjectFacade, DefaultsWithoutEngineObjectOrLevel)
{
    CBareObject bare;                   // no engine object
    CHookObject unplaced("u", nullptr); // engine object, no level
    for (IGSObject* object : {static_cast<IGSObject*>(&bare), static_cast<IGSObject*>(&unplaced)}) {
        EXPECT_EQ(object->GetTime(), 0.0f);
        EXPECT_EQ(object->GetLastTime(), 0.0f);
        EXPECT_EQ(object->GetTimeDelta(), 0.0f);
        EXPECT_EQ(object->GetTimeDeltaLongLong(), 0);
        EXPECT_EQ(object->GetLevel(), nullptr);
        EXPECT_FALSE(object->IsActiveOnModule());
        EXPECT_TRUE(object->GetName().empty());
        object->ActivateOnModule();
        object->EnableOnFrameHandler(3, false);
        object->DeactivateOnModule();
        EXPECT_FALSE(object->IsActiveOnModule());
        EXPECT_FALSE(object->IsAssignable("IGSObject"));
    }
    EXPECT_EQ(unplaced.GetGSOFlags(), 0u);
    EXPECT_EQ(bare.GetID(), -1);
    unplaced.m_Engine.SetID(9);
    EXPECT_EQ(unplaced.AssignNewID(), 9);
    EXPECT_EQ(unplaced.GetID(), 9);
}

struct GSObjectFacadeTest : public ::testing::Test {
    CTestLevel m_Level;
    std::vector<std::string> m_Log;
    CHookObject m_Object{"o", &m_Log};
    GSObjectFacadeTest() { m_Object.Join(m_Level, 1); }
};

TEST_F(GSObjectFacadeTest, RememberedPriorityWaitsForActivation)
{
    m_Object.EnableOnFrameHandler(3, true);
    EXPECT_EQ(m_Object.GetGSOFlags() & ETimeHandler::ON_FRAME_PRIORITY, 0xC00u);
    EXPECT_FALSE(m_Object.m_Engine.TestFlags(ETimeHandler::ON_FRAME));
    m_Level.m_Handlers.RunOnFrame();
    EXPECT_TRUE(m_Log.empty());

    m_Object.ActivateOnModule();
    m_Object.ActivateOnModule(); // the second does nothing
    EXPECT_TRUE(m_Object.IsActiveOnModule());
    EXPECT_EQ(m_Level.m_Handlers.GetHandlerCount(ETimeHandler::ON_FRAME), 1u);
    EXPECT_EQ(m_Level.m_Active.size(), 1u);
    m_Level.m_Handlers.RunOnFrame();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"ACT:o", "F:o"}));

    // Deactivation unregisters but keeps the priority for the next activation.
    m_Log.clear();
    m_Object.DeactivateOnModule();
    m_Object.DeactivateOnModule(); // inactive: no hook
    m_Level.m_Handlers.RunOnFrame();
    EXPECT_EQ(m_Log, std::vector<std::string>{"DEACT:o"});
    EXPECT_TRUE(m_Level.m_Active.empty());
    EXPECT_EQ(m_Object.GetGSOFlags() & ETimeHandler::ON_FRAME_PRIORITY, 0xC00u);
    m_Object.ActivateOnModule();
    EXPECT_TRUE(m_Object.m_Engine.TestFlags(ETimeHandler::ON_FRAME));
}

TEST_F(GSObjectFacadeTest, PriorityValuesAndForgetting)
{
    struct Case {
        int32_t m_Value;
        uint64_t m_OnFrame;
        uint64_t m_OnPostUpdate;
    };
    const Case cases[] = {
        {1, 0x400, 0x80},   {2, 0x800, 0x100},  {3, 0xC00, 0x180},
        {4, 0x1400, 0x200}, {5, 0x1800, 0x280}, {0, 0x400, 0x80}, // out of range counts as 1
        {9, 0x400, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Value);
        m_Object.EnableOnFrameHandler(c.m_Value, true);
        m_Object.EnableOnPostUpdateHandler(c.m_Value, true);
        EXPECT_EQ(m_Object.GetGSOFlags() & 0x1C00, c.m_OnFrame);
        EXPECT_EQ(m_Object.GetGSOFlags() & 0x380, c.m_OnPostUpdate);
    }
    m_Object.DisableOnFrameHandler();
    m_Object.DisableOnPostUpdateHandler();
    EXPECT_EQ(m_Object.GetGSOFlags() & 0x1F80, 0u);

    // Without remembering, an inactive object registers at once and keeps no priority.
    m_Object.EnableOnPostUpdateHandler(2, false);
    EXPECT_TRUE(m_Object.m_Engine.TestFlags(ETimeHandler::ON_POST_UPDATE));
    EXPECT_EQ(m_Object.GetGSOFlags() & 0x380, 0u);
    m_Level.m_Handlers.RunOnPostUpdate();
    EXPECT_EQ(m_Log, std::vector<std::string>{"PU:o"});
}

TEST_F(GSObjectFacadeTest, OtherHooksRegisterAtOnce)
{
    m_Object.EnableOnFrameEditorHandler();
    m_Object.EnableOnPreAnimUpdateHandler();
    m_Object.EnableOnPostAnimUpdateHandler();
    m_Object.EnableOnPostUpdateEditorHandler();
    CTimeHandlerManager& m = m_Level.m_Handlers;
    m.RunOnFrameEditor();
    m.RunOnPreAnimUpdate();
    m.RunOnPostAnimUpdate();
    m.RunOnPostUpdateEditor();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"FE:o", "PA:o", "PO:o", "PUE:o"}));
    m_Object.DisableOnFrameEditorHandler();
    m_Object.DisableOnPreAnimUpdateHandler();
    m_Object.DisableOnPostAnimUpdateHandler();
    m_Object.DisableOnPostUpdateEditorHandler();
    EXPECT_EQ(m_Object.GetGSOFlags() & ETimeHandler::SCRIPT_HOOKS, 0u);
}

TEST_F(GSObjectFacadeTest, DestructionLeavesHandlersAndCalls)
{
    m_Object.ActivateOnModule();
    m_Object.EnableOnFrameHandler(1, true);
    m_Object.EnableOnPostAnimUpdateHandler();
    m_Object.CallMethodEvery(&leveltest::PingMethod(), 1.0f, 0.0f);
    m_Object.m_Engine.DestroyEngineSide();
    EXPECT_TRUE(m_Object.IsDestroyed());
    EXPECT_EQ(m_Object.GetGSOFlags() & (uint64_t{ETimeHandler::SCRIPT_HOOKS} | FGSObject::HAS_CALL_METHODS), 0u);
    m_Level.m_Handlers.RunOnFrame();
    m_Level.m_Handlers.RunOnPostAnimUpdate();
    m_Level.Advance(2.0f);
    EXPECT_EQ(m_Log, std::vector<std::string>{"ACT:o"});
    EXPECT_TRUE(m_Object.m_Pings.empty());
}

TEST_F(GSObjectFacadeTest, TimeFromTheLevel)
{
    m_Level.m_Time = 10.0f;
    m_Level.m_LastTime = 9.5f;
    m_Level.m_Tick = 123999;
    m_Level.m_LastTick = 100000;
    EXPECT_EQ(m_Object.GetTime(), 10.0f);
    EXPECT_EQ(m_Object.GetLastTime(), 9.5f);
    EXPECT_EQ(m_Object.GetTimeDelta(), 0.5f);
    EXPECT_EQ(m_Object.GetTimeDeltaLongLong(), 23);
    m_Object.SetTimeDeltaForGSObjects(0.0f); // a forced step of exactly 0
    EXPECT_EQ(m_Object.GetTimeDelta(), 0.0f);
    m_Object.SetTimeDeltaForGSObjects(0.25f);
    EXPECT_EQ(m_Object.GetTimeDelta(), 0.25f);
    m_Object.SetTimeDeltaForGSObjects(-1.0f);
    EXPECT_EQ(m_Object.GetTimeDelta(), 0.5f);
    m_Level.m_Tick = 100000 - 1999; // a backward step rounds toward zero
    EXPECT_EQ(m_Object.GetTimeDeltaLongLong(), -1);
}

TEST_F(GSObjectFacadeTest, IdsFromTheLevel)
{
    EXPECT_EQ(m_Object.AssignNewID(), 101);
    EXPECT_EQ(m_Object.AssignNewID(), 102);
    EXPECT_EQ(m_Object.GetID(), 102);

    CHookObject stray("s", nullptr);
    m_Object.AcquireObjectModule(&stray);
    EXPECT_EQ(stray.m_Engine.GetLevel(), m_Level.AsLevel());
    EXPECT_EQ(stray.GetID(), 5000);
}

TEST_F(GSObjectFacadeTest, NamesAndStateFlags)
{
    m_Object.SetName("crate");
    EXPECT_EQ(m_Object.GetName(), ksl::string("crate"));
    m_Object.SetName("");
    EXPECT_TRUE(m_Object.GetName().empty());

    struct Case {
        uint64_t m_Flags;
        bool m_Creating, m_Created, m_Destroying, m_Destroyed;
    };
    const Case cases[] = {
        {0, false, false, false, false},
        {FGSObject::PRE_CREATED, true, false, false, false},
        {FGSObject::PRE_CREATED | FGSObject::CREATED, false, true, false, false},
        {FGSObject::CREATED | FGSObject::DESTROYING, false, true, true, false},
        {FGSObject::CREATED | FGSObject::DESTROYING | FGSObject::DESTROYED, false, true, false, true},
    };
    for (const Case& c : cases) {
        m_Object.m_Engine.ClearFlags(~0ull);
        m_Object.m_Engine.SetFlags(c.m_Flags);
        EXPECT_EQ(m_Object.IsCreating(), c.m_Creating) << c.m_Flags;
        EXPECT_EQ(m_Object.IsCreated(), c.m_Created) << c.m_Flags;
        EXPECT_EQ(m_Object.IsDestroying(), c.m_Destroying) << c.m_Flags;
        EXPECT_EQ(m_Object.IsDestroyed(), c.m_Destroyed) << c.m_Flags;
    }
    // The facade's flag operations reach the low 32 bits only.
    m_Object.m_Engine.ClearFlags(~0ull);
    m_Object.m_Engine.SetFlags(FGSObject::DESTROYING);
    m_Object.TrackObjectDeletion();
    m_Object.ClearGSOFlags(~0u);
    EXPECT_EQ(m_Object.GetGSOFlags(), 0u);
    EXPECT_TRUE(m_Object.IsDestroying());
    m_Object.TrackObjectDeletion();
    EXPECT_EQ(m_Object.GetGSOFlags(), uint32_t{FGSObject::TRACK_DELETION});
}

} // namespace
