#include "enginecore/render/RenderContext.h"

#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/materials/Material.h"
#include "enginecore/render/vars/VarMgr.h"

#include "vfsys/Log.h"

#include <atomic>
#include <cstring>
#include <new>

RShader* const CRenderContext::UNSET_SHADER = reinterpret_cast<RShader*>(uintptr_t(1));

namespace {

std::atomic<uint32_t> s_DefaultShaderOverrideMode{0};

const SRendererAPIOps* Ops() { return g_RendererAPI != nullptr ? g_RendererAPI->m_Ops : nullptr; }

bool ReversedDepth()
{
    const SRendererAPIOps* ops = Ops();
    const SDeviceCaps* caps = ops != nullptr && ops->RGetDeviceCaps != nullptr ? ops->RGetDeviceCaps() : nullptr;
    return caps != nullptr && (caps->m_Flags & FDeviceCaps::REVERSED_DEPTH) != 0;
}

/// Entries [index, index + count) of a 256-entry table; out of range is logged.
bool InTable(uint32_t index, uint64_t count, const char* func)
{
    if (uint64_t(index) + count <= CRenderContext::TABLE_SIZE)
        return true;
    LOG_FUNC(Log::ELevel::ERRR, "Renderer", func, "Entries %u-%llu are outside the 256-entry table; ignored.\n", index,
             static_cast<unsigned long long>(uint64_t(index) + count));
    return false;
}

uint8_t ChannelByte(float v)
{
    // Out-of-range channels saturate rather than wrap.
    const float scaled = v * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

} // namespace

void* CRenderContext::operator new(size_t size) { return ::operator new(size, std::align_val_t(16)); }

void CRenderContext::operator delete(void* p) { ::operator delete(p, std::align_val_t(16)); }

void CRenderContext::SetDefaultShaderOverrideMode(uint32_t mode) { s_DefaultShaderOverrideMode.store(mode); }

CRenderContext::CRenderContext(SRenderContext* backEnd, bool deferred) : m_BackEnd(backEnd), m_Deferred(deferred)
{
    m_Viewport[0] = m_Viewport[1] = m_Viewport[2] = m_Viewport[3] = 0;
    m_ViewportDepth[0] = 0.0f;
    m_ViewportDepth[1] = 1.0f;
    Reset();
}

CRenderContext::~CRenderContext()
{
    // The immediate context belongs to the back end; deferred ones are ours.
    if (m_Deferred && m_BackEnd != nullptr && Ops() != nullptr && Ops()->RDestroyRenderContext != nullptr)
        Ops()->RDestroyRenderContext(&m_BackEnd);
}

void CRenderContext::ClearBindingCaches() { std::memset(static_cast<void*>(m_StageCaches), 0, sizeof(m_StageCaches)); }

void CRenderContext::Reset()
{
    m_Model = mtx34();
    m_InvModel = mtx34();
    m_ModelView = mtx34();
    m_InvModelView = mtx34();
    m_PrevModel = mtx34();
    m_ModelViewProjection = mtx44();
    m_ScreenProjection = mtx44();
    for (float& c : m_ClearColour)
        c = 0.0f;
    m_ClearColourPacked = 0;
    m_ClearDepth = ReversedDepth() ? 0.0f : 1.0f;
    m_ClearStencil = 0;
    m_Variants = 0;
    m_Jitter = 0;
    m_ShaderOverrideMode = s_DefaultShaderOverrideMode.load();
    m_Dirty = FRenderDirty::ALL;
    m_Sticky = 0;
    m_Pass = nullptr;
    m_Camera = nullptr;
    m_Targets = nullptr;
    m_Declaration = nullptr;
    m_StateSet = m_OneShotStateSet = nullptr;
    m_BlendState = m_OneShotBlendState = nullptr;
    for (uint32_t i = 0; i < STAGES; ++i) {
        m_Shaders[i] = UNSET_SHADER;
        m_OneShotShaders[i] = nullptr;
    }
    m_StencilReference = m_OneShotStencilReference = NO_STENCIL;
    m_DepthStencilVariant = m_OneShotDepthStencilVariant = 0;
    m_ItemKey = 0;
    m_StreamCount = 0;
    m_PassIndex = 0;
    m_OverrideMask = 0;
    m_InstancingMode = 0;
    m_InstanceDraw = nullptr;
    std::memset(static_cast<void*>(m_Textures), 0, sizeof(m_Textures));
    std::memset(static_cast<void*>(m_ResourceViews), 0, sizeof(m_ResourceViews));
    std::memset(static_cast<void*>(m_FloatConstants), 0, sizeof(m_FloatConstants));
    std::memset(static_cast<void*>(m_IntConstants), 0, sizeof(m_IntConstants));
    std::memset(static_cast<void*>(m_InstanceScratch), 0, sizeof(m_InstanceScratch));
    m_ConstantData = nullptr;
    m_ConstantCount = 0;
    std::memset(static_cast<void*>(m_StreamCache), 0, sizeof(m_StreamCache));
    ClearBindingCaches();
    m_Immediate = SImmediateState{};
    m_JobPriority = 3;
    m_OwnerQueue = nullptr;
    ++m_ResetCount;
}

void CRenderContext::ResetState()
{
    m_Dirty = FRenderDirty::ALL;
    m_Sticky = 0;
    m_Pass = nullptr;
    m_Camera = nullptr;
    m_Targets = nullptr;
    m_StateSet = m_OneShotStateSet = nullptr;
    m_BlendState = m_OneShotBlendState = nullptr;
    m_Declaration = nullptr;
    for (uint32_t i = 0; i < STAGES; ++i) {
        m_Shaders[i] = UNSET_SHADER;
        m_OneShotShaders[i] = nullptr;
    }
    m_ItemKey = 0;
    m_PassIndex = 0;
    m_StreamCount = 0;
    m_OverrideMask = 0;
    m_StencilReference = m_OneShotStencilReference = NO_STENCIL;
    m_DepthStencilVariant = m_OneShotDepthStencilVariant = 0;
    for (SStreamBinding& b : m_StreamCache)
        b.m_Buffer = nullptr;
    ClearBindingCaches();
    m_Jitter = 0;
    m_Variants &= ~1u;
}

void CRenderContext::ClearCounters()
{
    for (uint32_t& c : m_Counters)
        c = 0;
}

// ---- recording and submission

void CRenderContext::BeginRecording()
{
    if (const SRendererAPIOps* ops = Ops())
        ops->RResetRenderContext(m_BackEnd);
}

void CRenderContext::EndRecording()
{
    if (const SRendererAPIOps* ops = Ops())
        ops->RCloseCommandList(m_BackEnd);
}

void CRenderContext::SubmitContext(IHLRenderContext* other)
{
    if (other == nullptr)
        return;
    if (const SRendererAPIOps* ops = Ops())
        ops->RSubmitRenderContext(m_BackEnd, other->GetDeviceContext());
}

void CRenderContext::SubmitContextLocked(IHLRenderContext* other)
{
    IHLRenderer* renderer = g_Renderer;
    if (renderer != nullptr)
        renderer->AcquireRenderer("CRenderContext::SubmitContextLocked");
    SubmitContext(other);
    if (renderer != nullptr)
        renderer->ReleaseRenderer();
}

// ---- targets and viewport

void CRenderContext::ReadTargetSize(uint32_t* width, uint32_t* height)
{
    *width = *height = 0;
    if (const SRendererAPIOps* ops = Ops())
        ops->RGetRenderTargetSize(m_BackEnd, width, height);
}

void CRenderContext::SetRenderTargets(RRenderTargetSet* set, uint32_t clearFlags, uint32_t clearColour,
                                      float clearDepth, uint32_t clearStencil, uint32_t viewFlags, uint32_t)
{
    if (const SRendererAPIOps* ops = Ops()) {
        uint32_t samplers[STAGES];
        uint32_t resources[STAGES];
        for (uint32_t i = 0; i < STAGES; ++i) {
            samplers[i] = m_StageCaches[i].m_SamplerSlots;
            resources[i] = m_StageCaches[i].m_TextureSlots;
        }
        ops->RUnbindAllResources(m_BackEnd, samplers, resources);
        ClearBindingCaches();
        ops->RSetRenderTargets(m_BackEnd, set, clearFlags, clearColour, clearDepth, clearStencil, viewFlags);
    }
    else {
        ClearBindingCaches();
    }
    m_Targets = set;
    ReadTargetSize(&m_Viewport[2], &m_Viewport[3]);
    m_Viewport[0] = m_Viewport[1] = 0;
    m_Dirty |= FRenderDirty::TARGETS | FRenderDirty::VIEW_PROJECTION;
    m_StateSet = nullptr;
}

void CRenderContext::SetDefaultRenderTarget()
{
    m_Targets = nullptr;
    if (const SRendererAPIOps* ops = Ops())
        ops->RSetRenderTargets(m_BackEnd, nullptr, 0, 0, 1.0f, 0, 0);
    ReadTargetSize(&m_Viewport[2], &m_Viewport[3]);
    m_Viewport[0] = m_Viewport[1] = 0;
    m_Dirty |= FRenderDirty::TARGETS | FRenderDirty::VIEW_PROJECTION;
}

int64_t CRenderContext::SetWritableView(uint32_t slot, RTexture* texture, RShaderBuffer* buffer, uint32_t flags)
{
    const SRendererAPIOps* ops = Ops();
    return ops != nullptr ? ops->RSetComputeTarget(m_BackEnd, slot, texture, buffer, flags) : 0;
}

void CRenderContext::BackendHook(uint32_t value0, uint32_t value1)
{
    if (const SRendererAPIOps* ops = Ops())
        ops->RReserved121(m_BackEnd, value0, value1);
}

void CRenderContext::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    int64_t vx = x, vy = y, vw = width, vh = height;
    if (vx < 0) {
        vw += vx;
        vx = 0;
    }
    if (vy < 0) {
        vh += vy;
        vy = 0;
    }
    uint32_t tw = 0, th = 0;
    ReadTargetSize(&tw, &th);
    if (vw > int64_t(tw) - vx)
        vw = int64_t(tw) - vx;
    if (vh > int64_t(th) - vy)
        vh = int64_t(th) - vy;
    if (vw < 0 || vh < 0) {
        vx = vy = 0;
        vw = vh = 1;
    }
    m_Viewport[0] = static_cast<uint32_t>(vx);
    m_Viewport[1] = static_cast<uint32_t>(vy);
    m_Viewport[2] = static_cast<uint32_t>(vw);
    m_Viewport[3] = static_cast<uint32_t>(vh);
    m_ViewportDepth[0] = 0.0f;
    m_ViewportDepth[1] = 1.0f;
    if (const SRendererAPIOps* ops = Ops()) {
        const RViewport v{static_cast<int32_t>(vx),
                          static_cast<int32_t>(vy),
                          static_cast<int32_t>(vw),
                          static_cast<int32_t>(vh),
                          0.0f,
                          1.0f};
        ops->RSetViewport(m_BackEnd, &v);
    }
}

void CRenderContext::SetScreenRectTransform(float a, float b, float c, float d)
{
    const float sx = 1.0f / (a - (a - c));
    const float sy = -1.0f / (b - (b - d));
    m_ScreenRect[0] = sx;
    m_ScreenRect[1] = sy;
    m_ScreenRect[2] = -sx * (a - c);
    m_ScreenRect[3] = 1.0f - sy * (b - d);
    m_Dirty |= FRenderDirty::SCREEN_RECT;
}

// ---- tables

void CRenderContext::SetTexture(uint32_t index, CTexture* texture)
{
    if (index >= TABLE_SIZE || m_Textures[index] == texture) {
        if (index >= TABLE_SIZE)
            InTable(index, 1, "CRenderContext::SetTexture");
        return;
    }
    m_Textures[index] = texture;
    m_Dirty |= FRenderDirty::TEXTURES;
}

void CRenderContext::SetResourceView(uint32_t index, void* view)
{
    if (index >= TABLE_SIZE || m_ResourceViews[index] == view) {
        if (index >= TABLE_SIZE)
            InTable(index, 1, "CRenderContext::SetResourceView");
        return;
    }
    m_ResourceViews[index] = view;
    m_Dirty |= FRenderDirty::TEXTURES;
}

void CRenderContext::SetConstantData(const void* data, uint32_t count)
{
    m_ConstantData = data;
    m_ConstantCount = count;
    m_Dirty |= FRenderDirty::CONSTANT_DATA;
}

vec4* CRenderContext::GetScratchConstantData(uint32_t count)
{
    if (count > SCRATCH_ENTRIES) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "CRenderContext::GetScratchConstantData",
                 "%u entries asked, the scratch holds %u; cut.\n", count, SCRATCH_ENTRIES);
        count = SCRATCH_ENTRIES;
    }
    m_ConstantData = m_InstanceScratch;
    m_ConstantCount = count;
    m_Dirty |= FRenderDirty::CONSTANT_DATA;
    return m_InstanceScratch;
}

void CRenderContext::SetFloatMatrix44(uint32_t index, const vec4* rows) { SetFloatVectors(index, rows, 4); }

void CRenderContext::SetFloatMatrix34(uint32_t index, const vec4* rows) { SetFloatVectors(index, rows, 3); }

void CRenderContext::SetFloatVectors(uint32_t index, const vec4* source, uint32_t count)
{
    if (source == nullptr || !InTable(index, count, "CRenderContext::SetFloatVectors"))
        return;
    std::memcpy(static_cast<void*>(&m_FloatConstants[index]), source, count * sizeof(vec4));
    m_Dirty |= FRenderDirty::FLOAT_CONSTANTS;
}

void CRenderContext::SetFloatVector(uint32_t index, const vec4& value) { SetFloatVectors(index, &value, 1); }

void CRenderContext::SetFloat4(uint32_t index, float x, float y, float z, float w)
{
    const vec4 v(x, y, z, w);
    SetFloatVectors(index, &v, 1);
}

vec4* CRenderContext::GetFloatVector(uint32_t index)
{
    // A caller writes through the answer: out of range it gets a spare entry.
    static thread_local vec4 s_Spare;
    if (!InTable(index, 1, "CRenderContext::GetFloatVector"))
        return &s_Spare;
    m_Dirty |= FRenderDirty::FLOAT_CONSTANTS;
    return &m_FloatConstants[index];
}

void CRenderContext::SetIntVector(uint32_t index, const int32_t* values)
{
    if (values == nullptr || !InTable(index, 1, "CRenderContext::SetIntVector"))
        return;
    std::memcpy(m_IntConstants[index], values, sizeof(m_IntConstants[index]));
    m_Dirty |= FRenderDirty::INT_CONSTANTS;
}

void CRenderContext::SetInt4(uint32_t index, int32_t x, int32_t y, int32_t z, int32_t w)
{
    const int32_t v[4] = {x, y, z, w};
    SetIntVector(index, v);
}

// ---- clear values

void CRenderContext::SetClearColor(float r, float g, float b, float a)
{
    m_ClearColour[0] = r;
    m_ClearColour[1] = g;
    m_ClearColour[2] = b;
    m_ClearColour[3] = a;
    m_ClearColourPacked = uint32_t(ChannelByte(a)) << 24 | uint32_t(ChannelByte(r)) << 16 |
                          uint32_t(ChannelByte(g)) << 8 | ChannelByte(b);
}

void CRenderContext::GetClearColor(uint8_t out[4])
{
    out[0] = static_cast<uint8_t>(m_ClearColourPacked >> 16);
    out[1] = static_cast<uint8_t>(m_ClearColourPacked >> 8);
    out[2] = static_cast<uint8_t>(m_ClearColourPacked);
    out[3] = static_cast<uint8_t>(m_ClearColourPacked >> 24);
}

void CRenderContext::Clear(uint32_t flags)
{
    const SRendererAPIOps* ops = Ops();
    if (flags == 0 || ops == nullptr)
        return;
    const uint32_t p = m_ClearColourPacked;
    const uint32_t rgba = ((p >> 16) & 0xFF) | (((p >> 8) & 0xFF) << 8) | ((p & 0xFF) << 16) | (p & 0xFF000000u);
    ops->RClear(m_BackEnd, flags, rgba, m_ClearDepth, m_ClearStencil);
}

// ---- matrices, camera, variants

void CRenderContext::SetModelMatrix(const mtx34& m)
{
    m_Model = m;
    m_Dirty |= FRenderDirty::MODEL_MATRIX;
}

mtx34& CRenderContext::GetModelMatrix()
{
    m_Dirty |= FRenderDirty::MODEL_MATRIX;
    return m_Model;
}

void CRenderContext::SetCamera(const CCamera* camera)
{
    m_Camera = camera;
    m_Dirty |= FRenderDirty::CAMERA;
}

void CRenderContext::SetJitter(uint8_t on)
{
    m_Jitter = on;
    m_Dirty |= FRenderDirty::VIEW_PROJECTION;
}

const mtx34& CRenderContext::GetModelViewMatrix()
{
    m_Dirty &= ~uint32_t(FRenderDirty::MODEL_VIEW);
    if (m_Camera != nullptr)
        mtx34::multiply(m_ModelView, m_EmbeddedCamera.m_CameraMatrix, m_Model);
    else
        m_ModelView = m_Model;
    return m_ModelView;
}

bool CRenderContext::SetVariantBit(uint32_t bit, bool on)
{
    const bool previous = (m_Variants & bit) != 0;
    if (previous != on) {
        m_Variants ^= bit;
        m_Dirty |= FRenderDirty::PASS;
    }
    return previous;
}

bool CRenderContext::SetStateVariantB(bool on) { return SetVariantBit(2, on); }

bool CRenderContext::SetStateVariantA(bool on) { return SetVariantBit(1, on); }

uint32_t CRenderContext::SetShaderOverrideMode(uint32_t mode)
{
    const uint32_t previous = m_ShaderOverrideMode;
    if (previous != mode) {
        m_ShaderOverrideMode = mode;
        m_Dirty |= FRenderDirty::PASS;
    }
    return previous;
}

CVarSet* CRenderContext::GetVariableSet()
{
    if (m_VariableSet == nullptr && g_VarMgr != nullptr)
        m_VariableSet = g_VarMgr->GetDefaultVarSet();
    return m_VariableSet;
}

// ---- one-shot overrides

void CRenderContext::OverrideStateSet(void* const* stateSet, uint16_t stencilReference)
{
    m_OneShotStateSet = stateSet;
    m_OneShotStencilReference = stencilReference;
    m_Dirty |= FRenderDirty::ONE_SHOT_DEPTH_STENCIL | FRenderDirty::ONE_SHOT_STATE_SET;
    m_Sticky |= FRenderDirty::ONE_SHOT_DEPTH_STENCIL | FRenderDirty::ONE_SHOT_STATE_SET;
}

void CRenderContext::OverrideBlendState(void* blendState)
{
    m_OneShotBlendState = blendState;
    m_Dirty |= FRenderDirty::ONE_SHOT_BLEND;
    m_Sticky |= FRenderDirty::ONE_SHOT_BLEND;
}

void CRenderContext::OverrideDepthStencil(uint32_t variant, uint16_t stencilReference)
{
    m_OneShotDepthStencilVariant = variant;
    m_OneShotStencilReference = stencilReference;
    m_Dirty |= FRenderDirty::ONE_SHOT_DEPTH_STENCIL;
    m_Sticky |= FRenderDirty::ONE_SHOT_DEPTH_STENCIL;
}

void CRenderContext::OverrideStencilReference(uint16_t reference)
{
    m_OneShotStencilReference = reference;
    m_Dirty |= FRenderDirty::ONE_SHOT_DEPTH_STENCIL;
    m_Sticky |= FRenderDirty::ONE_SHOT_DEPTH_STENCIL;
}

void CRenderContext::OverrideShader(uint32_t stage, RShader* shader)
{
    if (stage >= STAGES) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "CRenderContext::OverrideShader", "Stage %u is not 0-5; ignored.\n",
                 stage);
        return;
    }
    m_OneShotShaders[stage] = shader;
    m_Dirty |= FRenderDirty::ONE_SHOT_SHADER;
    m_Sticky |= FRenderDirty::ONE_SHOT_SHADER;
}

// ---- passes and the commit

void CRenderContext::SetPassOnly(IMaterialPass* pass)
{
    if (pass == m_Pass)
        return;
    const void* program = pass != nullptr ? pass->GetProgram() : nullptr;
    const void* current = m_Pass != nullptr ? m_Pass->GetProgram() : nullptr;
    if (program != current)
        m_Dirty |= FRenderDirty::PROGRAM;
    m_Dirty |= FRenderDirty::PASS;
    m_Pass = pass;
}

void CRenderContext::SetPass(IMaterialPass* pass)
{
    m_Declaration = nullptr;
    m_Dirty |= FRenderDirty::DECLARATION;
    SetPassOnly(pass);
    CommitState();
}

int32_t CRenderContext::SetScreenPass(IMaterial* material, uint32_t technique, uint32_t)
{
    IMaterialPass* pass = material != nullptr ? material->GetPass(technique) : nullptr;
    if (pass == nullptr)
        return 0;
    m_Declaration = nullptr;
    m_Dirty |= FRenderDirty::DECLARATION;
    SetPassOnly(pass);
    CommitState();
    // This back end only selects triangle lists; the argument is not passed.
    if (const SRendererAPIOps* ops = Ops())
        ops->RResetTopology(m_BackEnd);
    return 1;
}

void CRenderContext::CommitState()
{
    if ((m_ItemKey >> 56) & 1) {
        const uint32_t stencilMode = static_cast<uint32_t>((m_ItemKey >> 44) & 3);
        if (stencilMode == 1 || stencilMode == 2) {
            m_OneShotDepthStencilVariant = stencilMode + 1;
            m_OneShotStencilReference = 128;
            m_Dirty |= FRenderDirty::ONE_SHOT_DEPTH_STENCIL;
        }
    }
    if (m_ShaderOverrideMode != 0)
        m_Dirty = FRenderDirty::ALL;
    if ((m_Dirty & ~0xFFu) == 0)
        return;
    if ((m_Dirty & FRenderDirty::VIEW_PROJECTION) && m_Camera != nullptr) {
        // Draws use the device's depth convention whatever the caller built.
        m_EmbeddedCamera = *m_Camera;
        m_EmbeddedCamera.UpdateProjection(ReversedDepth());
    }
    if (m_Pass != nullptr)
        m_Pass->CommitState(*this);
    m_OneShotStateSet = nullptr;
    m_OneShotBlendState = nullptr;
    m_OneShotStencilReference = NO_STENCIL;
    m_OneShotDepthStencilVariant = 0;
    for (RShader*& s : m_OneShotShaders)
        s = nullptr;
    m_Dirty = (m_Dirty & 0xFFu) | m_Sticky;
    m_Sticky = 0;
}
