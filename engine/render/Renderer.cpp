#include "enginecore/render/Renderer.h"

#include "enginecore/kernel/JobManager.h"
#include "enginecore/time/EngineClock.h"
#include "enginecore/kernel/ThreadContextManager.h"
#include "enginecore/math/Mtx34.h"
#include "enginecore/math/Vec2.h"
#include "enginecore/math/Vec3.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/RenderContext.h"
#include "enginecore/render/modules/FrontEnd.h"
#include "enginecore/render/queue/FrameMemory.h"
#include "enginecore/render/surfaces/SurfaceManager.h"
#include "enginecore/render/vars/VarMgr.h"

#include "vfsys/Log.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

// The engine's monotonic clock, cut to the 32-bit millisecond count that
// frame timing works in.
uint32_t SystemClockMs() { return static_cast<uint32_t>(engineclock::NowMs()); }

std::atomic<uint32_t (*)()> s_Clock{&SystemClockMs};
std::atomic<CJobManager*> s_Jobs{nullptr};

/// A caller that takes the renderer lock for one body.
class CRendererLock {
public:
    explicit CRendererLock(CRenderer* r) : m_Renderer(r) { m_Renderer->AcquireRenderer(nullptr); }
    ~CRendererLock() { m_Renderer->ReleaseRenderer(); }
    CRendererLock(const CRendererLock&) = delete;
    CRendererLock& operator=(const CRendererLock&) = delete;

private:
    CRenderer* m_Renderer;
};

} // namespace

void CRenderer::SetJobManager(CJobManager* jobs) { s_Jobs.store(jobs); }

void CRenderer::SetClockForTests(uint32_t (*clock)()) { s_Clock.store(clock != nullptr ? clock : &SystemClockMs); }

CRenderer::CRenderer(uint32_t gpuCount) : m_Pool(EMem::ENGINE)
{
    m_GpuCount = gpuCount;
    if (SDeviceCaps* caps = Caps())
        m_RenderPlatform = caps->m_FeatureClass;
    m_BufferSetCount = gpuCount < 2 ? 1 : 2;
    if (g_RendererAPI != nullptr) {
        RApi()->RAddDeviceChangeStartCallback(&CRenderer::OnDeviceLost, reinterpret_cast<uint64_t>(this));
        RApi()->RAddDeviceChangeEndCallback(&CRenderer::OnDeviceRestored, reinterpret_cast<uint64_t>(this));
        m_Immediate = new CRenderContext(RApi()->RGetImmediateContext(), false);
    }
    if (SDeviceCaps* caps = Caps())
        m_DisplayModes.Build(caps->m_Modes, caps->m_ModeCount);
}

CRenderer::~CRenderer()
{
    ReleaseDynamicBuffers();
    DeleteQueuePool();
    // The back end outlives this object: it must not call back into it.
    if (g_RendererAPI != nullptr) {
        RApi()->RRemoveDeviceChangeStartCallback(&CRenderer::OnDeviceLost, reinterpret_cast<uint64_t>(this));
        RApi()->RRemoveDeviceChangeEndCallback(&CRenderer::OnDeviceRestored, reinterpret_cast<uint64_t>(this));
    }
    if (g_VarMgr != nullptr && g_VarMgr->FindVar("FILTERING_16BPP", EVarType::INT, false) != nullptr)
        g_VarMgr->RemoveFiltering16bppVar();
    {
        std::lock_guard<std::mutex> lock(m_PoolLock);
        for (CRenderContext* context : m_Pool)
            delete context;
        m_Pool.clear();
    }
    delete m_Immediate;
    m_Immediate = nullptr;
}

SDeviceCaps* CRenderer::Caps() const
{
    if (g_RendererAPI == nullptr || RApi()->RGetDeviceCaps == nullptr)
        return nullptr;
    return RApi()->RGetDeviceCaps();
}

// ---- renderer lock

void CRenderer::AcquireRenderer(const char*)
{
    if (!m_LockEnabled) {
        m_Users.fetch_add(1, std::memory_order_acq_rel);
        return;
    }
    if (!m_Lock.try_lock())
        m_Lock.lock();
    // Every writer of the count holds the section here: a plain store keeps
    // readers on other threads correct without a second locked operation.
    m_Users.store(m_Users.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    m_Owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    if (m_LockDepth++ == 0 && g_RendererAPI != nullptr)
        RApi()->RLockDevice();
}

void CRenderer::ReleaseRenderer()
{
    // A release without a matching acquire on this thread leaves the
    // section alone: unlocking a mutex one does not hold is undefined.
    if (m_LockEnabled && m_LockDepth > 0 && m_Owner.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        if (--m_LockDepth == 0) {
            m_Owner.store(std::thread::id(), std::memory_order_relaxed);
            if (g_RendererAPI != nullptr)
                RApi()->RUnlockDevice();
        }
        m_Users.store(m_Users.load(std::memory_order_relaxed) - 1, std::memory_order_release);
        m_Lock.unlock();
        return;
    }
    m_Users.fetch_sub(1, std::memory_order_acq_rel);
}

void CRenderer::EnableLock(bool on)
{
    if (on == m_LockEnabled)
        return;
    m_LockEnabled = on;
    if (g_RendererAPI != nullptr)
        RApi()->RSetDeviceLocking(on);
}

// ---- contexts

CRenderContext* CRenderer::GetImmediateContext(void* threadNode)
{
    if (m_Immediate != nullptr)
        m_Immediate->SetThreadNode(threadNode);
    return m_Immediate;
}

void CRenderer::CreateContextPool()
{
    SDeviceCaps* caps = Caps();
    if (caps == nullptr || !(caps->m_Flags & FDeviceCaps::DEFERRED_CONTEXTS))
        return;
    std::lock_guard<std::mutex> lock(m_PoolLock);
    for (uint32_t i = 0; i < POOL_SIZE; ++i)
        m_Pool.push_back(new CRenderContext(RApi()->RCreateRenderContext(), true));
    m_PoolCreated = true;
}

uint32_t CRenderer::GetPooledContextCount()
{
    std::lock_guard<std::mutex> lock(m_PoolLock);
    return m_Pool.size();
}

CRenderContext* CRenderer::AcquireDeferredContext(void* threadNode)
{
    SDeviceCaps* caps = Caps();
    if (caps == nullptr || !(caps->m_Flags & FDeviceCaps::DEFERRED_CONTEXTS))
        return nullptr;
    CRenderContext* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_PoolLock);
        if (m_Pool.size() > 0) {
            context = *m_Pool.begin();
            m_Pool.erase(m_Pool.begin());
        }
        else {
            context = new CRenderContext(RApi()->RCreateRenderContext(), true);
        }
        context->SetThreadNode(threadNode);
    }
    context->ResetState();
    context->ClearCounters();
    return context;
}

void CRenderer::ReleaseDeferredContext(CRenderContext* context)
{
    if (context == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_PoolLock);
    m_Pool.push_back(context);
}

void CRenderer::ShutdownFrontEnd()
{
    {
        std::lock_guard<std::mutex> lock(m_PoolLock);
        for (CRenderContext* context : m_Pool)
            delete context;
        m_Pool.clear();
    }
    if (m_ModulesStarted)
        StopFrontEnd(this);
    delete m_Immediate;
    m_Immediate = nullptr;
}

void CRenderer::FlushImmediateContext()
{
    CRendererLock lock(this);
    if (m_Immediate != nullptr) {
        m_Immediate->SetThreadNode(nullptr);
        m_Immediate->Reset();
    }
}

// ---- video settings and device reset

bool CRenderer::ResetRenderer()
{
    if (g_RendererAPI == nullptr)
        return false;
    LOG_FUNC(Log::ELevel::DEBG, "Renderer", "CRenderer::ResetRenderer", "Begin ...\n");
    if (!RApi()->RChangeDeviceState(nullptr, nullptr, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0)) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "CRenderer::ResetRenderer", "Device restore failed!\n");
        return false;
    }
    LOG_FUNC(Log::ELevel::DEBG, "Renderer", "CRenderer::ResetRenderer", "End!\n");
    if (m_ResetCallback != nullptr)
        m_ResetCallback();
    return true;
}

bool CRenderer::ResetDevice()
{
    if (!ResetRenderer())
        return false;
    m_Flags.fetch_and(~uint32_t(FLAG_NEEDS_RESET));
    return true;
}

// ---- frame

bool CRenderer::BeginFrame(void* window)
{
    if (m_Flags.load() & FLAG_SUSPENDED)
        return false;
    CRendererLock lock(this);
    if (m_Flags.load() & FLAG_NEEDS_RESET) {
        // Nothing else restores a headless device: try the reset here, and
        // sleep the bounded pause only while it keeps failing.
        if (!ResetDevice())
            std::this_thread::sleep_for(std::chrono::milliseconds(NEEDS_RESET_SLEEP_MS));
        return false;
    }
    if (m_Immediate != nullptr) {
        m_Immediate->SetThreadNode(nullptr);
        m_Immediate->ClearCounters();
    }
    for (uint32_t& c : m_FrameStats.m_Counters)
        c = 0;
    CFrameMemory::Get().Reset();
    m_FrameLightDirection[0] = 0.0f;
    m_FrameLightDirection[1] = 1.0f;
    m_FrameLightDirection[2] = 0.0f;
    m_FrameLightValue = 0;
    if (g_RendererAPI == nullptr || !RApi()->RBeginFrame(window))
        return false;
    m_Flags.fetch_or(FLAG_IN_FRAME);
    return true;
}

void CRenderer::EndFrame()
{
    CRendererLock lock(this);
    // Render jobs of the frame settle before the back end ends it.
    if (CJobManager* jobs = s_Jobs.load())
        jobs->SyncGroup(3, 4, 0);
    if (g_RendererAPI != nullptr)
        RApi()->REndFrame();
    m_Flags.fetch_and(~uint32_t(FLAG_IN_FRAME));
}

void CRenderer::UpdateFrameTiming()
{
    const uint32_t t = s_Clock.load()();
    m_FrameTime = static_cast<float>(t) * 0.001f;
    if (m_HaveLastTime) {
        // A clock that stalls or steps back gives no rate rather than a
        // division by zero or a negative rate.
        const int32_t delta = static_cast<int32_t>(t - m_LastTime);
        if (delta > 0) {
            m_FrameStats.m_InstantRate = 1000.0f / static_cast<float>(delta);
            m_ElapsedSum += static_cast<uint32_t>(delta);
        }
    }
    m_HaveLastTime = true;
    m_LastTime = t;
    ++m_PresentSum;
    if (m_ElapsedSum > 500) {
        m_FrameStats.m_AverageRate =
            static_cast<float>(double(m_PresentSum) * 1000.0 / static_cast<double>(m_ElapsedSum));
        m_ElapsedSum = 0;
        m_PresentSum = 0;
    }
    m_FrameStats.m_PerSecondRate = static_cast<float>(m_FrameStats.m_Counters[0]) * 1e-6f * m_FrameStats.m_AverageRate;
}

bool CRenderer::Present(void* window, const int32_t* source, const int32_t* destination)
{
    CRendererLock lock(this);
    UpdateFrameTiming();
    if (m_SnapshotRequested && m_Snapshot != nullptr)
        CaptureBackBufferSnapshot(m_Snapshot, &m_SnapshotData);
    m_SnapshotRequested = false;
    RRect sourceRect{};
    RRect destinationRect{};
    const RRect* sourceArg = nullptr;
    const RRect* destinationArg = nullptr;
    if (window != nullptr && destination != nullptr) {
        sourceRect.m_Left = source != nullptr ? source[0] : 0;
        sourceRect.m_Top = source != nullptr ? source[1] : 0;
        sourceRect.m_Right = static_cast<int32_t>(GetBackBufferWidth());
        sourceRect.m_Bottom = static_cast<int32_t>(GetBackBufferHeight());
        destinationRect = RRect{destination[0], destination[1], destination[2], destination[3]};
        sourceArg = &sourceRect;
        destinationArg = &destinationRect;
    }
    else {
        if (source != nullptr) {
            sourceRect = RRect{source[0], source[1], 0, 0};
            sourceArg = &sourceRect;
        }
        if (destination != nullptr) {
            destinationRect = RRect{destination[0], destination[1], destination[2], destination[3]};
            destinationArg = &destinationRect;
        }
    }
    const int64_t taken = m_FrameCounter++;
    if (taken > 0 && g_RendererAPI != nullptr) {
        if (!RApi()->RPresent(sourceArg, destinationArg, window, 0.0f)) {
            LOG_FUNC(Log::ELevel::WARN, "Renderer", "CRenderer::Present", "Failed to swap buffers!\n");
            m_Flags.fetch_or(FLAG_NEEDS_RESET);
            return false;
        }
        DiscardDynamicBuffers();
    }
    if (m_Immediate != nullptr) {
        m_Immediate->SetThreadNode(nullptr);
        m_Immediate->Reset();
    }
    return true;
}

// ---- gamma, sizes, capabilities

void CRenderer::SetGamma(float gamma)
{
    CRendererLock lock(this);
    if (std::fabs(gamma - m_Gamma) > 0.001f && g_RendererAPI != nullptr) {
        RApi()->RSetGamma(gamma);
        m_Gamma = gamma;
    }
}

void CRenderer::GetGammaRange(float* minimum, float* maximum)
{
    SDeviceCaps* caps = Caps();
    if (minimum != nullptr)
        *minimum = caps != nullptr ? caps->m_GammaMin : 0.0f;
    if (maximum != nullptr)
        *maximum = caps != nullptr ? caps->m_GammaMax : 1.0f;
}

void CRenderer::ResetGamma()
{
    CRendererLock lock(this);
    if (g_RendererAPI != nullptr)
        RApi()->RSetGamma(-1.0f);
}

int32_t CRenderer::GetDesktopSize(int32_t* width, int32_t* height)
{
    SDeviceCaps* caps = Caps();
    const int32_t w = caps != nullptr ? caps->m_OutputWidth : 0;
    const int32_t h = caps != nullptr ? caps->m_OutputHeight : 0;
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    return h;
}

void CRenderer::GetDesktopRect(int32_t rect[4])
{
    SDeviceCaps* caps = Caps();
    rect[0] = caps != nullptr ? caps->m_OutputLeft : 0;
    rect[1] = caps != nullptr ? caps->m_OutputTop : 0;
    rect[2] = caps != nullptr ? caps->m_OutputRight : 0;
    rect[3] = caps != nullptr ? caps->m_OutputBottom : 0;
}

uint32_t CRenderer::GetBackBufferWidth()
{
    CRendererLock lock(this);
    uint32_t width = 0, height = 0;
    if (g_RendererAPI != nullptr)
        RApi()->RGetBackBufferSize(&width, &height);
    return width;
}

uint32_t CRenderer::GetBackBufferHeight()
{
    CRendererLock lock(this);
    uint32_t width = 0, height = 0;
    if (g_RendererAPI != nullptr)
        RApi()->RGetBackBufferSize(&width, &height);
    return height;
}

uint32_t CRenderer::GetMaxTextureWidth()
{
    SDeviceCaps* caps = Caps();
    return caps != nullptr ? caps->m_MaxTextureWidth : 0;
}

uint32_t CRenderer::GetMaxTextureHeight()
{
    SDeviceCaps* caps = Caps();
    return caps != nullptr ? caps->m_MaxTextureHeight : 0;
}

const SDisplayMode* CRenderer::GetDisplayModes() { return m_DisplayModes.GetModes(); }

int32_t CRenderer::GetDisplayModeCount() { return int32_t(m_DisplayModes.GetCount()); }

bool CRenderer::HasCapability0()
{
    SDeviceCaps* caps = Caps();
    return caps != nullptr && (caps->m_Flags & FDeviceCaps::FILTER_16BIT) != 0;
}

bool CRenderer::HasReversedDepth() const
{
    SDeviceCaps* caps = Caps();
    return caps != nullptr && (caps->m_Flags & FDeviceCaps::REVERSED_DEPTH) != 0;
}

int32_t CRenderer::ReadBackBuffer(uint32_t width, uint32_t height, uint32_t bitsPerPixel, void* destination,
                                  uint32_t pitch)
{
    CRendererLock lock(this);
    if (g_RendererAPI == nullptr)
        return -1;
    return RApi()->RReadBackBuffer(width, height, bitsPerPixel, destination, pitch);
}

// ---- forwarded back-end operations

void CRenderer::AddDeviceLostCallback(RDeviceCallback callback, uint64_t context)
{
    if (g_RendererAPI != nullptr)
        RApi()->RAddDeviceChangeStartCallback(callback, context);
}
void CRenderer::RemoveDeviceLostCallback(RDeviceCallback callback, uint64_t context)
{
    if (g_RendererAPI != nullptr)
        RApi()->RRemoveDeviceChangeStartCallback(callback, context);
}
void CRenderer::AddDeviceRestoredCallback(RDeviceCallback callback, uint64_t context)
{
    if (g_RendererAPI != nullptr)
        RApi()->RAddDeviceChangeEndCallback(callback, context);
}
void CRenderer::RemoveDeviceRestoredCallback(RDeviceCallback callback, uint64_t context)
{
    if (g_RendererAPI != nullptr)
        RApi()->RRemoveDeviceChangeEndCallback(callback, context);
}
void CRenderer::BackEndOp76()
{
    if (g_RendererAPI != nullptr)
        RApi()->RReserved76();
}
bool CRenderer::BackEndOp77() { return g_RendererAPI != nullptr && RApi()->RReserved77(); }
bool CRenderer::BackEndOp78() { return g_RendererAPI != nullptr && RApi()->RReserved78(); }
void CRenderer::BackEndOp79()
{
    if (g_RendererAPI != nullptr)
        RApi()->RReserved79();
}
void CRenderer::BackEndOp80()
{
    if (g_RendererAPI != nullptr)
        RApi()->RReserved80();
}
void* CRenderer::BackEndOp148(void* renderTarget)
{
    return g_RendererAPI != nullptr ? RApi()->RGetWindowSharedTexture(renderTarget) : nullptr;
}
uint32_t CRenderer::BackEndOp149() { return g_RendererAPI != nullptr ? RApi()->RGetApiVersion() : 0; }
void CRenderer::BackEndOp154(float bias)
{
    if (g_RendererAPI != nullptr)
        RApi()->RSetSamplerMipBias(bias);
}
void CRenderer::BackEndOp155(float minimum, float maximum)
{
    if (g_RendererAPI != nullptr)
        RApi()->RSetSamplerMipRange(minimum, maximum);
}

// ---- small state

CDebugRenderer* CRenderer::GetDebugRenderer()
{
    return CThreadContextManager::GetContextIndex() <= CThreadContextManager::CONTEXT_SIMULATION ? m_FillDebug
                                                                                                 : m_DrawDebug;
}

void CRenderer::SwapDebugRenderers()
{
    CDebugRenderer* fill = m_FillDebug;
    m_FillDebug = m_DrawDebug;
    m_DrawDebug = fill;
}

vec2* CRenderer::GetTextSize(vec2* out, const char*, float)
{
    *out = vec2();
    return out;
}

vec2* CRenderer::GetTextSizeW(vec2* out, const char16_t*, float)
{
    *out = vec2();
    return out;
}

void CRenderer::SetScreenReferenceSize(int32_t width, int32_t height)
{
    m_ReferenceWidth = width;
    m_ReferenceHeight = height;
}

vec2 CRenderer::GetScreenScale()
{
    vec2 scale;
    scale.x = 1.0f;
    scale.y = 1.0f;
    if (m_ReferenceWidth != 0 && m_ReferenceHeight != 0) {
        scale.x = static_cast<float>(m_ModeWidth) / static_cast<float>(m_ReferenceWidth);
        scale.y = static_cast<float>(m_ModeHeight) / static_cast<float>(m_ReferenceHeight);
    }
    return scale;
}

void CRenderer::SetMainViewVectors(const vec3& first, const vec3& second)
{
    const float v[6] = {first.x, first.y, first.z, second.x, second.y, second.z};
    std::memcpy(m_ViewVectors, v, sizeof(v));
}

void CRenderer::SetMainViewMatrix(const mtx34& view) { std::memcpy(m_ViewMatrix, view.m, sizeof(m_ViewMatrix)); }

void CRenderer::SetMainViewProjection1(const float matrix[16])
{
    std::memcpy(m_ViewProjection1, matrix, sizeof(m_ViewProjection1));
}

void CRenderer::SetMainViewProjection2(const float matrix[16])
{
    std::memcpy(m_ViewProjection2, matrix, sizeof(m_ViewProjection2));
}

void CRenderer::SetFrameLightDirection(float x, float y, float z)
{
    m_FrameLightDirection[0] = x;
    m_FrameLightDirection[1] = y;
    m_FrameLightDirection[2] = z;
}

void CRenderer::SetFrameParameter(float value)
{
    if (m_ParameterFrame == m_FrameCounter)
        return;
    if (m_GpuCount >= 2 && m_FrameCounter % m_GpuCount != 0)
        return;
    m_ParameterFrame = m_FrameCounter;
    m_FrameParameter = value;
}

bool CRenderer::IsLeadFrame() { return m_GpuCount < 2 || m_FrameCounter % m_GpuCount == 0; }

void CRenderer::SuspendRendering(uint32_t on)
{
    if (on & 1u)
        m_Flags.fetch_or(FLAG_SUSPENDED);
    else
        m_Flags.fetch_and(~uint32_t(FLAG_SUSPENDED));
}

void CRenderer::SetWPFInteropMode(uint32_t on)
{
    if (on & 1u)
        m_Flags.fetch_or(FLAG_INTEROP);
    else
        m_Flags.fetch_and(~uint32_t(FLAG_INTEROP));
}
