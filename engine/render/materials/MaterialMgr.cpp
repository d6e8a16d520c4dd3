// Per-texture quality given by materials, and the built-in material source.
#include "enginecore/render/materials/MaterialMgr.h"

#include "enginecore/render/materials/Material.h"
#include "vfsys/Log.h"

#include <cctype>
#include <cstring>

/// A built-in material: its record, its name and its handle. The manager
/// keeps one reference so built-ins live as long as the manager.
struct CMaterialMgr::SBuiltIn {
    SMaterialRecord m_Record;
    SMaterialPackEntry m_Entry;
    SMaterialTemplate m_Template;
    std::string m_Name;
    IMaterial m_Handle;
};

CMaterialMgr::CMaterialMgr()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Default = AddBuiltInLocked(KeyOf(DEFAULT_NAME), DEFAULT_NAME, 0, nullptr, nullptr);
}

CMaterialMgr::~CMaterialMgr() = default;

CMaterialMgr& CMaterialMgr::Get()
{
    static CMaterialMgr s_Manager;
    return s_Manager;
}

int32_t CMaterialMgr::GetTextureQuality(const char* textureName)
{
    if (textureName == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto it = m_Quality.find(textureName);
    return it != m_Quality.end() ? it->second : 0;
}

void CMaterialMgr::SetTextureQuality(const char* textureName, int32_t quality)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Quality[textureName] = quality;
}

void CMaterialMgr::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Quality.clear();
}

std::string CMaterialMgr::KeyOf(const char* name)
{
    const char* base = name;
    for (const char* p = name; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    std::string key(base);
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

CMaterialMgr::SBuiltIn* CMaterialMgr::AddBuiltInLocked(const std::string& key, const char* name, uint8_t technique,
                                                       const void* program,
                                                       void (*commit)(const CMaterialRecordPass&, CRenderContext&))
{
    auto& slot = m_BuiltIns[key];
    if (slot == nullptr)
        slot = std::make_unique<SBuiltIn>();
    SBuiltIn& b = *slot;
    b.m_Name = name;
    b.m_Entry.m_Name = b.m_Name.c_str();
    b.m_Record.m_Entry = &b.m_Entry;
    b.m_Record.m_Template = &b.m_Template;
    b.m_Record.m_PassCount = 1;
    b.m_Record.m_Techniques[0] = technique;
    b.m_Record.m_Passes[0].m_Owner = &b.m_Record;
    b.m_Record.m_Passes[0].m_Program = program;
    b.m_Record.m_Passes[0].m_Commit = commit;
    b.m_Handle.m_Record = &b.m_Record;
    return &b;
}

void CMaterialMgr::RegisterBuiltIn(const char* name, uint8_t technique, const void* program,
                                   void (*commit)(const CMaterialRecordPass& pass, CRenderContext& context))
{
    if (name == nullptr || *name == '\0')
        return;
    std::lock_guard<std::mutex> lock(m_Lock);
    SBuiltIn* b = AddBuiltInLocked(KeyOf(name), name, technique, program, commit);
    if (KeyOf(name) == DEFAULT_NAME)
        m_Default = b;
}

IMaterial* CMaterialMgr::LoadMaterial(CVarSet*, const char* name, uint32_t flags, const char* caller)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    SBuiltIn* found = nullptr;
    if (name != nullptr) {
        const auto it = m_BuiltIns.find(KeyOf(name));
        if (it != m_BuiltIns.end())
            found = it->second.get();
    }
    if (found == nullptr) {
        LOG_LINE(Log::ELevel::WARN, "MatMgr", "Missing material '%s' & %04X (%s) used by '%s'\n",
                 name != nullptr ? name : "", flags, name != nullptr ? name : "", caller != nullptr ? caller : "");
        found = m_Default;
    }
    found->m_Handle.AddRef();
    return &found->m_Handle;
}

void CMaterialMgr::AddRef(IMaterial* material)
{
    if (material != nullptr)
        material->AddRef();
}

void CMaterialMgr::ReleaseMaterial(IMaterial** material)
{
    if (material == nullptr || *material == nullptr)
        return;
    // Built-ins keep the manager's own reference, so the count never ends
    // them here.
    (*material)->Release();
    *material = nullptr;
}

IMaterial* CMaterialMgr::GetDefaultMaterial()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return &m_Default->m_Handle;
}

bool CMaterialMgr::IsDefaultMaterial(const IMaterial* material) const
{
    return m_Default != nullptr && material == &m_Default->m_Handle;
}
