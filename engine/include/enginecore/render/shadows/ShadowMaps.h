#pragma once
// The default cube map and the shadow maps: one hierarchical map of four
// cascades for the sun (one atlas texture or four textures) and single maps
// for spot lights, all depth textures made as dynamic textures, rebuilt
// around device resets and resized when the video settings change.
//
// Creation, resizing and destruction run on the main thread under the
// renderer lock; the device callbacks run inside the back end's state change.
#include "enginecore/Export.h"

#include <cstdint>
#include <vector>

class CTexture;
class CRenderContext;
struct RRenderTargetSet;

/// The renderer's default cube texture (holds one reference).
class ENGINE_API CDynCubeMapManager {
public:
    static CDynCubeMapManager& Get();
    /// Replaces the default cube map by a texture loaded by name.
    void SetDefaultCubeMap(const char* name);
    /// Replaces it by `texture`, adding a reference (null clears it).
    void SetDefaultCubeMapTexture(CTexture* texture);
    void ReleaseDefaultCubeMap();
    CTexture* GetDefaultCubeMap() const { return m_Texture; }

private:
    CTexture* m_Texture = nullptr;
};

/// Cascade counts from scripts, kept within 1 to 4.
ENGINE_API uint32_t ClampCascadeCount(uint32_t count);

class ENGINE_API IShadowMap {
public:
    virtual ~IShadowMap();
    virtual uint32_t GetKind() = 0;
    virtual uint32_t GetCascadeCount() = 0;
    virtual void SetCascadeCount(uint32_t n) = 0;
    virtual CTexture* GetTexture(uint32_t i) = 0;
    virtual void BeginRender(CRenderContext* context, uint32_t cascade, bool clear) = 0;
    virtual void EndRender(CRenderContext* context, uint32_t cascade, bool flag) = 0;
    virtual uint32_t GetUsedCascadeCount() = 0;
    virtual void SetUsedCascadeCount(uint32_t n) = 0;
    virtual CTexture* GetCascadeTexture(uint32_t i) = 0;
    virtual void SetCascadeMatrix(uint32_t i, const float matrix[16], bool flip) = 0;
    virtual uint32_t GetCascadeMatrix(float out[16], uint32_t i) = 0;
    virtual void SetCascadeRange(uint32_t i, float a, float b) = 0;
    virtual void GetCascadeRange(uint32_t i, float* a, float* b) = 0;
    virtual void Reserved13() {}
    virtual uint32_t GetSize() = 0;
    virtual void SaveTextures(const char* path) = 0;
};

/// A spot light's map: one square depth texture.
class ENGINE_API CShadowMap : public IShadowMap {
public:
    explicit CShadowMap(uint32_t size);
    ~CShadowMap() override;
    uint32_t GetKind() override { return m_Kind; }
    uint32_t GetCascadeCount() override { return m_CascadeCount; }
    void SetCascadeCount(uint32_t n) override { m_CascadeCount = ClampCascadeCount(n); }
    CTexture* GetTexture(uint32_t) override { return m_Texture; }
    void BeginRender(CRenderContext* context, uint32_t cascade, bool clear) override;
    void EndRender(CRenderContext*, uint32_t, bool) override {}
    uint32_t GetUsedCascadeCount() override { return m_UsedCascadeCount; }
    void SetUsedCascadeCount(uint32_t n) override { m_UsedCascadeCount = ClampCascadeCount(n); }
    CTexture* GetCascadeTexture(uint32_t) override { return m_Texture; }
    void SetCascadeMatrix(uint32_t, const float*, bool) override {}
    uint32_t GetCascadeMatrix(float out[16], uint32_t i) override;
    void SetCascadeRange(uint32_t, float, float) override {}
    void GetCascadeRange(uint32_t, float*, float*) override {}
    uint32_t GetSize() override { return m_Size; }
    void SaveTextures(const char* path) override;

    void CreateTargets();
    void ReleaseTargets();
    static void OnDeviceLost(uint64_t self);
    static void OnDeviceRestored(uint64_t self);

    uint32_t m_Kind = 0;
    uint32_t m_Size;
    uint32_t m_CascadeCount = 1;
    uint32_t m_UsedCascadeCount = 1;
    CTexture* m_Texture = nullptr;
    RRenderTargetSet* m_Targets = nullptr;
};

/// The sun's four cascades.
class ENGINE_API CHierarchicalShadowMap : public IShadowMap {
public:
    CHierarchicalShadowMap(uint32_t cascadeSize, bool atlas);
    ~CHierarchicalShadowMap() override;
    uint32_t GetKind() override { return m_Kind; }
    uint32_t GetCascadeCount() override { return m_CascadeCount; }
    void SetCascadeCount(uint32_t) override { m_CascadeCount = 4; }
    CTexture* GetTexture(uint32_t i) override { return i < 4 ? m_Textures[i] : nullptr; }
    void BeginRender(CRenderContext* context, uint32_t cascade, bool clear) override;
    void EndRender(CRenderContext*, uint32_t, bool) override {}
    uint32_t GetUsedCascadeCount() override { return m_UsedCascadeCount; }
    void SetUsedCascadeCount(uint32_t) override { m_UsedCascadeCount = 4; }
    CTexture* GetCascadeTexture(uint32_t i) override { return GetTexture(i); }
    void SetCascadeMatrix(uint32_t i, const float matrix[16], bool flip) override;
    uint32_t GetCascadeMatrix(float out[16], uint32_t i) override;
    void SetCascadeRange(uint32_t i, float a, float b) override;
    void GetCascadeRange(uint32_t i, float* a, float* b) override;
    uint32_t GetSize() override { return m_Atlas ? m_Size / 2 : m_Size; }
    void SaveTextures(const char* path) override;

    void SetSize(uint32_t size);
    void CreateTargets();
    void ReleaseTargets();
    static void OnDeviceLost(uint64_t self);
    static void OnDeviceRestored(uint64_t self);

    uint32_t m_Kind = 0;
    uint32_t m_Size;
    uint32_t m_CascadeCount = 1;
    uint32_t m_UsedCascadeCount = 1;
    bool m_Atlas;
    float m_Viewports[4][4] = {};
    CTexture* m_Textures[4] = {};
    float m_Matrices[4][16] = {};
    RRenderTargetSet* m_Targets[4] = {};
    float m_RangeA[4] = {};
    float m_RangeB[4] = {};
};

class ENGINE_API CShadowMapManager {
public:
    static void Create();
    static void Destroy();
    bool Initialize();
    bool CreateHierarchicalShadowMap(uint32_t cascadeSize, bool atlas);
    bool CreateSpotShadowMap(uint32_t size);
    void ResizeSpotShadowMaps(uint32_t size);
    void ApplyShadowMapResize();
    void Clear();
    void DestroyHierarchicalShadowMap(CHierarchicalShadowMap* map);
    void DestroySpotShadowMap(CShadowMap* map);
    void DestroyExtraShadowMap(IShadowMap* map);

    std::vector<CHierarchicalShadowMap*> m_Hierarchical;
    uint32_t m_HierarchicalKind = 0;
    std::vector<IShadowMap*> m_FirstExtra;
    std::vector<CShadowMap*> m_Spots;
    uint32_t m_SpotKind = 0;
    std::vector<IShadowMap*> m_SecondExtra;
    void* m_Effect = nullptr;
    void* m_SecondEffect = nullptr;
    bool m_Initialised = false;
};

ENGINE_API extern CShadowMapManager* g_ShadowMapManager;

/// The shadow-map kind of a feature-level kind (0: no shadow maps).
ENGINE_API uint32_t ShadowMapKindFor(uint32_t featureLevelKind);
/// Sizes from scripts and settings, clamped to the device's limit (and to 1).
ENGINE_API uint32_t ClampShadowMapSize(uint32_t size, uint32_t deviceLimit);
