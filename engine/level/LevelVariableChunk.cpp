// Saving and loading every registered variable's value in the level's set.
// Layout: five groups (int, float, string, vec3, vec4), each a 32-bit count
// and then, per variable, its name (32-bit length and bytes) and its value
// (int32, float, string, three floats, four floats). All little-endian.
#include "enginecore/level/Level.h"
#include "enginecore/render/vars/VarMgr.h"
#include "enginecore/render/vars/VarSet.h"

#include "vfsys/Log.h"

#include <cstring>

namespace {

constexpr uint16_t GROUP_ORDER[] = {EVarType::INT, EVarType::FLOAT, EVarType::STRING, EVarType::VEC3, EVarType::VEC4};
/// Longest name or text value a chunk may hold.
constexpr uint32_t MAX_TEXT = 64 * 1024;

void PutBytes(ksl::vector<uint8_t>& out, const void* data, uint32_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < size; ++i)
        out.push_back(bytes[i]);
}

void PutU32(ksl::vector<uint8_t>& out, uint32_t value) { PutBytes(out, &value, sizeof(value)); }

void PutText(ksl::vector<uint8_t>& out, const char* text)
{
    const uint32_t n = text != nullptr ? uint32_t(std::strlen(text)) : 0;
    PutU32(out, n);
    PutBytes(out, text, n);
}

/// A bounded reader over the chunk's bytes.
struct SReader {
    const uint8_t* m_Data;
    uint32_t m_Size;
    uint32_t m_At = 0;

    bool Get(void* out, uint32_t size)
    {
        if (size > m_Size - m_At)
            return false;
        std::memcpy(out, m_Data + m_At, size);
        m_At += size;
        return true;
    }
    bool GetText(ksl::string& out)
    {
        uint32_t n = 0;
        if (!Get(&n, sizeof(n)) || n > MAX_TEXT || n > m_Size - m_At)
            return false;
        out = ksl::string(reinterpret_cast<const char*>(m_Data + m_At), n);
        m_At += n;
        return true;
    }
};

} // namespace

void CLevel::SaveVariables(ksl::vector<uint8_t>& chunk)
{
    CVarSet* set = GetVarSet();
    for (const uint16_t type : GROUP_ORDER) {
        if (g_VarMgr == nullptr) {
            PutU32(chunk, 0);
            continue;
        }
        std::lock_guard<std::recursive_mutex> lock(g_VarMgr->GetLock());
        const CVarMgr::VarList* list = g_VarMgr->GetList(type);
        PutU32(chunk, list != nullptr ? list->size() : 0);
        if (list == nullptr)
            continue;
        for (const CVar* var : *list) {
            PutText(chunk, var->m_Name);
            switch (type) {
            case EVarType::INT: {
                const int32_t v = set != nullptr ? static_cast<const CVarInt*>(var)->Read(set) : 0;
                PutBytes(chunk, &v, sizeof(v));
                break;
            }
            case EVarType::FLOAT: {
                const float v = set != nullptr ? static_cast<const CVarFloat*>(var)->Read(set) : 0.0f;
                PutBytes(chunk, &v, sizeof(v));
                break;
            }
            case EVarType::STRING: {
                const ksl::string v = set != nullptr ? static_cast<const CVarString*>(var)->Read(set) : ksl::string();
                PutText(chunk, v.c_str());
                break;
            }
            case EVarType::VEC3: {
                const vec3 v = set != nullptr ? static_cast<const CVarVec3*>(var)->Read(set) : vec3();
                const float xyz[3] = {v.x, v.y, v.z};
                PutBytes(chunk, xyz, sizeof(xyz));
                break;
            }
            default: {
                const vec4 v = set != nullptr ? static_cast<const CVarVec4*>(var)->Read(set) : vec4();
                const float xyzw[4] = {v.x, v.y, v.z, v.w};
                PutBytes(chunk, xyzw, sizeof(xyzw));
                break;
            }
            }
        }
    }
}

bool CLevel::LoadVariables(const uint8_t* data, uint32_t size)
{
    SReader reader{data, data != nullptr ? size : 0};
    CVarSet* set = GetVarSet();
    for (const uint16_t type : GROUP_ORDER) {
        uint32_t count = 0;
        if (!reader.Get(&count, sizeof(count)))
            goto cut;
        for (uint32_t i = 0; i < count; ++i) {
            ksl::string name;
            if (!reader.GetText(name))
                goto cut;
            // An unknown name, or one of another type, is skipped: its
            // value's size follows from the group.
            switch (type) {
            case EVarType::INT: {
                int32_t v = 0;
                if (!reader.Get(&v, sizeof(v)))
                    goto cut;
                if (g_VarMgr != nullptr)
                    g_VarMgr->SetInt(name.c_str(), v, set);
                break;
            }
            case EVarType::FLOAT: {
                float v = 0.0f;
                if (!reader.Get(&v, sizeof(v)))
                    goto cut;
                if (g_VarMgr != nullptr)
                    g_VarMgr->SetFloat(name.c_str(), v, set);
                break;
            }
            case EVarType::STRING: {
                ksl::string v;
                if (!reader.GetText(v))
                    goto cut;
                if (g_VarMgr != nullptr)
                    g_VarMgr->SetString(name.c_str(), v.c_str(), set);
                break;
            }
            case EVarType::VEC3: {
                float xyz[3];
                if (!reader.Get(xyz, sizeof(xyz)))
                    goto cut;
                if (g_VarMgr != nullptr)
                    g_VarMgr->SetVec3(name.c_str(), vec3(xyz[0], xyz[1], xyz[2]), set);
                break;
            }
            default: {
                float xyzw[4];
                if (!reader.Get(xyzw, sizeof(xyzw)))
                    goto cut;
                if (g_VarMgr != nullptr)
                    g_VarMgr->SetVec4(name.c_str(), vec4(xyzw[0], xyzw[1], xyzw[2], xyzw[3]), set);
                break;
            }
            }
        }
    }
    return true;
cut:
    LOG_FUNC(Log::ELevel::ERRR, "Level", "CLevel::LoadVariables", "Variables of level %s are cut at byte %u of %u\n",
             m_LevelName.c_str(), reader.m_At, reader.m_Size);
    return false;
}
