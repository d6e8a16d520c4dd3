// Patch packs: two shipped packs may be corrected by a ".rpacz" beside them
// (and read from a ".rpaco" replacement base). The patch's tables are merged
// into the base's once while the base opens; its data stays in its own file.
#include "enginecore/resources/ResourceDataPack.h"

#include <strings.h>

#include "PackLog.h"
#include "enginecore/kernel/resources/ResourceTypes.h"
#include "vfsys/fs/FileNames.h"
#include "vfsys/fs/Open.h"

using rpack::RoundUp;

namespace {

bool HasPatch(const char* path)
{
    const ksl::string_base<char> name = fs::filename_get_name(path);
    return strcasecmp(name.c_str(), "ruzavarur_ed") == 0 || strcasecmp(name.c_str(), "wasteland_final_pc") == 0;
}

constexpr uint32_t NOT_KEPT = 0xFFFFFFFFu;

} // namespace

int32_t CResourceDataPack::LookupPatch(ksl::string_base<char>& path)
{
    if (!HasPatch(path.c_str()))
        return 0;
    const ksl::string_base<char> patchPath = fs::filename_build_path_v(path.c_str(), "%P%N.rpacz");
    if (patchPath.empty() || !fs::does_file_exist(patchPath.c_str()))
        return 0;
    const ksl::string_base<char> basePath = fs::filename_build_path_v(path.c_str(), "%P%N.rpaco");
    const bool replaceBase = !basePath.empty() && fs::does_file_exist(basePath.c_str());
    m_Patch = new CResourceDataPack();
    const int32_t rc = m_Patch->OpenPack(patchPath.c_str(), FRDPOpen::IS_PATCH);
    if (rc < 0) {
        RP_ERRR("failed to open patch rpack: %s\n", patchPath.c_str());
        return rc;
    }
    if (replaceBase)
        path = basePath;
    return 0;
}

int32_t CResourceDataPack::ApplyPatchHeaders(const char* path)
{
    CResourceDataPack& patch = *m_Patch;
    const uint32_t a = Alignment();

    // Type map; a patch type the base lacks, or one stored the other way
    // (per part against per type), cannot be merged.
    std::vector<uint32_t> typeMap(patch.m_Types.size(), 0);
    for (size_t i = 0; i < patch.m_Types.size(); ++i) {
        const RDPResourceTypeHeader& ph = patch.m_Types[i].m_Header;
        size_t j = 0;
        while (j < m_Types.size() && m_Types[j].m_Header.TypeId() != ph.TypeId())
            ++j;
        if (j == m_Types.size()) {
            RP_ERRR("Patch rpack type %s was not found in base pack '%s': merging such a patch is not supported\n",
                    GetResourceTypeName(ph.TypeId()), path);
            return EResPackErrorCode::E_FORMAT;
        }
        if (m_Types[j].m_Header.IsPerPart() != ph.IsPerPart()) {
            RP_ERRR("Patch rpack type %s of '%s' is stored per %s, the base per %s\n", GetResourceTypeName(ph.TypeId()),
                    path, ph.IsPerPart() ? "part" : "type", ph.IsPerPart() ? "type" : "part");
            return EResPackErrorCode::E_FORMAT;
        }
        typeMap[i] = uint32_t(j);
    }

    // Base resources that a patch resource of the same type and name replaces.
    std::vector<bool> replaced(m_Logical.size(), false);
    for (const RDPLogicalResource& pl : patch.m_Logical) {
        const RDPLogicalResource* found = FindLogicalResource(pl.TypeId(), patch.NameAt(pl.m_NameIndex));
        if (found != nullptr)
            replaced[size_t(found - m_Logical.data())] = true;
    }

    for (size_t i = 0; i < patch.m_Types.size(); ++i) {
        SType& bt = m_Types[typeMap[i]];
        const RDPResourceTypeHeader& ph = patch.m_Types[i].m_Header;
        if (bt.m_Header.TypeId() == 33)
            bt.m_Header.m_Flags = (bt.m_Header.m_Flags & ~(0x1Fu << 16)) | (ph.m_Flags & (0x1Fu << 16));
        bt.m_PatchHeader = ph;
    }

    // Sizes of the base data per type, replaced resources included: the
    // patch's data goes after them.
    std::vector<uint64_t> sums(m_Types.size(), 0);
    std::vector<RDPLogicalResource> kept;
    kept.reserve(m_Logical.size() + patch.m_Logical.size());
    for (size_t li = 0; li < m_Logical.size(); ++li) {
        const RDPLogicalResource& l = m_Logical[li];
        const uint32_t first = l.FirstPart();
        for (uint32_t p = first; p < first + l.PartCount(); ++p) {
            SPart& part = m_Parts[p];
            const int32_t ti = TypeIndexOf(part);
            if (ti >= 0 && (part.m_Header.m_PartFlags & RDPResourceEntryHeader::PART_SHARED) == 0)
                sums[ti] += RoundUp(part.m_Header.m_Size, m_Types[ti].m_Header.Alignment());
            if (replaced[li]) {
                part.m_Header = RDPResourceEntryHeader{0xFF, 0xFF, 0xFFFF, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
            }
            else {
                part.m_Header.m_LogicalIndex = uint16_t(kept.size());
            }
        }
        if (!replaced[li])
            kept.push_back(l);
    }
    for (size_t i = 0; i < m_Types.size(); ++i) {
        if (sums[i] == 0)
            continue;
        const uint32_t unit = m_Types[i].m_Header.Storage() <= ERDPStorage::UNCOMPRESSED_PART ? a : 1;
        const uint64_t base = RoundUp(sums[i], unit);
        if (base > 0xFFFFFFFFu) {
            RP_ERRR("Patch of '%s' does not fit: type %s holds %llu bytes\n", path,
                    GetResourceTypeName(m_Types[i].m_Header.TypeId()), (unsigned long long)base);
            return EResPackErrorCode::E_FORMAT;
        }
        m_Types[i].m_PatchBase = uint32_t(base);
        m_Types[i].m_State |= TYPE_HAS_PATCH;
    }

    // Patch resources whose first part is empty only remove; the others are
    // added after the kept base resources. Dropped parts and resources would
    // shift every later index, so both are remapped through tables.
    const uint32_t basePartCount = uint32_t(m_Parts.size());
    const uint32_t baseNameCount = uint32_t(m_NameOffsets.size());
    std::vector<uint32_t> logicalMap(patch.m_Logical.size(), NOT_KEPT);
    uint32_t nextLogical = uint32_t(kept.size());
    for (size_t i = 0; i < patch.m_Logical.size(); ++i)
        if (patch.m_Parts[patch.m_Logical[i].FirstPart()].m_Header.m_Size != 0)
            logicalMap[i] = nextLogical++;
    std::vector<uint32_t> partMap(patch.m_Parts.size(), NOT_KEPT);
    uint32_t nextPart = basePartCount;
    for (size_t i = 0; i < patch.m_Parts.size(); ++i)
        if (patch.m_Parts[i].m_Header.m_Size != 0)
            partMap[i] = nextPart++;
    if (nextPart > 0x10000u || nextLogical > 0x10000u || baseNameCount + patch.m_NameOffsets.size() > 0x10000u) {
        RP_ERRR("Patch of '%s' does not fit: %u parts, %u resources after the merge\n", path, nextPart, nextLogical);
        return EResPackErrorCode::E_FORMAT;
    }

    const uint32_t baseNameBytes = uint32_t(m_NameBlock.size());
    m_NameBlock.insert(m_NameBlock.end(), patch.m_NameBlock.begin(), patch.m_NameBlock.end());
    for (uint32_t off : patch.m_NameOffsets)
        m_NameOffsets.push_back(off + baseNameBytes);

    for (size_t i = 0; i < patch.m_Parts.size(); ++i) {
        if (partMap[i] == NOT_KEPT)
            continue;
        SPart part;
        part.m_Header = patch.m_Parts[i].m_Header;
        RDPResourceEntryHeader& h = part.m_Header;
        const bool hasType = h.m_TypeIndex != RDPResourceEntryHeader::NO_TYPE;
        if (hasType)
            h.m_TypeIndex = uint8_t(typeMap[h.m_TypeIndex]);
        const uint32_t owner = h.m_LogicalIndex < logicalMap.size() ? logicalMap[h.m_LogicalIndex] : NOT_KEPT;
        h.m_LogicalIndex = uint16_t(owner == NOT_KEPT ? 0xFFFF : owner);
        if (h.m_PartFlags & RDPResourceEntryHeader::PART_SHARED) {
            const uint32_t target = h.m_Extra < partMap.size() ? partMap[h.m_Extra] : NOT_KEPT;
            h.m_Extra = target;
        }
        h.m_PartFlags |= RDPResourceEntryHeader::PART_FROM_PATCH;
        if (hasType && !m_Types[h.m_TypeIndex].m_Header.IsPerPart())
            h.m_Offset += m_Types[h.m_TypeIndex].m_PatchBase;
        m_Parts.push_back(part);
    }

    for (size_t i = 0; i < patch.m_Logical.size(); ++i) {
        if (logicalMap[i] == NOT_KEPT)
            continue;
        const RDPLogicalResource& pl = patch.m_Logical[i];
        const uint32_t first = pl.FirstPart();
        uint32_t count = 0;
        for (uint32_t p = first; p < first + pl.PartCount(); ++p)
            count += partMap[p] != NOT_KEPT ? 1 : 0;
        RDPLogicalResource l;
        l.m_Word =
            (pl.m_Word & 0xFF000000u) |
            (pl.m_Word & (RDPLogicalResource::COMPILER | RDPLogicalResource::HIDDEN | RDPLogicalResource::TEXTURE)) |
            ((count - 1) << 18) | RDPLogicalResource::FROM_PATCH | partMap[first];
        l.m_NameIndex = uint16_t(pl.m_NameIndex + baseNameCount);
        kept.push_back(l);
    }
    m_Logical.swap(kept);

    patch.m_Types.clear();
    patch.m_Parts.clear();
    patch.m_Logical.clear();
    patch.m_NameOffsets.clear();
    patch.m_NameBlock.clear();
    return 0;
}
