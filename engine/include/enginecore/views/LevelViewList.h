#pragma once
// The views of one level: creation (at most 32, each with one power-of-two id),
// drawing order, activation, audio listener and the render list that the
// frame builds at its synchronisation point.
#include "enginecore/Export.h"
#include "enginecore/math/Vec3.h"
#include "enginecore/views/LevelView.h"

#include "ksl/list.h"

#include <atomic>
#include <cstdint>

/// The audio manager's listener operations the views use.
class ENGINE_API IViewAudioListener {
public:
    virtual ~IViewAudioListener() = default;
    virtual void SetListener(const vec3& position, const vec3& forward, const vec3& up, const vec3& velocity,
                             float listenerValue, IBaseCamera* camera) = 0;
    /// Called once when the process-wide listener reset is pending.
    virtual void UpdateListener() = 0;
};

/// The level services the views rely on. The view list works without them
/// (null host): fractions then map to 0 pixels and no audio is driven.
class ENGINE_API IViewListHost {
public:
    virtual ~IViewListHost() = default;
    /// The game's screen size in pixels; false when unknown.
    virtual bool GetScreenSize(int32_t& width, int32_t& height) const = 0;
    virtual bool IsEditorMode() const = 0;
    /// The level's frame time difference in seconds.
    virtual float GetFrameTimeDelta() const = 0;
    virtual float GetListenerValue() const = 0;
    /// The audio system; null when there is none.
    virtual IViewAudioListener* GetAudio() = 0;
};

class ENGINE_API CLevelViewList {
public:
    static constexpr uint32_t MAX_VIEWS = 32;

    explicit CLevelViewList(IViewListHost* host = nullptr);
    ~CLevelViewList();
    CLevelViewList(const CLevelViewList&) = delete;
    CLevelViewList& operator=(const CLevelViewList&) = delete;

    /// A new view at the end of the list, or null (logged) when 32 exist.
    CLevelView* AddView(const char* name, IBaseCamera* camera, int32_t x, int32_t y, int32_t w, int32_t h);
    /// The same with fractions of the screen; a created view gets the flag
    /// and is activated.
    CLevelView* AddView(const char* name, IBaseCamera* camera, float x, float y, float w, float h,
                        bool forceNoRastOcclusion);
    void RemoveView(CLevelView* view, bool release);
    void RemoveAllViews();
    void ActivateView(CLevelView* view);
    void DeactivateView(CLevelView* view);
    void DeactivateAllViews();
    void ReactivateViews();
    void MoveViewToTop(CLevelView* view);
    void MoveViewToBottom(CLevelView* view);
    void SetViewOrigin(CLevelView* view, float x, float y);
    void SetViewSize(CLevelView* view, float x, float y);
    void SetViewOrigin(CLevelView* view, int32_t x, int32_t y);
    void SetViewSize(CLevelView* view, int32_t x, int32_t y);
    void ListenerOnViewActive(CLevelView* view, bool listener);
    void SetViewRenderSwitch(CLevelView* view, uint32_t bit, bool on);

    CLevelView* GetFirstView(bool onlyActive) const;
    CLevelView* GetNextView(const CLevelView* view, bool onlyActive) const;
    CLevelView* FindView(const char* name) const;
    /// The view's id, or 0xFFFFFFFF for no view.
    static uint32_t GetViewID(const CLevelView* view) { return view ? view->GetID() : 0xFFFFFFFFu; }

    /// Drops the render list's reference of every view it holds and empties it.
    void ReleaseRenderList();
    void PrepareViewsForRender();
    void UpdateAudioListener(CLevelView* view);

    int32_t GetListenerCount() const { return m_ListenerCount; }
    uint32_t GetFreeIdCount() const { return m_IdPool.size(); }

    /// The process-wide request to pass the listener once more without a camera.
    static void RequestListenerReset() { s_ListenerResetPending.store(true); }

private:
    bool FractionsToPixels(float x, float y, int32_t& px, int32_t& py) const;
    void RecountListeners();
    void Unlink(CLevelView* view);
    void LinkAtEnd(CLevelView* view);
    void LinkAtFront(CLevelView* view);

    static std::atomic<bool> s_ListenerResetPending;

    IViewListHost* m_Host = nullptr;
    int32_t m_ListenerCount = 0;
    ksl::list<uint32_t> m_IdPool;
    CLevelView* m_RenderHead = nullptr;
    CLevelView* m_Head = nullptr;
};
