#pragma once
// Small table walks shared by the PC platform files.
#include <cstdint>
#include <string>

#include "enginecore/resources/ResourceDataPack.h"

namespace rlr {

/// Every visible logical resource of the type, in pack order.
template <class F>
void ForEachResource(CResourceDataPack* pack, uint32_t typeId, F&& f)
{
    for (size_t i = 0; i < pack->m_Logical.size(); ++i) {
        const RDPLogicalResource& l = pack->m_Logical[i];
        if (l.TypeId() == typeId && (l.m_Word & RDPLogicalResource::HIDDEN) == 0)
            f(&l);
    }
}

/// The first type record of the id, or null.
inline CResourceDataPack::SType* FindType(CResourceDataPack* pack, uint32_t typeId)
{
    for (CResourceDataPack::SType& t : pack->m_Types)
        if (t.m_Header.TypeId() == typeId)
            return &t;
    return nullptr;
}

inline void FreeTypeMemory(CResourceDataPack* pack, uint32_t typeId)
{
    if (CResourceDataPack::SType* t = FindType(pack, typeId))
        pack->FreeTypeMemory(*t);
}

/// Sets the on-demand bit of every part of the resource.
inline void MarkAllPartsOnDemand(CResourceDataPack* pack, const RDPLogicalResource* l, bool on)
{
    const uint32_t first = l->FirstPart();
    for (uint32_t p = first; p < first + l->PartCount() && p < pack->m_Parts.size(); ++p) {
        uint8_t& f = pack->m_Parts[p].m_Header.m_PartFlags;
        f = on ? uint8_t(f | RDPResourceEntryHeader::PART_ONDEMAND)
               : uint8_t(f & ~RDPResourceEntryHeader::PART_ONDEMAND);
    }
}

inline const char* ResourceName(const CResourceDataPack* pack, const RDPLogicalResource* l)
{
    return pack->NameAt(l->m_NameIndex);
}

/// ".dds" when the name has no full stop, then lower case (ASCII letters).
inline std::string TextureName(const char* name)
{
    std::string s(name != nullptr ? name : "");
    if (s.find('.') == std::string::npos)
        s += ".dds";
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

} // namespace rlr
