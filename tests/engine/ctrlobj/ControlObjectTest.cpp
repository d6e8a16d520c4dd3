#include "ControlObjectTestKit.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace ctrlobjtest {
namespace {

using Ctx = CThreadContextManager;

TEST_F(ControlObjects, FreshObjectReadsDefaultsInSimulationContexts)
{
    CControlObject* object = Make();
    for (uint32_t context : {Ctx::CONTEXT_NEUTRAL, Ctx::CONTEXT_SIMULATION}) {
        Ctx::SetContextIndex(context);
        const SCOFrameData& data = object->GetFrameData();
        EXPECT_EQ(data.m_Parent, nullptr);
        EXPECT_EQ(data.m_FirstChild, nullptr);
        EXPECT_EQ(data.m_Flags, 0x40002068u);
        EXPECT_EQ(object->GetRenderBits(), 15u);
        EXPECT_FALSE(object->GetLodSetFlag());
        EXPECT_TRUE(object->GetLocalXform().is_identity());
        EXPECT_TRUE(object->GetWorldXform().is_identity());
        EXPECT_FLOAT_EQ(object->GetObjectSize(), 1.0f);
        EXPECT_EQ(object->GetStateBits(), CControlObject::STATE_IN_FRUSTUM);
        EXPECT_EQ(object->GetInteractionIndex(), -1);
        EXPECT_EQ(object->GetGrid(), nullptr);
    }
    Ctx::SetContextIndex(Ctx::CONTEXT_NEUTRAL);
}

TEST_F(ControlObjects, RenderContextSeesWritesOnlyAfterSync)
{
    CControlObject* object = Make();
    object->SetFlags(COFlags::HORIZON);
    object->ShowExtents(true);
    object->SetLodSetFlag(true);

    Ctx::SetContextIndex(Ctx::CONTEXT_RENDER);
    EXPECT_EQ(object->GetCOFlags(), 0x40002068u) << "the render copy waits for the sync";
    EXPECT_EQ(object->GetRenderBits(), 15u);
    Ctx::SetContextIndex(Ctx::CONTEXT_NEUTRAL);

    Sync();
    Ctx::SetContextIndex(Ctx::CONTEXT_RENDER);
    EXPECT_EQ(object->GetCOFlags(), static_cast<uint32_t>(COFlags::HORIZON));
    EXPECT_EQ(object->GetRenderBits(), 0x1Fu);
    EXPECT_TRUE(object->GetLodSetFlag());
    Ctx::SetContextIndex(Ctx::CONTEXT_NEUTRAL);
}

TEST_F(ControlObjects, ObjectCreatedInRenderContextStillHasAValidSimulationCopy)
{
    Ctx::SetContextIndex(Ctx::CONTEXT_RENDER);
    CControlObject* object = Make();
    EXPECT_EQ(Ctx::GetContextIndex(), Ctx::CONTEXT_RENDER) << "construction restores the caller's context";
    Ctx::SetContextIndex(Ctx::CONTEXT_NEUTRAL);
    EXPECT_EQ(object->GetCOFlags(), 0x40002068u);
    Sync();
    EXPECT_EQ(object->GetRenderFrameData().m_Flags, 0x40002068u);
}

TEST_F(ControlObjects, RenderBitCases)
{
    struct SCase {
        const char* what;
        void (*change)(CControlObject*);
        uint32_t bits;
    };
    const SCase cases[] = {
        {"show extents", [](CControlObject* o) { o->ShowExtents(true); }, 0x1F},
        {"show only extents", [](CControlObject* o) { o->ShowOnlyExtents(true); }, 0x10},
        {"show only extents off",
         [](CControlObject* o) {
             o->ShowOnlyExtents(true);
             o->ShowOnlyExtents(false);
         },
         0x0F},
        {"no scene pass", [](CControlObject* o) { o->EnableRenderingScene(false); }, 0x0E},
        {"no shadow pass", [](CControlObject* o) { o->EnableRenderingShadows(false); }, 0x0D},
        {"rendering off", [](CControlObject* o) { o->EnableRendering(false); }, 0x00},
    };
    for (const SCase& c : cases) {
        CControlObject* object = Make();
        c.change(object);
        EXPECT_EQ(object->GetRenderBits(), c.bits) << c.what;
        EXPECT_FALSE(object->GetLodSetFlag()) << c.what << ": the LOD-set bit is not a render bit";
    }
}

TEST_F(ControlObjects, SetRenderableTellsTheGameObject)
{
    CRecordingGame game;
    CControlObject object(&game);
    EXPECT_EQ(object.GetControlInterface(), static_cast<IControlObject*>(&game));
    EXPECT_EQ(game.GetControlEngineObject(), &object);
    object.SetRenderable(true);
    EXPECT_NE(object.GetCOFlags() & COFlags::RENDERABLE, 0u);
    object.SetRenderable(false);
    EXPECT_EQ(object.GetCOFlags() & COFlags::RENDERABLE, 0u);
    EXPECT_EQ(game.m_Hidden, (std::vector<bool>{true, false}));
}

TEST_F(ControlObjects, BindGameObjectReplacesTheControlInterface)
{
    CRecordingGame first;
    CRecordingGame second;
    CControlObject object(&first);
    object.BindGameObject(&second);
    EXPECT_EQ(object.GetGameObject(), &second);
    EXPECT_EQ(object.GetControlInterface(), static_cast<IControlObject*>(&second));
    IGSObject plain;
    object.BindGameObject(&plain);
    EXPECT_EQ(object.GetControlInterface(), nullptr) << "a game object without the interface leaves none";
    object.BindGameObject(nullptr);
}

TEST_F(ControlObjects, SetCollTypeReplacesOnlyTheLowFourBits)
{
    CControlObject* object = Make();
    object->SetCollisionFlags(0xFFF0u | 0x5u);
    object->SetCollType(0x13);
    EXPECT_EQ(object->GetCollisionFlags(), 0xFFF3u);
}

TEST_F(ControlObjects, LeavingALevelClearsAnimationTimesAndWarnsAboutHierarchy)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS |
                                     testsupport::FLogCapture::STRIP_CR,
                                 "CLOG");
    CControlObject* parent = Make();
    CControlObject* child = Make();
    child->SetName("lamp");
    parent->SetLevel(nullptr, 3);
    EXPECT_FALSE(log.Contains("jest podlaczony")) << "a root without children moves silently";
    EXPECT_FLOAT_EQ(parent->GetLastAnimUpdateTime(), 0.0f);
    EXPECT_FLOAT_EQ(parent->GetLastAnimApplyTime(), 0.0f);
    EXPECT_EQ(parent->GetID(), 3);

    parent->AttachChild(child, false);
    child->SetLevel(nullptr, 4);
    EXPECT_TRUE(log.Contains("Obiekt lamp ("));
    EXPECT_EQ(child->GetID(), 4) << "the move goes on";
    EXPECT_EQ(child->GetParent(), parent) << "the links are kept";
}

TEST_F(ControlObjects, TeardownLeavesChildrenAsRootsInPlace)
{
    CControlObject* grand = Make();
    CControlObject* object = Make();
    CControlObject* a = Make();
    CControlObject* b = Make();
    grand->SetWorldXform(Translation(100, 0, 0));
    grand->AttachChild(object, false);
    object->SetLocalXform(RotationY(0.5f, 1, 2, 3));
    object->AttachChild(a, false);
    object->AttachChild(b, false);
    a->SetLocalXform(Translation(0, 5, 0));
    b->SetLocalXform(Translation(0, 0, 7));
    const mtx34 worldA = a->GetWorldXform();
    const mtx34 worldB = b->GetWorldXform();
    const mtx34 localObject = object->GetLocalXform();

    object->Teardown();

    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_TRUE(a->GetWorldXform().is_equal_approx(worldA));
    EXPECT_TRUE(b->GetWorldXform().is_equal_approx(worldB));
    EXPECT_EQ(object->GetFrameData().m_FirstChild, nullptr);
    EXPECT_EQ(object->GetParent(), nullptr);
    EXPECT_EQ(grand->GetFrameData().m_FirstChild, nullptr);
    EXPECT_TRUE(object->GetWorldXform().is_equal_approx(localObject))
        << "detached without keeping its place: its local matrix becomes its world matrix";
}

TEST_F(ControlObjects, TeardownStepsAreLoggedOnlyWhenAsked)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS |
                                     testsupport::FLogCapture::STRIP_CR,
                                 "CLOG");
    CControlObject* quiet = Make();
    quiet->Teardown();
    EXPECT_FALSE(log.Contains("[~CControlObject]"));

    CControlObject* loud = Make();
    loud->SetFlags(CControlObject::LOG_TEARDOWN);
    EXPECT_EQ(loud->GetCOFlags(), 0x40002068u) << "the engine-object flag is not a control flag";
    loud->Teardown();
    const char* steps[] = {"Start",
                           "Delete object in level",
                           "Release physics",
                           "Unregister in interaction map",
                           "Remove all sounds",
                           "Remove all new fxes",
                           "Delete hierarchy",
                           "Remove control object from level\n",
                           "End"};
    size_t at = 0;
    for (const char* step : steps) {
        const size_t found = log.Text().find(std::string("[~CControlObject] ") + step, at);
        ASSERT_NE(found, std::string::npos) << step;
        at = found;
    }
    EXPECT_FALSE(log.Contains("level grid")) << "the grid step runs only for an object in a level";
}

TEST_F(ControlObjects, TeardownClearsTheEffectTraceFlag)
{
    CControlObject* object = Make();
    object->SetFlags(object->GetCOFlags() | COFlags::FXTRACE_LINKED);
    object->Teardown();
    EXPECT_EQ(object->GetCOFlags() & COFlags::FXTRACE_LINKED, 0u);
}

TEST_F(ControlObjects, CopyFromTakesPlacementFlagsAndCollisionGroup)
{
    CControlObject* source = Make();
    CControlObject* target = Make();
    CControlObject* targetChild = Make();
    target->AttachChild(targetChild, false);
    source->SetWorldXform(RotationY(1.0f, 4, 5, 6));
    source->SetFlags(COFlags::HORIZON | COFlags::OCCLUDER);
    source->SetCollisionFlags(0x0003A002u);
    source->SetLodSetFlag(true);
    target->SetCollisionFlags(0x00055010u);

    ASSERT_TRUE(target->CopyFrom(source));
    EXPECT_TRUE(target->GetWorldXform().is_equal_approx(source->GetWorldXform()));
    EXPECT_EQ(target->GetCOFlags(), static_cast<uint32_t>(COFlags::HORIZON | COFlags::OCCLUDER));
    // Bits 12-19 come from the source; the rest are ORed; the type is the source's.
    EXPECT_EQ(target->GetCollisionFlags(), 0x0003A012u);
    EXPECT_TRUE(target->GetLodSetFlag());
    EXPECT_FALSE(targetChild->GetLodSetFlag()) << "only the object's own LOD-set bit is copied";

    CGSObject plain;
    EXPECT_FALSE(target->CopyFrom(&plain));
    EXPECT_FALSE(target->CopyFrom(nullptr));
}

TEST_F(ControlObjects, MemoryUsageOfAPlainObject)
{
    CControlObject* object = Make();
    uint32_t size = 0;
    uint32_t dynamic = 7;
    object->CalcMemoryUsage(size, dynamic);
    EXPECT_EQ(size, sizeof(CControlObject));
    EXPECT_EQ(dynamic, 7u) << "no dynamic parts add nothing to the base's figure";
}

} // namespace
} // namespace ctrlobjtest
