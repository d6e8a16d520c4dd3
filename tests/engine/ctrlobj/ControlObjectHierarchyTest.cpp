#include "ControlObjectTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ctrlobjtest {
namespace {

std::vector<CControlObject*> ChildrenOf(const CControlObject* object)
{
    ksl::vector<CControlObject*> children;
    object->CollectChildren(children);
    return std::vector<CControlObject*>(children.begin(), children.end());
}

TEST_F(ControlObjects, AttachKeepingWorldDerivesANewLocalMatrix)
{
    CControlObject* parent = Make();
    CControlObject* child = Make();
    parent->SetWorldXform(RotationY(0.7f, 10, 0, 0));
    child->SetWorldXform(Translation(1, 2, 3));
    ASSERT_TRUE(parent->AttachChild(child, true));
    EXPECT_TRUE(child->GetWorldXform().is_equal_approx(Translation(1, 2, 3)));
    mtx34 expectedLocal;
    mtx34::multiply(expectedLocal, parent->GetInvWorldXform(), Translation(1, 2, 3));
    EXPECT_TRUE(child->GetLocalXform().is_equal_approx(expectedLocal));
    EXPECT_EQ(child->GetParent(), parent);
}

TEST_F(ControlObjects, AttachWithoutKeepingWorldKeepsTheLocalMatrix)
{
    CRecordingGame game;
    CControlObject child(&game);
    CControlObject* parent = Make();
    parent->SetWorldXform(Translation(10, 0, 0));
    child.SetWorldXform(Translation(1, 2, 3));
    game.m_Moves.clear();
    ASSERT_TRUE(parent->AttachChild(&child, false));
    EXPECT_TRUE(child.GetLocalXform().is_equal_approx(Translation(1, 2, 3)));
    EXPECT_TRUE(child.GetWorldXform().is_equal_approx(Translation(11, 2, 3)));
    EXPECT_EQ(game.m_Moves, std::vector<uint32_t>{1u}) << "the child is told it moved";
    child.DetachFromParent(true);
}

TEST_F(ControlObjects, MovingARootMovesTheWholeChain)
{
    CControlObject* objects[4] = {Make(), Make(), Make(), Make()};
    for (int i = 1; i < 4; ++i) {
        objects[i - 1]->AttachChild(objects[i], false);
        objects[i]->SetLocalXform(Translation(1, 0, 0));
    }
    objects[0]->SetWorldXform(RotationY(90.0f, 0, 0, 5));
    const vec3 tip = objects[3]->GetWorldPosition();
    EXPECT_NEAR(tip.x, 0.0f, 1e-4f);
    EXPECT_NEAR(tip.z, 5.0f - 3.0f, 1e-4f);
}

TEST_F(ControlObjects, AttachingAnAncestorIsRefused)
{
    CControlObject* root = Make();
    CControlObject* middle = Make();
    CControlObject* leaf = Make();
    root->AttachChild(middle, false);
    middle->AttachChild(leaf, false);
    EXPECT_FALSE(leaf->AttachChild(root, false));
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(leaf->GetParent(), middle);
    EXPECT_EQ(leaf->GetFrameData().m_FirstChild, nullptr);
    // The child leaves its parent before the test: an object attached to
    // itself ends as a detached root, never in a cycle.
    EXPECT_FALSE(leaf->AttachChild(leaf, false));
    EXPECT_EQ(leaf->GetParent(), nullptr);
    EXPECT_EQ(leaf->GetFrameData().m_FirstChild, nullptr);
    EXPECT_EQ(ChildrenOf(middle), std::vector<CControlObject*>{});
}

TEST_F(ControlObjects, ChildOrderAndMiddleChildDetach)
{
    CRecordingGame game;
    CControlObject c2(&game);
    CControlObject* parent = Make();
    CControlObject* c1 = Make();
    CControlObject* c3 = Make();
    // Attaching puts a child first: attach in reverse for c1, c2, c3.
    parent->AttachChild(c3, false);
    parent->AttachChild(&c2, false);
    parent->AttachChild(c1, false);
    EXPECT_EQ(ChildrenOf(parent), (std::vector<CControlObject*>{c1, &c2, c3}));

    parent->DetachChild(&c2, false);
    EXPECT_EQ(ChildrenOf(parent), (std::vector<CControlObject*>{c1, c3}));
    EXPECT_EQ(c1->GetFrameData().m_NextSibling, c3);
    EXPECT_EQ(c3->GetFrameData().m_PrevSibling, c1);
    EXPECT_EQ(c2.GetFrameData().m_PrevSibling, nullptr);
    EXPECT_EQ(c2.GetFrameData().m_NextSibling, nullptr);
    EXPECT_EQ(game.m_Detached, 1);

    parent->DetachChild(c1, false);
    EXPECT_EQ(ChildrenOf(parent), (std::vector<CControlObject*>{c3}));
    EXPECT_EQ(c3->GetFrameData().m_PrevSibling, nullptr);
}

TEST_F(ControlObjects, SubtreeFlagSettersHonourTheOnlyIfSwitch)
{
    CControlObject* root = Make();
    CControlObject* child = Make();
    root->AttachChild(child, false);
    root->SetFlags(COFlags::OCCLUDER);
    child->SetFlags(COFlags::NO_FLAGS);

    root->SetFlagsInSubtree(COFlags::OCCLUDER, true);
    EXPECT_EQ(child->GetCOFlags(), 0u) << "the root already has the bit: nothing happens";
    root->SetFlagsInSubtree(COFlags::OCCLUDER, false);
    EXPECT_EQ(child->GetCOFlags(), static_cast<uint32_t>(COFlags::OCCLUDER));

    root->ClearFlagsInSubtree(COFlags::OCCLUDER, false);
    root->ClearFlagsInSubtree(COFlags::HORIZON, true);
    EXPECT_EQ(child->GetCOFlags(), 0u);
    child->SetFlags(COFlags::HORIZON);
    root->ClearFlagsInSubtree(COFlags::HORIZON, true);
    EXPECT_EQ(child->GetCOFlags(), static_cast<uint32_t>(COFlags::HORIZON))
        << "the root lacks the bit: the subtree is left alone";
    root->SetFlagsInSubtree(0, false);
    EXPECT_EQ(root->GetCOFlags(), 0u);
}

TEST_F(ControlObjects, DeepChainsAreWalkedWithoutRecursion)
{
    constexpr int DEPTH = 100000;
    std::vector<std::unique_ptr<CControlObject>> chain;
    chain.reserve(DEPTH);
    for (int i = 0; i < DEPTH; ++i) {
        chain.push_back(std::make_unique<CControlObject>());
        if (i > 0)
            chain[i - 1]->AttachChild(chain[i].get(), false);
    }
    chain[0]->SetFlagsInSubtree(COFlags::HORIZON, false);
    chain[0]->SetLodSetFlag(true);
    chain[0]->SetWorldXform(Translation(1, 0, 0));
    EXPECT_NE(chain.back()->GetCOFlags() & COFlags::HORIZON, 0u);
    EXPECT_TRUE(chain.back()->GetLodSetFlag());
    EXPECT_FLOAT_EQ(chain.back()->GetWorldPosition().x, 1.0f);
    chain.clear();
}

TEST_F(ControlObjects, GridRenderableFollowsLodParents)
{
    CLodLike lod;
    CControlObject* child = Make();
    CControlObject* grandChild = Make();
    child->AttachChild(grandChild, false);
    lod.AttachChild(child, false);
    EXPECT_EQ(child->GetCOFlags() & COFlags::GRID_RENDERABLE, 0u);
    EXPECT_EQ(grandChild->GetCOFlags() & COFlags::GRID_RENDERABLE, 0u);
    child->DetachFromParent(false);
    EXPECT_NE(child->GetCOFlags() & COFlags::GRID_RENDERABLE, 0u);
    EXPECT_NE(grandChild->GetCOFlags() & COFlags::GRID_RENDERABLE, 0u);

    // A child without the flag is left alone, and so are its children.
    child->SetFlags(COFlags::NO_FLAGS);
    grandChild->SetFlags(COFlags::GRID_RENDERABLE);
    lod.AttachChild(child, false);
    EXPECT_NE(grandChild->GetCOFlags() & COFlags::GRID_RENDERABLE, 0u);
    child->DetachFromParent(false);
}

TEST_F(ControlObjects, ChildOfAPlainParentWithoutTheFlagTakesItsLodSet)
{
    CControlObject* parent = Make();
    CControlObject* child = Make();
    CControlObject* grandChild = Make();
    child->AttachChild(grandChild, false);
    parent->SetFlags(COFlags::NO_FLAGS);
    parent->SetLodSetFlag(true);
    parent->AttachChild(child, false);
    EXPECT_EQ(child->GetCOFlags() & COFlags::GRID_RENDERABLE, 0u);
    EXPECT_TRUE(child->GetLodSetFlag());
    EXPECT_TRUE(grandChild->GetLodSetFlag());
}

TEST_F(ControlObjects, LodObjectKeepsTheLodSetFlagToItself)
{
    CControlObject* root = Make();
    CLodLike lod;
    CControlObject* below = Make();
    root->AttachChild(&lod, false);
    lod.AttachChild(below, false);
    root->SetLodSetFlag(true);
    EXPECT_TRUE(lod.GetLodSetFlag());
    EXPECT_FALSE(below->GetLodSetFlag());
    below->DetachFromParent(false);
    lod.DetachFromParent(false);
}

TEST_F(ControlObjects, DirectionSetters)
{
    CControlObject* object = Make();
    object->SetWorldPosition(vec3(1, 2, 3));
    const mtx34 before = object->GetWorldXform();
    object->SetWorldDir(vec3(0.009f, 0, 0));
    EXPECT_EQ(object->GetWorldXform(), before) << "a direction shorter than 0.01 is ignored";

    object->SetWorldDir(vec3(2, 0, 0));
    const mtx34& m = object->GetWorldXform();
    EXPECT_NEAR(m.get_axis(2).x, 1.0f, 1e-6f);
    EXPECT_NEAR(m.get_axis(1).y, 1.0f, 1e-6f) << "up stays the world's up";
    EXPECT_TRUE(m.is_right_handed());
    EXPECT_FLOAT_EQ(object->GetWorldPosition().z, 3.0f);

    object->SetWorldPositionAndDir(vec3(0, 0, 0), vec3(0, -1, 0));
    const mtx34& down = object->GetWorldXform();
    EXPECT_NEAR(down.get_axis(2).y, -1.0f, 1e-6f);
    EXPECT_TRUE(down.is_orthogonal()) << "a direction along up still gives a valid frame";
    EXPECT_TRUE(std::isfinite(down.get_axis(0).x));
}

TEST_F(ControlObjects, MatrixChangeReachesDescendantsAndInvalidatesTheirBoxes)
{
    CRecordingGame game;
    CControlObject leaf(&game);
    CControlObject* root = Make();
    CControlObject* middle = Make();
    root->AttachChild(middle, false);
    middle->AttachChild(&leaf, false);
    game.m_Moves.clear();
    root->SetWorldPosition(vec3(5, 0, 0));
    EXPECT_EQ(game.m_Moves, std::vector<uint32_t>{1u});
    EXPECT_EQ(leaf.GetSimulationFrameData().m_RenderWord & FCORender::WORLD_EXTENTS_VALID, 0u);
    root->NotifyMatrixChanged(0x100, 3);
    EXPECT_EQ(game.m_Moves.size(), 1u) << "a kind without low bits is no change";
    leaf.DetachFromParent(false);
}

} // namespace
} // namespace ctrlobjtest

namespace ctrlobjtest {
namespace {

/// Restores the box shared by objects without an editor mesh.
class SharedBoxGuard {
public:
    explicit SharedBoxGuard(CControlObject* any) : m_Any(any), m_Saved(any->GetExtentsLocal()) {}
    ~SharedBoxGuard() { m_Any->SetExtentsLocal(m_Saved); }

private:
    CControlObject* m_Any;
    extents m_Saved;
};

TEST_F(ControlObjects, WorldBoxIsCachedUntilTheObjectMoves)
{
    CControlObject* object = Make();
    SharedBoxGuard guard(object);
    object->SetExtentsLocal(extents(vec3(-1, -1, -1), vec3(1, 1, 1)));
    object->SetWorldXform(RotationY(45.0f, 5, 0, 0));
    const extents first = object->GetExtentsInWorld();
    EXPECT_NEAR(first.minimum.x, 5 - std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(first.maximum.y, 1.0f, 1e-5f);
    EXPECT_NE(object->GetSimulationFrameData().m_RenderWord & FCORender::WORLD_EXTENTS_VALID, 0u);

    object->SetExtentsLocal(extents(vec3(-2, -2, -2), vec3(2, 2, 2)));
    EXPECT_NEAR(object->GetExtentsInWorld().maximum.y, 1.0f, 1e-5f) << "the cached box stands";
    object->RecalcExtents();
    EXPECT_NEAR(object->GetExtentsInWorld().maximum.y, 2.0f, 1e-5f);

    object->SetWorldPosition(vec3(20, 0, 0));
    EXPECT_EQ(object->GetSimulationFrameData().m_RenderWord & FCORender::WORLD_EXTENTS_VALID, 0u);
    EXPECT_NEAR(object->GetExtentsInWorld().minimum.x, 20 - 2 * std::sqrt(2.0f), 1e-4f);
}

TEST_F(ControlObjects, ImportanceInAndOutOfTheFrustum)
{
    // A 200-unit cube around the origin, normals pointing inwards.
    const plane planes[6] = {plane(1, 0, 0, 100),  plane(-1, 0, 0, 100), plane(0, 1, 0, 100),
                             plane(0, -1, 0, 100), plane(0, 0, 1, 100),  plane(0, 0, -1, 100)};
    struct SCase {
        const char* what;
        float x;
        bool outsideUnimportant;
        float unimportance;
        bool inFrustum;
    };
    const SCase cases[] = {
        {"near, inside", 10, true, 0.0f, true},
        {"far, inside", 50, true, 1.0f - 1.0f / 1.225f, true},
        {"outside, counted unimportant", 500, true, 1.0f, false},
        {"outside, by distance", 500, false, 1.0f - 1.0f / 4.6f, false},
    };
    for (const SCase& c : cases) {
        CControlObject* object = Make();
        object->SetWorldPosition(vec3(c.x, 0, 0));
        object->BeginImportancePass();
        EXPECT_FLOAT_EQ(object->GetUnimportance(), 1.0f);
        object->ImportanceStep(vec3(0, 0, 0), 1.0f, planes, 1.0f, -1.0f, c.outsideUnimportant);
        EXPECT_NEAR(object->GetUnimportance(), c.unimportance, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(object->GetCameraDistance(), c.x) << c.what;
        EXPECT_EQ((object->GetStateBits() & CControlObject::STATE_IN_FRUSTUM) != 0, c.inFrustum) << c.what;
        // A second, nearer view lowers both values; nothing raises them.
        object->ImportanceStep(vec3(c.x - 1, 0, 0), 1.0f, planes, 1.0f, -1.0f, c.outsideUnimportant);
        EXPECT_FLOAT_EQ(object->GetCameraDistance(), 1.0f) << c.what;
        EXPECT_FLOAT_EQ(object->GetUnimportance(), 0.0f) << c.what;
    }
}

} // namespace
} // namespace ctrlobjtest
