#pragma once
// The material manager as the front end sees it: a per-texture quality (0 =
// none given) that texture registration reads, and a small built-in material
// source behind LoadMaterial/AddRef/ReleaseMaterial. The built-in source
// serves the materials the front end names itself, each registered with one
// pass by the module that owns its program; any other name answers the
// default material with a WARN line. It is replaced whole when the material
// packs land.
#include "enginecore/Export.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class CVarSet;
class CRenderContext;
class IMaterial;
class CMaterialRecordPass;

class ENGINE_API CMaterialMgr {
public:
    static constexpr const char* DEFAULT_NAME = "default";

    CMaterialMgr();
    ~CMaterialMgr();
    static CMaterialMgr& Get();
    /// Quality of the texture name, 0 when no material gives one.
    int32_t GetTextureQuality(const char* textureName);
    void SetTextureQuality(const char* textureName, int32_t quality);
    void Clear();

    /// The material of that name (compared without case and folder) with a
    /// reference for the caller; an unknown name logs "Missing material" at
    /// WARN and answers the default material, also referenced.
    IMaterial* LoadMaterial(CVarSet* set, const char* name, uint32_t flags, const char* caller);
    void AddRef(IMaterial* material);
    /// Drops one reference and empties the pointer (null pointers are left alone).
    void ReleaseMaterial(IMaterial** material);
    IMaterial* GetDefaultMaterial();
    bool IsDefaultMaterial(const IMaterial* material) const;
    /// Adds or replaces a built-in material of one pass of `technique`.
    void RegisterBuiltIn(const char* name, uint8_t technique, const void* program,
                         void (*commit)(const CMaterialRecordPass& pass, CRenderContext& context));

private:
    struct SBuiltIn;
    static std::string KeyOf(const char* name);
    SBuiltIn* AddBuiltInLocked(const std::string& key, const char* name, uint8_t technique, const void* program,
                               void (*commit)(const CMaterialRecordPass&, CRenderContext&));

    std::mutex m_Lock;
    std::unordered_map<std::string, int32_t> m_Quality;
    std::unordered_map<std::string, std::unique_ptr<SBuiltIn>> m_BuiltIns;
    SBuiltIn* m_Default = nullptr;
};
