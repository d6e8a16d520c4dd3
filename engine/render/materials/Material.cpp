// The material handle over a pack's material record.
#include "enginecore/render/materials/Material.h"

#include "enginecore/render/textures/TextureManager.h"

namespace {

/// The list a material without a record answers.
const ksl::vector<uint32_t>& EmptyAttributes()
{
    static const ksl::vector<uint32_t> s_Empty;
    return s_Empty;
}

} // namespace

void CMaterialRecordPass::CommitState(CRenderContext& context)
{
    if (m_Commit != nullptr)
        m_Commit(*this, context);
}

const char* IMaterial::GetName()
{
    if (m_Record == nullptr)
        return nullptr;
    if (!m_Record->m_OwnName.empty())
        return m_Record->m_OwnName.c_str();
    return m_Record->m_Entry != nullptr ? m_Record->m_Entry->m_Name : nullptr;
}

uint32_t* IMaterial::GetTemplateKey(uint32_t* out)
{
    if (out != nullptr)
        *out = uint32_t(GetTemplateKeyHigh()) * 65536u + GetTemplateKeyLow();
    return out;
}

uint16_t IMaterial::GetTemplateKeyHigh()
{
    return m_Record != nullptr && m_Record->m_Template != nullptr ? m_Record->m_Template->m_KeyHigh : 0;
}

uint16_t IMaterial::GetTemplateKeyLow()
{
    return m_Record != nullptr && m_Record->m_Template != nullptr ? m_Record->m_Template->m_KeyLow : 0;
}

uint32_t IMaterial::GetTemplateWord()
{
    return m_Record != nullptr && m_Record->m_Template != nullptr ? m_Record->m_Template->m_Word : 0;
}

const ksl::vector<uint32_t>& IMaterial::GetRequiredAttributes()
{
    if (m_Record == nullptr || m_Record->m_Template == nullptr)
        return EmptyAttributes();
    return m_Record->m_Template->m_RequiredAttributes;
}

uint16_t IMaterial::GetLoadFlags()
{
    return m_Record != nullptr && m_Record->m_Template != nullptr ? m_Record->m_Template->m_LoadFlags : 0;
}

uint8_t IMaterial::GetTemplateByte()
{
    return m_Record != nullptr && m_Record->m_Template != nullptr ? m_Record->m_Template->m_Byte : 0;
}

IMaterialReflection* IMaterial::CreateReflection() { return m_Record != nullptr ? new MtlRefl(m_Record) : nullptr; }

bool IMaterial::HasOwnName() { return m_Record != nullptr && !m_Record->m_OwnName.empty(); }

bool IMaterial::SetTexture(uint32_t index, CTexture* texture)
{
    // Only cloned materials (own name) change textures; shared ones would
    // change for every holder.
    if (m_Record == nullptr || !HasOwnName() || index >= m_Record->m_TextureCount)
        return false;
    if (texture != nullptr)
        texture->AddRef();
    CTexture* old = m_Record->m_Textures[index].m_Texture;
    if (old != nullptr)
        CTextureManager::Get().Release(old);
    m_Record->m_Textures[index].m_Texture = texture;
    return true;
}

bool IMaterial::ChangeTextureByName(uint32_t index, const char* name)
{
    if (name == nullptr)
        return false;
    CTexture* texture = CTextureManager::Get().LoadTexture(name, 1, 0, "IMaterial::ChangeTextureByName");
    if (texture == nullptr)
        return false;
    const bool changed = SetTexture(index, texture);
    CTextureManager::Get().Release(texture);
    return changed;
}

uint32_t IMaterial::GetTextureCount() { return m_Record != nullptr ? m_Record->m_TextureCount : 0; }

const char* IMaterial::GetTextureName(uint32_t index)
{
    if (m_Record == nullptr || m_Record->m_Pack == nullptr || m_Record->m_Entry == nullptr ||
        index >= m_Record->m_TextureCount)
        return nullptr;
    const SMaterialPackEntry* entry = m_Record->m_Entry;
    return index < entry->m_TextureNameCount && entry->m_TextureNames != nullptr ? entry->m_TextureNames[index]
                                                                                 : nullptr;
}

uint32_t IMaterial::GetKey() { return m_Record != nullptr ? m_Record->m_Key : 0; }

void IMaterial::AddRef()
{
    if (m_Record != nullptr)
        m_Record->m_RefCount.fetch_add(1, std::memory_order_relaxed);
}

bool IMaterial::Release()
{
    return m_Record != nullptr && m_Record->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

int32_t IMaterial::GetRefCount() { return m_Record != nullptr ? m_Record->m_RefCount.load() : -1; }

IMaterialPass* IMaterial::GetPass(uint32_t technique)
{
    // Technique ids are 0-63; 255 means none and is never an index.
    if (m_Record == nullptr || technique >= 64)
        return nullptr;
    const uint32_t count =
        m_Record->m_PassCount < SMaterialRecord::MAX_PASSES ? m_Record->m_PassCount : SMaterialRecord::MAX_PASSES;
    for (uint32_t i = 0; i < count; ++i)
        if (m_Record->m_Techniques[i] == technique)
            return &m_Record->m_Passes[i];
    if (technique == 1 && m_Record->m_Fallback < count)
        return &m_Record->m_Passes[m_Record->m_Fallback];
    return nullptr;
}

uint32_t IMaterial::GetEntryWord() { return m_Record != nullptr ? m_Record->m_EntryWord : 0; }

bool IMaterial::UsesParameter(uint32_t id)
{
    if (m_Record == nullptr)
        return false;
    for (uint32_t p = 0; p < GetPassCount(); ++p) {
        const SMaterialTemplatePass* t = m_Record->m_Passes[p].m_TemplateData;
        if (t == nullptr)
            continue;
        for (uint32_t s = 0; s < SMaterialTemplatePass::STAGES; ++s)
            for (uint32_t e = 0; t->m_Tables[s] != nullptr && e < t->m_Counts[s]; ++e) {
                const uint16_t entry = t->m_Tables[s][e];
                if ((entry & 7) == 2 && (entry >> 7) == (id & 0x1FF))
                    return true;
            }
    }
    return false;
}

uint32_t IMaterial::GetPassCount()
{
    if (m_Record == nullptr)
        return 0;
    return m_Record->m_PassCount < SMaterialRecord::MAX_PASSES ? m_Record->m_PassCount : SMaterialRecord::MAX_PASSES;
}

uint8_t IMaterial::GetPassTechnique(uint32_t index)
{
    return index < GetPassCount() ? m_Record->m_Techniques[index] : uint8_t(NO_TECHNIQUE);
}

IMaterialPass* IMaterial::GetPassAt(uint32_t index)
{
    return index < GetPassCount() ? &m_Record->m_Passes[index] : nullptr;
}

uint8_t IMaterial::GetFallbackPassIndex()
{
    return m_Record != nullptr && m_Record->m_Fallback < GetPassCount() ? m_Record->m_Fallback : NO_FALLBACK;
}

uint16_t IMaterial::GetSortId() { return m_Record != nullptr ? m_Record->m_SortId : 0; }

INullMaterial::INullMaterial(const char* name, uint32_t loadFlags, uint32_t key)
    : m_Name(name != nullptr ? name : ""), m_LoadFlags(loadFlags), m_Key(key)
{
}

uint32_t* INullMaterial::GetTemplateKey(uint32_t* out)
{
    if (out != nullptr)
        *out = 0;
    return out;
}
