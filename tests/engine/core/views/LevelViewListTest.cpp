#include "enginecore/kernel/ThreadContextManager.h"
#include "enginecore/kernel/ThreadGroupManager.h"
#include "enginecore/views/LevelViewList.h"

#include "vfsys/threads/ThreadGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CTestCamera : public IBaseCamera {
public:
    void OnActivate() override { ++m_Activations; }
    void OnDeactivate() override { ++m_Deactivations; }
    void OnAttachedToView(CLevelView* view) override { m_AttachedTo = view; }
    void SetAttachedView(CLevelView* view) override { m_BackPointer = view; }
    const CCamera& GetCamera() const override { return m_Camera; }
    void UpdateCamera() override { ++m_Updates; }
    vec3 GetListenerOffset() const override { return m_ListenerOffset; }
    float GetEffectiveZoom() const override { return m_Zoom; }
    bool IsFixedZoom() const override { return true; }
    bool IsShakeable() const override { return m_Shake != vec3(); }
    vec3 GetShakeOffset() const override { return m_Shake; }

    void Place(const vec3& p)
    {
        mtx34 m;
        m.set_translation(p);
        m_Camera.SetMatrix(m, false);
    }

    CCamera m_Camera;
    CLevelView* m_AttachedTo = nullptr;
    CLevelView* m_BackPointer = nullptr;
    int m_Activations = 0;
    int m_Deactivations = 0;
    int m_Updates = 0;
    float m_Zoom = 2.0f;
    vec3 m_Shake;
    vec3 m_ListenerOffset;
};

struct SListenerCall {
    vec3 position, forward, up, velocity;
    IBaseCamera* camera;
};

class CTestHost : public IViewListHost, public IViewAudioListener {
public:
    bool GetScreenSize(int32_t& w, int32_t& h) const override
    {
        w = 1920;
        h = 1080;
        return true;
    }
    bool IsEditorMode() const override { return m_Editor; }
    float GetFrameTimeDelta() const override { return m_Dt; }
    float GetListenerValue() const override { return 0.5f; }
    IViewAudioListener* GetAudio() override { return m_HasAudio ? this : nullptr; }
    void SetListener(const vec3& p, const vec3& f, const vec3& u, const vec3& v, float, IBaseCamera* c) override
    {
        m_Calls.push_back({p, f, u, v, c});
    }
    void UpdateListener() override { ++m_Updates; }

    bool m_Editor = false;
    bool m_HasAudio = true;
    float m_Dt = 0.5f;
    int m_Updates = 0;
    std::vector<SListenerCall> m_Calls;
};

// A thread-context manager for the test, so the thread can switch to the
// render context.
struct SContextScope {
    CThreadGroupManager groups;
    CThreadContextManager* contexts = nullptr;
    SContextScope()
    {
        g_ThreadGroupManager = &groups;
        contexts = new CThreadContextManager(&groups);
        g_ThreadContextManager = contexts;
        EnterThreadGroup(&groups);
    }
    ~SContextScope()
    {
        CThreadContextManager::SetContextIndex(CThreadContextManager::CONTEXT_NEUTRAL);
        LeaveThreadGroup();
        g_ThreadContextManager = nullptr;
        delete contexts;
        g_ThreadGroupManager = nullptr;
    }
};

std::vector<std::string> names_in_order(const CLevelViewList& list)
{
    std::vector<std::string> out;
    for (CLevelView* v = list.GetFirstView(false); v; v = list.GetNextView(v, false))
        out.push_back(v->GetName());
    return out;
}

TEST(LevelViewList, IdsAreHandedOutInOrderAndAReturnedIdComesFirst)
{
    CLevelViewList list;
    CLevelView* a = list.AddView("a", nullptr, 0, 0, 10, 10);
    CLevelView* b = list.AddView("b", nullptr, 0, 0, 10, 10);
    EXPECT_EQ(a->GetID(), 1u);
    EXPECT_EQ(b->GetID(), 2u);
    list.RemoveView(a, true);
    CLevelView* c = list.AddView("c", nullptr, 0, 0, 10, 10);
    EXPECT_EQ(c->GetID(), 1u);
    CLevelView* d = list.AddView("d", nullptr, 0, 0, 10, 10);
    EXPECT_EQ(d->GetID(), 4u);
    EXPECT_EQ(CLevelViewList::GetViewID(nullptr), 0xFFFFFFFFu);
}

TEST(LevelViewList, TheThirtyThirdViewIsRefused)
{
    CLevelViewList list;
    uint32_t ids = 0;
    for (int i = 0; i < 32; ++i) {
        CLevelView* v = list.AddView(("v" + std::to_string(i)).c_str(), nullptr, 0, 0, 1, 1);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(ids & v->GetID(), 0u);
        ids |= v->GetID();
    }
    EXPECT_EQ(ids, 0xFFFFFFFFu);
    EXPECT_EQ(list.AddView("x", nullptr, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(list.GetFreeIdCount(), 0u);
}

TEST(LevelViewList, MovingChangesTheDrawingOrder)
{
    CLevelViewList list;
    CLevelView* a = list.AddView("a", nullptr, 0, 0, 1, 1);
    list.AddView("b", nullptr, 0, 0, 1, 1);
    CLevelView* c = list.AddView("c", nullptr, 0, 0, 1, 1);
    list.MoveViewToTop(a);
    EXPECT_EQ(names_in_order(list), (std::vector<std::string>{"b", "c", "a"}));
    list.MoveViewToBottom(c);
    EXPECT_EQ(names_in_order(list), (std::vector<std::string>{"c", "b", "a"}));
    list.MoveViewToTop(nullptr);
    EXPECT_EQ(names_in_order(list).size(), 3u);
}

TEST(LevelViewList, FindIgnoresLetterCaseAndLongNamesAreCut)
{
    CLevelViewList list;
    CLevelView* main = list.AddView("MainView", nullptr, 0, 0, 1, 1);
    EXPECT_EQ(list.FindView("mainVIEW"), main);
    EXPECT_EQ(list.FindView("other"), nullptr);
    const std::string longName(300, 'n');
    CLevelView* v = list.AddView(longName.c_str(), nullptr, 0, 0, 1, 1);
    EXPECT_EQ(std::string(v->GetName()).size(), 127u);
}

TEST(LevelViewList, FractionsBecomePixelsOfTheScreen)
{
    CTestHost host;
    CLevelViewList list(&host);
    CTestCamera camera;
    CLevelView* v = list.AddView("half", &camera, 0.5f, 0.5f, 0.5f, 0.5f, true);
    ASSERT_NE(v, nullptr);
    const SViewFrameData& d = v->GetFrameData();
    EXPECT_EQ(d.m_OriginX, 960);
    EXPECT_EQ(d.m_OriginY, 540);
    EXPECT_EQ(d.m_SizeX, 960);
    EXPECT_EQ(d.m_SizeY, 540);
    EXPECT_TRUE(v->IsActive());
    EXPECT_TRUE(v->GetForceNoRastOcclusion());
    EXPECT_EQ(d.m_RenderSwitches, 63u);
    EXPECT_EQ(camera.m_AttachedTo, v);
    EXPECT_EQ(camera.m_BackPointer, v);
    EXPECT_EQ(camera.m_Activations, 1);
    list.SetViewSize(v, 0.25f, 1.0f);
    EXPECT_EQ(v->GetFrameData().m_SizeX, 480);
    EXPECT_EQ(v->GetFrameData().m_SizeY, 1080);
    list.RemoveView(v, true);
    EXPECT_EQ(camera.m_BackPointer, nullptr);

    CLevelViewList noHost;
    CLevelView* w = noHost.AddView("w", nullptr, 0.5f, 0.5f, 0.5f, 0.5f, false);
    EXPECT_EQ(w->GetFrameData().m_SizeX, 0);
}

TEST(LevelViewList, ActivationDrivesTheCameraAndTheListenerCount)
{
    CTestHost host;
    CLevelViewList list(&host);
    CTestCamera camera;
    CLevelView* v = list.AddView("v", &camera, 0, 0, 1, 1);
    list.ListenerOnViewActive(v, true);
    EXPECT_EQ(list.GetListenerCount(), 0);
    list.ActivateView(v);
    list.ActivateView(v);
    EXPECT_EQ(camera.m_Activations, 1);
    EXPECT_EQ(list.GetListenerCount(), 1);
    list.DeactivateAllViews();
    EXPECT_EQ(camera.m_Deactivations, 1);
    EXPECT_EQ(list.GetListenerCount(), 0);
    ASSERT_EQ(host.m_Calls.size(), 1u); // the listener was reset
    EXPECT_EQ(host.m_Calls[0].camera, nullptr);
    list.ReactivateViews();
    EXPECT_TRUE(v->IsActive());
    EXPECT_EQ(camera.m_Activations, 2);
}

TEST(LevelViewList, ARemovedViewLivesUntilTheNextRenderList)
{
    SContextScope contexts;
    CLevelViewList list;
    CTestCamera camera;
    camera.m_Shake = vec3(1.0f, 0.0f, 0.0f);
    CLevelView* a = list.AddView("a", &camera, 0, 0, 1, 1);
    list.AddView("b", nullptr, 0, 0, 1, 1);
    list.PrepareViewsForRender();
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(camera.m_Updates, 1);
    EXPECT_FLOAT_EQ(a->GetRenderCamera().m_Zoom2, 4.0f);
    EXPECT_FLOAT_EQ(a->GetRenderCamera().m_InvZoom, 0.5f);
    EXPECT_TRUE(a->GetRenderCamera().m_ShakeApplied);
    EXPECT_FLOAT_EQ(a->GetRenderCamera().m_Camera.m_InvCameraMatrix.get_translation().x, 1.0f);

    list.RemoveView(a, true);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(names_in_order(list), (std::vector<std::string>{"b"}));
    CThreadContextManager::SetContextIndex(CThreadContextManager::CONTEXT_RENDER);
    EXPECT_EQ(std::string(list.GetFirstView(false)->GetName()), "a");
    EXPECT_EQ(names_in_order(list), (std::vector<std::string>{"a", "b"}));
    CThreadContextManager::SetContextIndex(CThreadContextManager::CONTEXT_NEUTRAL);
    list.ReleaseRenderList();
    list.PrepareViewsForRender();
    CThreadContextManager::SetContextIndex(CThreadContextManager::CONTEXT_RENDER);
    EXPECT_EQ(names_in_order(list), (std::vector<std::string>{"b"}));
    CThreadContextManager::SetContextIndex(CThreadContextManager::CONTEXT_NEUTRAL);
}

TEST(LevelViewList, TheAudioListenerFollowsTheCamera)
{
    CTestHost host;
    CLevelViewList list(&host);
    CTestCamera camera;
    camera.Place(vec3(0, 0, 0));
    CLevelView* v = list.AddView("v", &camera, 0, 0, 1, 1);
    list.ActivateView(v);
    list.UpdateAudioListener(v);
    EXPECT_TRUE(host.m_Calls.empty()); // not the listener yet
    list.ListenerOnViewActive(v, true);
    camera.Place(vec3(2, 0, 0));
    camera.m_ListenerOffset = vec3(0, 1, 0);
    CLevelViewList::RequestListenerReset();
    list.UpdateAudioListener(v);
    ASSERT_EQ(host.m_Calls.size(), 2u);
    EXPECT_EQ(host.m_Calls[0].position, vec3(2, 1, 0));
    EXPECT_EQ(host.m_Calls[0].velocity, vec3(4, 2, 0)); // moved (2, 1, 0) in half a second
    EXPECT_EQ(host.m_Calls[0].camera, &camera);
    EXPECT_EQ(host.m_Calls[1].camera, nullptr);
    EXPECT_EQ(host.m_Updates, 1);
    EXPECT_EQ(v->GetFrameData().m_ListenerPosition, vec3(2, 1, 0));

    host.m_Editor = true;
    list.UpdateAudioListener(v);
    EXPECT_EQ(host.m_Calls.back().velocity, vec3());
}

} // namespace
