// The level's view list: ids, order, activation, listener role and the
// render list copied at the frame's synchronisation point.
#include "enginecore/views/LevelViewList.h"

#include "enginecore/kernel/ThreadContextManager.h"
#include "vfsys/Log.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <strings.h>

std::atomic<bool> CLevelViewList::s_ListenerResetPending{false};

namespace {

// Rounded down, with NaN and values beyond int range pinned so the
// conversion stays defined.
int32_t floor_to_int(double v)
{
    if (!(v == v))
        return 0;
    v = std::floor(v);
    if (v <= -2147483648.0)
        return INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

bool in_render_context() { return CThreadContextManager::GetContextIndex() == CThreadContextManager::CONTEXT_RENDER; }

} // namespace

CLevelViewList::CLevelViewList(IViewListHost* host) : m_Host(host), m_IdPool(EMem::LEVEL_VIEWS)
{
    for (uint32_t i = 0; i < MAX_VIEWS; ++i)
        m_IdPool.push_back(1u << i);
}

CLevelViewList::~CLevelViewList()
{
    ReleaseRenderList();
    RemoveAllViews();
}

CLevelView* CLevelViewList::AddView(const char* name, IBaseCamera* camera, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (m_IdPool.empty()) {
        _CLogLabel("CLOG", __FILE__, __LINE__, "Max viewport count exceeded!\n");
        return nullptr;
    }
    CLevelView* view = new CLevelView();
    SViewFrameData& data = view->EditFrameData();
    if (name) {
        std::strncpy(view->m_Name, name, CLevelView::NAME_LENGTH - 1);
        view->m_Name[CLevelView::NAME_LENGTH - 1] = 0;
    }
    view->m_AttachedCamera = camera;
    if (camera)
        camera->SetAttachedView(view);
    data.m_OriginX = x;
    data.m_OriginY = y;
    data.m_SizeX = w;
    data.m_SizeY = h;
    view->m_ID = m_IdPool.front();
    m_IdPool.pop_front();
    LinkAtEnd(view);
    RecountListeners();
    if (camera)
        camera->OnAttachedToView(view);
    return view;
}

CLevelView* CLevelViewList::AddView(const char* name, IBaseCamera* camera, float x, float y, float w, float h,
                                    bool forceNoRastOcclusion)
{
    int32_t px = 0, py = 0, pw = 0, ph = 0;
    FractionsToPixels(x, y, px, py);
    FractionsToPixels(w, h, pw, ph);
    CLevelView* view = AddView(name, camera, px, py, pw, ph);
    if (view) {
        view->SetForceNoRastOcclusion(forceNoRastOcclusion);
        ActivateView(view);
    }
    return view;
}

bool CLevelViewList::FractionsToPixels(float x, float y, int32_t& px, int32_t& py) const
{
    int32_t width = 0, height = 0;
    if (!m_Host || !m_Host->GetScreenSize(width, height)) {
        px = py = 0;
        return false;
    }
    px = floor_to_int(static_cast<double>(static_cast<float>(width) * x));
    py = floor_to_int(static_cast<double>(static_cast<float>(height) * y));
    return true;
}

void CLevelViewList::Unlink(CLevelView* view)
{
    if (view->m_Prev)
        view->m_Prev->m_Next = view->m_Next;
    else if (m_Head == view)
        m_Head = view->m_Next;
    if (view->m_Next)
        view->m_Next->m_Prev = view->m_Prev;
    view->m_Next = view->m_Prev = nullptr;
}

void CLevelViewList::LinkAtEnd(CLevelView* view)
{
    view->m_Next = nullptr;
    view->m_Prev = nullptr;
    if (!m_Head) {
        m_Head = view;
        return;
    }
    CLevelView* last = m_Head;
    while (last->m_Next)
        last = last->m_Next;
    last->m_Next = view;
    view->m_Prev = last;
}

void CLevelViewList::LinkAtFront(CLevelView* view)
{
    view->m_Prev = nullptr;
    view->m_Next = m_Head;
    if (m_Head)
        m_Head->m_Prev = view;
    m_Head = view;
}

void CLevelViewList::RemoveView(CLevelView* view, bool release)
{
    if (!view)
        return;
    Unlink(view);
    if (release) {
        m_IdPool.push_front(view->m_ID);
        if (view->m_AttachedCamera)
            view->m_AttachedCamera->SetAttachedView(nullptr);
        view->Release();
    }
    RecountListeners();
}

void CLevelViewList::RemoveAllViews()
{
    while (m_Head)
        RemoveView(m_Head, true);
}

void CLevelViewList::ActivateView(CLevelView* view)
{
    if (!view || view->GetFrameData().m_Active)
        return;
    SViewFrameData& data = view->EditFrameData();
    if (IBaseCamera* camera = view->m_AttachedCamera) {
        camera->OnActivate();
        data.m_ListenerPosition = camera->GetCamera().m_InvCameraMatrix.get_translation();
    }
    data.m_Active = 1;
    RecountListeners();
}

void CLevelViewList::DeactivateView(CLevelView* view)
{
    if (!view || !view->GetFrameData().m_Active)
        return;
    view->ResetOcclusion();
    SViewFrameData& data = view->EditFrameData();
    if (view->m_AttachedCamera)
        view->m_AttachedCamera->OnDeactivate();
    data.m_Active = 0;
    IViewAudioListener* audio = m_Host ? m_Host->GetAudio() : nullptr;
    if (audio && data.m_AudioListener)
        audio->SetListener(vec3(), vec3(), vec3(), vec3(), m_Host->GetListenerValue(), nullptr);
    RecountListeners();
}

void CLevelViewList::DeactivateAllViews()
{
    for (CLevelView* view = m_Head; view; view = view->m_Next) {
        SViewFrameData& data = view->EditFrameData();
        data.m_WasActive = data.m_Active;
        DeactivateView(view);
    }
}

void CLevelViewList::ReactivateViews()
{
    for (CLevelView* view = m_Head; view; view = view->m_Next)
        if (view->GetFrameData().m_WasActive)
            ActivateView(view);
}

void CLevelViewList::MoveViewToTop(CLevelView* view)
{
    if (!view)
        return;
    Unlink(view);
    LinkAtEnd(view);
}

void CLevelViewList::MoveViewToBottom(CLevelView* view)
{
    if (!view)
        return;
    Unlink(view);
    LinkAtFront(view);
}

void CLevelViewList::SetViewOrigin(CLevelView* view, float x, float y)
{
    if (!view)
        return;
    int32_t px = 0, py = 0;
    FractionsToPixels(x, y, px, py);
    SetViewOrigin(view, px, py);
}

void CLevelViewList::SetViewSize(CLevelView* view, float x, float y)
{
    if (!view)
        return;
    int32_t px = 0, py = 0;
    FractionsToPixels(x, y, px, py);
    SetViewSize(view, px, py);
}

void CLevelViewList::SetViewOrigin(CLevelView* view, int32_t x, int32_t y)
{
    if (!view)
        return;
    SViewFrameData& data = view->EditFrameData();
    data.m_OriginX = x;
    data.m_OriginY = y;
    RecountListeners();
}

void CLevelViewList::SetViewSize(CLevelView* view, int32_t x, int32_t y)
{
    if (!view)
        return;
    SViewFrameData& data = view->EditFrameData();
    data.m_SizeX = x;
    data.m_SizeY = y;
    RecountListeners();
}

void CLevelViewList::ListenerOnViewActive(CLevelView* view, bool listener)
{
    if (!view)
        return;
    SViewFrameData& data = view->EditFrameData();
    const uint8_t flag = listener ? 1 : 0;
    if (data.m_AudioListener != flag && view->m_AttachedCamera)
        data.m_ListenerPosition = view->m_AttachedCamera->GetCamera().m_InvCameraMatrix.get_translation();
    data.m_AudioListener = flag;
    RecountListeners();
}

void CLevelViewList::SetViewRenderSwitch(CLevelView* view, uint32_t bit, bool on)
{
    if (!view)
        return;
    SViewFrameData& data = view->EditFrameData();
    data.m_RenderSwitches = on ? (data.m_RenderSwitches | bit) : (data.m_RenderSwitches & ~bit);
}

void CLevelViewList::RecountListeners()
{
    int32_t count = 0;
    for (CLevelView* view = m_Head; view; view = view->m_Next) {
        const SViewFrameData& data = view->GetFrameData();
        if (data.m_Active && data.m_AudioListener)
            ++count;
    }
    m_ListenerCount = count;
}

CLevelView* CLevelViewList::GetFirstView(bool onlyActive) const
{
    CLevelView* view = in_render_context() ? m_RenderHead : m_Head;
    if (onlyActive && view && !view->IsActive())
        return GetNextView(view, true);
    return view;
}

CLevelView* CLevelViewList::GetNextView(const CLevelView* view, bool onlyActive) const
{
    if (!view)
        return nullptr;
    const bool render = in_render_context();
    CLevelView* next = render ? view->m_RenderNext : view->m_Next;
    while (next && onlyActive && !next->IsActive())
        next = render ? next->m_RenderNext : next->m_Next;
    return next;
}

CLevelView* CLevelViewList::FindView(const char* name) const
{
    if (!name)
        return nullptr;
    for (CLevelView* view = GetFirstView(false); view; view = GetNextView(view, false))
        if (strcasecmp(view->m_Name, name) == 0)
            return view;
    return nullptr;
}

void CLevelViewList::ReleaseRenderList()
{
    CLevelView* view = m_RenderHead;
    m_RenderHead = nullptr;
    while (view) {
        CLevelView* next = view->m_RenderNext;
        view->Release();
        view = next;
    }
}

void CLevelViewList::PrepareViewsForRender()
{
    m_RenderHead = m_Head;
    for (CLevelView* view = m_Head; view; view = view->m_Next) {
        view->AddRef();
        SRendererCameraRecord& rc = view->m_RenderCamera;
        if (IBaseCamera* camera = view->m_AttachedCamera) {
            camera->UpdateCamera();
            static_cast<CCamera&>(rc.m_Camera) = camera->GetCamera();
            const float zoom = camera->GetEffectiveZoom();
            rc.m_Zoom = zoom;
            rc.m_Zoom2 = zoom * zoom;
            rc.m_InvZoom = zoom != 0.0f ? 1.0f / zoom : 0.0f;
            rc.m_InvZoom2 = rc.m_InvZoom * rc.m_InvZoom;
            rc.m_FixedZoom = camera->IsFixedZoom();
            if (camera->IsShakeable()) {
                const vec3 local = camera->GetShakeOffset();
                mtx34 world = rc.m_Camera.m_InvCameraMatrix;
                world.set_translation(world.get_translation() + world.transform_vector(local));
                rc.m_Camera.SetMatrix(world, false);
                rc.m_ShakeApplied = true;
                rc.m_ShakeOffset = local;
            }
            else {
                rc.m_ShakeApplied = false;
            }
        }
        view->m_RenderNext = view->m_Next;
        view->m_RenderPrev = view->m_Prev;
    }
}

void CLevelViewList::UpdateAudioListener(CLevelView* view)
{
    if (!view || !view->m_AttachedCamera || !m_Host)
        return;
    IViewAudioListener* audio = m_Host->GetAudio();
    if (!audio || !view->GetFrameData().m_AudioListener)
        return;
    IBaseCamera* camera = view->m_AttachedCamera;
    const mtx34& m = camera->GetCamera().m_InvCameraMatrix;
    const vec3 position = m.get_translation() + camera->GetListenerOffset();
    const vec3 forward = -m.get_axis(1);
    const vec3 up = -m.get_axis(2);
    vec3 velocity;
    if (!m_Host->IsEditorMode()) {
        velocity = position - view->GetFrameData().m_ListenerPosition;
        const float dt = m_Host->GetFrameTimeDelta();
        if (dt > 1e-5f)
            velocity = velocity / dt;
    }
    const float value = m_Host->GetListenerValue();
    audio->SetListener(position, forward, up, velocity, value, camera);
    view->EditFrameData().m_ListenerPosition = position;
    if (s_ListenerResetPending.exchange(false)) {
        audio->UpdateListener();
        audio->SetListener(position, forward, up, velocity, value, nullptr);
    }
}
