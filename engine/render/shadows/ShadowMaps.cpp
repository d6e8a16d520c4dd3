// Spot and hierarchical shadow maps and their manager.
#include "enginecore/render/shadows/ShadowMaps.h"

#include "../textures/TextureBackEnd.h"
#include "enginecore/render/RenderContext.h"
#include "enginecore/render/textures/TextureManager.h"

#include "vfsys/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CShadowMapManager* g_ShadowMapManager = nullptr;

namespace {

constexpr uint32_t SHADOW_FLAGS = FTexture::SKIP_NUMBERING | FTexture::SHADOW_MAP | FTexture::DEPTH_STENCIL;
constexpr uint32_t DEPTH_FORMAT = 35; // D24S8

const float s_Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

uint32_t FeatureKind() { return g_Renderer != nullptr ? g_Renderer->GetFeatureLevelKind() : 0; }

uint32_t DeviceLimit()
{
    const uint32_t w = CTextureManager::Get().GetMaxWidth(), h = CTextureManager::Get().GetMaxHeight();
    return std::min(w != 0 ? w : 16384u, h != 0 ? h : 16384u);
}

CTexture* ShadowTexture(const char* name, uint32_t size)
{
    return CTextureManager::Get().DynamicTexture(name, size, size, 1, false, DEPTH_FORMAT, SHADOW_FLAGS, 0, 0, nullptr,
                                                 0);
}

/// A target set of the texture's size with its device texture as depth.
RRenderTargetSet* MakeTargets(CTexture* t, const char* debugName)
{
    const SRendererAPIOps* ops = TexOps();
    if (ops == nullptr || t == nullptr || ops->RCreateRenderTarget == nullptr)
        return nullptr;
    RRenderTargetSet* set = ops->RCreateRenderTarget(t->m_UsedWidth, t->m_UsedHeight, 0, 0);
    if (set == nullptr)
        return nullptr;
    if (ops->RSetRenderTarget != nullptr)
        ops->RSetRenderTarget(set, -1, 0, t->m_Device, 0, 0);
    if (ops->RReserved66 != nullptr)
        ops->RReserved66(set);
    if (ops->RReserved86 != nullptr)
        ops->RReserved86(set, debugName);
    return set;
}

void ReleaseTargetSet(RRenderTargetSet*& set)
{
    const SRendererAPIOps* ops = TexOps();
    if (set != nullptr && ops != nullptr && ops->RReleaseRenderTarget != nullptr)
        ops->RReleaseRenderTarget(&set);
    set = nullptr;
}

void Bind(CRenderContext* context, RRenderTargetSet* set, bool clear, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const SRendererAPIOps* ops = TexOps();
    if (context == nullptr || ops == nullptr)
        return;
    const SDeviceCaps* caps = ops->RGetDeviceCaps != nullptr ? ops->RGetDeviceCaps() : nullptr;
    const float clearDepth = caps != nullptr && (caps->m_Flags & FDeviceCaps::REVERSED_DEPTH) ? 0.0f : 1.0f;
    if (set != nullptr && ops->RSetRenderTargets != nullptr)
        ops->RSetRenderTargets(context->GetBackEnd(), set, clear ? 0x30000u : 0u, 0, clearDepth, 0, 0);
    const RViewport vp{x, y, w, h, 0.0f, 1.0f};
    if (ops->RSetViewport != nullptr)
        ops->RSetViewport(context->GetBackEnd(), &vp);
}

template <class T>
void RemoveSwap(std::vector<T*>& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return;
    *it = list.back();
    list.pop_back();
}

class CLock {
public:
    CLock() : m_Lock(nullptr) {}

private:
    CTexRendererLock m_Lock;
};

} // namespace

uint32_t ShadowMapKindFor(uint32_t kind) { return kind == 2 || kind == 3 ? 4u : kind == 9 ? 2u : 0u; }

uint32_t ClampShadowMapSize(uint32_t size, uint32_t limit) { return std::clamp(size, 1u, std::max(limit, 1u)); }

uint32_t ClampCascadeCount(uint32_t count) { return std::clamp(count, 1u, 4u); }

IShadowMap::~IShadowMap() = default;

// ---- default cube map

CDynCubeMapManager& CDynCubeMapManager::Get()
{
    static CDynCubeMapManager s_Manager;
    return s_Manager;
}

void CDynCubeMapManager::ReleaseDefaultCubeMap()
{
    if (m_Texture != nullptr)
        CTextureManager::Get().Release(std::exchange(m_Texture, nullptr));
}

void CDynCubeMapManager::SetDefaultCubeMap(const char* name)
{
    ReleaseDefaultCubeMap();
    m_Texture = CTextureManager::Get().LoadTexture(name, 1, 0, "CDynCubeMapManager::SetDefaultCubeMap");
}

void CDynCubeMapManager::SetDefaultCubeMapTexture(CTexture* texture)
{
    ReleaseDefaultCubeMap();
    if (texture != nullptr)
        texture->AddRef();
    m_Texture = texture;
}

// ---- spot map

CShadowMap::CShadowMap(uint32_t size) : m_Size(size)
{
    if (g_Renderer != nullptr) {
        g_Renderer->AddDeviceLostCallback(&CShadowMap::OnDeviceLost, reinterpret_cast<uint64_t>(this));
        g_Renderer->AddDeviceRestoredCallback(&CShadowMap::OnDeviceRestored, reinterpret_cast<uint64_t>(this));
    }
}

CShadowMap::~CShadowMap()
{
    if (g_Renderer != nullptr) {
        g_Renderer->RemoveDeviceLostCallback(&CShadowMap::OnDeviceLost, reinterpret_cast<uint64_t>(this));
        g_Renderer->RemoveDeviceRestoredCallback(&CShadowMap::OnDeviceRestored, reinterpret_cast<uint64_t>(this));
    }
    ReleaseTargets();
}

void CShadowMap::OnDeviceLost(uint64_t self) { reinterpret_cast<CShadowMap*>(self)->ReleaseTargets(); }
void CShadowMap::OnDeviceRestored(uint64_t self) { reinterpret_cast<CShadowMap*>(self)->CreateTargets(); }

void CShadowMap::ReleaseTargets() { ReleaseTargetSet(m_Targets); }

void CShadowMap::CreateTargets()
{
    ReleaseTargets();
    m_Targets = MakeTargets(m_Texture, "ShadowMap");
}

void CShadowMap::BeginRender(CRenderContext* context, uint32_t, bool clear)
{
    const bool bind = m_Kind >= 2 && m_Kind <= 4;
    const int32_t w = m_Texture != nullptr ? int32_t(m_Texture->m_UsedWidth) : 0;
    const int32_t h = m_Texture != nullptr ? int32_t(m_Texture->m_UsedHeight) : 0;
    Bind(context, bind ? m_Targets : nullptr, clear, 0, 0, w, h);
}

uint32_t CShadowMap::GetCascadeMatrix(float out[16], uint32_t)
{
    std::memcpy(out, s_Identity, sizeof(s_Identity));
    return 0;
}

void CShadowMap::SaveTextures(const char* path)
{
    if (m_Texture != nullptr)
        m_Texture->SaveToFile(path);
}

// ---- hierarchical map

CHierarchicalShadowMap::CHierarchicalShadowMap(uint32_t cascadeSize, bool atlas)
    : m_Size(atlas ? 2 * cascadeSize : cascadeSize), m_Atlas(atlas)
{
    for (auto& m : m_Matrices)
        std::memcpy(m, s_Identity, sizeof(s_Identity));
    if (g_Renderer != nullptr) {
        g_Renderer->AddDeviceLostCallback(&CHierarchicalShadowMap::OnDeviceLost, reinterpret_cast<uint64_t>(this));
        g_Renderer->AddDeviceRestoredCallback(&CHierarchicalShadowMap::OnDeviceRestored,
                                              reinterpret_cast<uint64_t>(this));
    }
}

CHierarchicalShadowMap::~CHierarchicalShadowMap()
{
    if (g_Renderer != nullptr) {
        g_Renderer->RemoveDeviceLostCallback(&CHierarchicalShadowMap::OnDeviceLost, reinterpret_cast<uint64_t>(this));
        g_Renderer->RemoveDeviceRestoredCallback(&CHierarchicalShadowMap::OnDeviceRestored,
                                                 reinterpret_cast<uint64_t>(this));
    }
    ReleaseTargets();
}

void CHierarchicalShadowMap::OnDeviceLost(uint64_t self)
{
    reinterpret_cast<CHierarchicalShadowMap*>(self)->ReleaseTargets();
}
void CHierarchicalShadowMap::OnDeviceRestored(uint64_t self)
{
    reinterpret_cast<CHierarchicalShadowMap*>(self)->CreateTargets();
}

void CHierarchicalShadowMap::ReleaseTargets()
{
    if (m_Atlas) {
        ReleaseTargetSet(m_Targets[0]);
        for (auto& t : m_Targets)
            t = nullptr;
        return;
    }
    for (auto& t : m_Targets)
        ReleaseTargetSet(t);
}

void CHierarchicalShadowMap::CreateTargets()
{
    ReleaseTargets();
    if (m_Atlas) {
        RRenderTargetSet* set = MakeTargets(m_Textures[0], "HierarchicalShadowMap");
        for (auto& t : m_Targets)
            t = set;
        return;
    }
    for (uint32_t i = 0; i < 4; ++i)
        m_Targets[i] = MakeTargets(m_Textures[i], "HierarchicalShadowMap");
}

void CHierarchicalShadowMap::BeginRender(CRenderContext* context, uint32_t cascade, bool)
{
    const uint32_t i = std::min(cascade, 3u);
    const bool bind = m_Kind >= 2 && m_Kind <= 4;
    const bool clear = !(m_Atlas && i != 0);
    if (m_Atlas) {
        Bind(context, bind ? m_Targets[i] : nullptr, clear, int32_t(m_Viewports[i][0]), int32_t(m_Viewports[i][1]),
             int32_t(m_Viewports[i][2]), int32_t(m_Viewports[i][3]));
        return;
    }
    const int32_t h = m_Textures[i] != nullptr ? int32_t(m_Textures[i]->m_UsedHeight) : 0;
    Bind(context, bind ? m_Targets[i] : nullptr, clear, 0, 0, h, h);
}

void CHierarchicalShadowMap::SetCascadeMatrix(uint32_t i, const float matrix[16], bool flip)
{
    if (i >= 4 || matrix == nullptr)
        return;
    float* m = m_Matrices[i];
    std::memcpy(m, matrix, 16 * sizeof(float));
    if (flip)
        for (int c = 0; c < 4; ++c)
            m[4 + c] = -m[4 + c];
    if (m_Atlas)
        for (int c = 0; c < 4; ++c) {
            m[c] = m[c] * 0.5f - 0.5f * m[12 + c];
            m[4 + c] = m[4 + c] * 0.5f - 0.5f * m[12 + c];
        }
}

uint32_t CHierarchicalShadowMap::GetCascadeMatrix(float out[16], uint32_t i)
{
    std::memcpy(out, m_Matrices[std::min(i, 3u)], 16 * sizeof(float));
    return 0;
}

void CHierarchicalShadowMap::SetCascadeRange(uint32_t i, float a, float b)
{
    if (i < 4)
        m_RangeA[i] = a, m_RangeB[i] = b;
}

void CHierarchicalShadowMap::GetCascadeRange(uint32_t i, float* a, float* b)
{
    if (i >= 4)
        return;
    if (a != nullptr)
        *a = m_RangeA[i];
    if (b != nullptr)
        *b = m_RangeB[i];
}

void CHierarchicalShadowMap::SaveTextures(const char* path)
{
    for (CTexture* t : m_Textures)
        if (t != nullptr)
            t->SaveToFile(path);
}

void CHierarchicalShadowMap::SetSize(uint32_t size)
{
    size = ClampShadowMapSize(size, DeviceLimit());
    m_Size = size;
    if (m_Atlas) {
        CTextureManager::Get().ResizeDynamicTexture(m_Textures[0], size, size);
        const float h = float(size / 2);
        const float v[4][4] = {{0, 0, h, h}, {h, 0, h, h}, {0, h, h, h}, {h, h, h, h}};
        std::memcpy(m_Viewports, v, sizeof(v));
        return;
    }
    for (CTexture* t : m_Textures)
        if (t != nullptr)
            CTextureManager::Get().ResizeDynamicTexture(t, size, size);
}

// ---- manager

void CShadowMapManager::Create() { g_ShadowMapManager = new CShadowMapManager; }

void CShadowMapManager::Destroy()
{
    if (g_ShadowMapManager == nullptr)
        return;
    g_ShadowMapManager->Clear();
    delete std::exchange(g_ShadowMapManager, nullptr);
}

bool CShadowMapManager::Initialize()
{
    if (m_Initialised)
        return true;
    CLock lock;
    m_Hierarchical.reserve(4);
    m_FirstExtra.reserve(4);
    m_Spots.reserve(16);
    m_SecondExtra.reserve(16);
    // "hsm50.ppfx" and "hsm.ppfx" come with the post-process effects.
    m_Initialised = true;
    return true;
}

bool CShadowMapManager::CreateHierarchicalShadowMap(uint32_t size, bool atlas)
{
    CLock lock;
    if (!m_Hierarchical.empty())
        DestroyHierarchicalShadowMap(m_Hierarchical.front());
    const uint32_t limit = DeviceLimit();
    size = ClampShadowMapSize(size, atlas ? std::max(limit / 2, 1u) : limit);
    CHierarchicalShadowMap* map = new CHierarchicalShadowMap(size, atlas);
    m_HierarchicalKind = ShadowMapKindFor(FeatureKind());
    if (m_HierarchicalKind == 0) {
        DestroyHierarchicalShadowMap(map);
        return false;
    }
    if (atlas) {
        CTexture* t = ShadowTexture("hsm0", 2 * size);
        for (auto& slot : map->m_Textures)
            slot = t;
        const float s = float(size);
        const float v[4][4] = {{0, 0, s, s}, {s, 0, s, s}, {0, s, s, s}, {s, s, s, s}};
        std::memcpy(map->m_Viewports, v, sizeof(v));
        if (t == nullptr) {
            DestroyHierarchicalShadowMap(map);
            return false;
        }
    }
    else {
        for (uint32_t i = 0; i < 4; ++i) {
            char name[16];
            std::snprintf(name, sizeof(name), "hsm%d", int(i));
            map->m_Textures[i] = ShadowMapKindFor(FeatureKind()) != 0 ? ShadowTexture(name, size) : nullptr;
            if (map->m_Textures[i] == nullptr) {
                DestroyHierarchicalShadowMap(map);
                return false;
            }
        }
    }
    map->m_Kind = m_HierarchicalKind;
    m_Hierarchical.push_back(map);
    map->CreateTargets();
    return true;
}

bool CShadowMapManager::CreateSpotShadowMap(uint32_t size)
{
    CLock lock;
    size = ClampShadowMapSize(size, DeviceLimit());
    CShadowMap* map = new CShadowMap(size);
    m_SpotKind = ShadowMapKindFor(FeatureKind());
    if (m_SpotKind != 0) {
        char name[24];
        std::snprintf(name, sizeof(name), "SpotSM%d", int(m_Spots.size()));
        map->m_Texture = ShadowTexture(name, size);
    }
    if (map->m_Texture == nullptr) {
        DestroySpotShadowMap(map);
        return false;
    }
    map->m_Kind = m_SpotKind;
    map->CreateTargets();
    m_Spots.push_back(map);
    return true;
}

void CShadowMapManager::ResizeSpotShadowMaps(uint32_t size)
{
    size = ClampShadowMapSize(size, DeviceLimit());
    for (CShadowMap* map : m_Spots) {
        map->m_Size = size;
        if (map->m_Texture != nullptr && map->m_Texture->IsDynamic()) {
            CTexture* t = map->m_Texture;
            t->m_UsedWidth = t->m_Width = t->m_ImageWidth = size;
            t->m_UsedHeight = t->m_Height = t->m_ImageHeight = size;
            t->m_UsedDepth = t->m_Depth = t->m_ImageDepth = 1;
            t->SetInverseSizes();
        }
    }
}

void CShadowMapManager::ApplyShadowMapResize()
{
    auto apply = [](CTexture* t) {
        if (t != nullptr && t->IsDynamic())
            CTexture::ResizeDynamicTexture_Apply(t);
    };
    for (CHierarchicalShadowMap* map : m_Hierarchical) {
        if (map->m_Atlas)
            apply(map->m_Textures[0]);
        else
            for (CTexture* t : map->m_Textures)
                apply(t);
        map->CreateTargets();
    }
    for (CShadowMap* map : m_Spots) {
        apply(map->m_Texture);
        map->CreateTargets();
    }
    for (auto* list : {&m_FirstExtra, &m_SecondExtra})
        for (IShadowMap* map : *list)
            apply(map->GetTexture(0));
}

void CShadowMapManager::Clear()
{
    CLock lock;
    while (!m_FirstExtra.empty())
        DestroyExtraShadowMap(m_FirstExtra.back());
    while (!m_Hierarchical.empty())
        DestroyHierarchicalShadowMap(m_Hierarchical.back());
    while (!m_Spots.empty())
        DestroySpotShadowMap(m_Spots.back());
    while (!m_SecondExtra.empty())
        DestroyExtraShadowMap(m_SecondExtra.back());
    m_FirstExtra.shrink_to_fit();
    m_Hierarchical.shrink_to_fit();
    m_Spots.shrink_to_fit();
    m_SecondExtra.shrink_to_fit();
}

void CShadowMapManager::DestroyHierarchicalShadowMap(CHierarchicalShadowMap* map)
{
    if (map == nullptr)
        return;
    if (map->m_Atlas)
        CTextureManager::Get().Release(map->m_Textures[0]);
    else
        for (CTexture* t : map->m_Textures)
            CTextureManager::Get().Release(t);
    RemoveSwap(m_Hierarchical, map);
    delete map; // removes its callbacks and releases its targets
}

void CShadowMapManager::DestroySpotShadowMap(CShadowMap* map)
{
    if (map == nullptr)
        return;
    CTextureManager::Get().Release(map->m_Texture);
    RemoveSwap(m_Spots, map);
    delete map;
}

void CShadowMapManager::DestroyExtraShadowMap(IShadowMap* map)
{
    if (map == nullptr)
        return;
    CTextureManager::Get().Release(map->GetTexture(0));
    RemoveSwap(m_FirstExtra, map);
    RemoveSwap(m_SecondExtra, map);
    delete map;
}
