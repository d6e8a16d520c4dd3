// Opening a resource pack: header, tables and their checks, the data file for
// asynchronous reads, and the queries the runtime makes on the tables.
#include "enginecore/resources/ResourceDataPack.h"

#include <cerrno>
#include <cstring>
#include <strings.h>

#include "PackLog.h"
#include "enginecore/kernel/resources/ResourceTypes.h"
#include "enginecore/resources/ResourcePackRuntime.h"
#include "vfsys/fs/AsyncRequest.h"
#include "vfsys/fs/CachedFile.h"
#include "vfsys/fs/FileNames.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/NativeFile.h"

using rpack::RoundUp;

namespace {

constexpr uint64_t FOUR_GIB = uint64_t(1) << 32;

// Reads one table; false (and the read error line) on a short read.
bool ReadTable(fs::ifile& file, void* into, uint64_t size, const char* path)
{
    if (size == 0)
        return true;
    if (file.read(into, size) != size) {
        RP_ERRR("Read error %d while reading file '%s'!\n", errno, path);
        return false;
    }
    return true;
}

} // namespace

CResourceDataPack::CResourceDataPack() : m_IoContext(SFsAsyncRequest::Create())
{
    GetResourcePackRuntime().AddPack(this);
}

CResourceDataPack::~CResourceDataPack()
{
    delete m_Patch;
    m_Patch = nullptr;
    m_State &= ~STATE_KEEP_OPEN;
    fs::close(m_File);
    m_File = nullptr;
    if (m_IoContext != nullptr)
        m_IoContext->Release();
    for (SFsAsyncRequest* r : m_ReadAhead)
        if (r != nullptr)
            r->Release();
    FreeAllResourceMemory();
    GetResourcePackRuntime().RemovePack(this);
}

int32_t CResourceDataPack::OpenPack(const char* path, uint32_t flags)
{
    ksl::string_base<char> name(path != nullptr ? path : "");
    if ((flags & (FRDPOpen::NO_PATCH | FRDPOpen::IS_PATCH)) == 0) {
        const int32_t rc = LookupPatch(name);
        if (rc < 0)
            return rc;
    }
    m_OpenFlags = flags;
    const FFSOpenFlags::FLAGS openFlags = (flags & FRDPOpen::VIRTUAL_FILE) ? FFSOpenFlags::VIRTUAL : FFSOpenFlags::NONE;
    {
        fs::cachedrdfile reader(64 * 1024);
        SFsFile* handle = fs::open_native(nullptr, name.c_str(), EFSMode::READ, openFlags);
        if (handle == nullptr) {
            RP_ERRR("Cannot open resource data pack using location '%s'!\n", name.c_str());
            return EResPackErrorCode::E_OPEN;
        }
        reader.open_from_handle(handle);
        int32_t rc = OpenAndValidate(reader, name.c_str());
        if (rc == 0)
            rc = LoadHeaders(reader, name.c_str(), reader.length());
        if (rc < 0)
            return rc;
        MarkOnDemandTypes(flags);
    }
    const int32_t rc = InitializeOverlappedIO(name.c_str(), flags);
    if (rc < 0)
        return rc;
    if (m_Patch != nullptr)
        return ApplyPatchHeaders(name.c_str());
    return 0;
}

int32_t CResourceDataPack::OpenAndValidate(fs::ifile& reader, const char* path)
{
    const uint64_t length = reader.length();
    if (length == fs::INVALID_SIZE) {
        RP_ERRR("Read error %d while reading file '%s'!\n", errno, path);
        return EResPackErrorCode::E_READ;
    }
    // Offsets are 32-bit: a bigger file is refused, not fatal, since the file
    // comes from outside.
    if (length >= FOUR_GIB) {
        RP_ERRR("RPACK is too big, code does not support such big files: %s\n", path);
        return EResPackErrorCode::E_FORMAT;
    }
    if (reader.read(&m_Header, sizeof(m_Header)) != sizeof(m_Header)) {
        RP_ERRR("Read error %d while reading file '%s'!\n", errno, path);
        return EResPackErrorCode::E_READ;
    }
    const char letter = GetResourcePackRuntime().GetPlatformLetter();
    if (std::memcmp(m_Header.m_Magic, "RP6", 3) != 0 || m_Header.m_Platform != letter) {
        RP_ERRR("Invalid file format while processing '%s' : version=%d, platform=%s\n", path,
                int(static_cast<signed char>(m_Header.m_Magic[2])), m_Header.m_Platform == 'L' ? "PC" : "Xbox/PS3");
        return EResPackErrorCode::E_FORMAT;
    }
    if (m_Header.m_Version != GetRDPMainHeaderVersion()) {
        RP_ERRR("Invalid file version while processing '%s' : version=%d\n", path, int(m_Header.m_Version));
        return EResPackErrorCode::E_FORMAT;
    }
    const uint32_t a = m_Header.m_Alignment & 0xFFFFFF;
    if (a == 0 || (a & (a - 1)) != 0) {
        RP_ERRR("Invalid pack alignment %u while processing '%s'\n", a, path);
        return EResPackErrorCode::E_FORMAT;
    }
    m_State = (m_State & ~0xFFFFFFu) | a;
    return 0;
}

int32_t CResourceDataPack::LoadHeaders(fs::ifile& reader, const char* path, uint64_t fileLength)
{
    const RDPMainHeader& h = m_Header;
    const uint64_t tablesEnd = 36 + 20 * uint64_t(h.m_TypeCount) + 16 * uint64_t(h.m_PartCount) +
                               12 * uint64_t(h.m_LogicalCount) + 4 * uint64_t(h.m_NameOffsetCount) +
                               uint64_t(h.m_NameBlockSize);
    // Counts come from the file: they must fit it before anything is reserved.
    if (tablesEnd > fileLength) {
        RP_ERRR("Invalid table sizes while processing '%s' : tables end at %llu, file length %llu\n", path,
                (unsigned long long)tablesEnd, (unsigned long long)fileLength);
        return EResPackErrorCode::E_FORMAT;
    }
    std::vector<RDPResourceTypeHeader> types(h.m_TypeCount);
    std::vector<RDPResourceEntryHeader> parts(h.m_PartCount);
    std::vector<RDPLogicalResourceEntryHeader> logical(h.m_LogicalCount);
    m_NameOffsets.assign(h.m_NameOffsetCount, 0);
    m_NameBlock.assign(h.m_NameBlockSize, 0);
    if (!ReadTable(reader, types.data(), types.size() * sizeof(RDPResourceTypeHeader), path) ||
        !ReadTable(reader, parts.data(), parts.size() * sizeof(RDPResourceEntryHeader), path) ||
        !ReadTable(reader, logical.data(), logical.size() * sizeof(RDPLogicalResourceEntryHeader), path) ||
        !ReadTable(reader, m_NameOffsets.data(), m_NameOffsets.size() * 4, path) ||
        !ReadTable(reader, m_NameBlock.data(), m_NameBlock.size(), path))
        return EResPackErrorCode::E_READ;

    m_Types.resize(types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        SType& t = m_Types[i];
        t.m_Header = types[i];
        t.m_PatchHeader = RDPResourceTypeHeader{(2u << 24) | (4u << 16), 0, 0, 0, 0, 0};
        const uint32_t id = t.m_Header.TypeId();
        const uint16_t expected = GetResourceTypeVersion(id, int32_t(h.Variant()));
        if (t.m_Header.m_Version != expected) {
            RP_ERRR("Invalid type format while processing '%s' : version=%d, expected version=%d, type %s\n", path,
                    int(t.m_Header.m_Version), int(expected), GetResourceTypeName(id));
            return EResPackErrorCode::E_FORMAT;
        }
    }
    m_Parts.resize(parts.size());
    for (size_t i = 0; i < parts.size(); ++i)
        m_Parts[i].m_Header = parts[i];
    m_Logical.resize(logical.size());
    for (size_t i = 0; i < logical.size(); ++i)
        m_Logical[i] = RDPToMemoryLogical(logical[i]);
    return CheckTables(path, fileLength);
}

int32_t CResourceDataPack::CheckTables(const char* path, uint64_t fileLength)
{
    const uint64_t nameBytes = m_NameBlock.size();
    // A final NUL ends every name that starts inside the block.
    if (nameBytes != 0 && m_NameBlock.back() != '\0') {
        RP_ERRR("Invalid name block while processing '%s' : last name is not terminated\n", path);
        return EResPackErrorCode::E_FORMAT;
    }
    for (size_t i = 0; i < m_NameOffsets.size(); ++i) {
        if (m_NameOffsets[i] >= nameBytes) {
            RP_ERRR("Invalid name offset while processing '%s' : name %zu at %u, name block %llu bytes\n", path, i,
                    m_NameOffsets[i], (unsigned long long)nameBytes);
            return EResPackErrorCode::E_FORMAT;
        }
    }
    const uint64_t partCount = m_Parts.size();
    for (size_t i = 0; i < m_Logical.size(); ++i) {
        const RDPLogicalResource& l = m_Logical[i];
        if (l.m_NameIndex >= m_NameOffsets.size() || uint64_t(l.FirstPart()) + l.PartCount() > partCount) {
            RP_ERRR("Invalid resource %zu while processing '%s' : name index %u, parts %u+%u of %llu\n", i, path,
                    unsigned(l.m_NameIndex), l.FirstPart(), l.PartCount(), (unsigned long long)partCount);
            return EResPackErrorCode::E_FORMAT;
        }
    }
    for (size_t i = 0; i < m_Types.size(); ++i) {
        const RDPResourceTypeHeader& t = m_Types[i].m_Header;
        uint64_t extent = 0;
        if (t.Storage() == ERDPStorage::UNCOMPRESSED_TYPE)
            extent = t.m_DataSize;
        else if (t.Storage() == ERDPStorage::COMPRESSED_TYPE)
            extent = t.m_CompressedSize;
        if (uint64_t(t.m_FileOffset) + extent > fileLength) {
            RP_ERRR("Invalid type %s while processing '%s' : data at %u+%llu, file length %llu\n",
                    GetResourceTypeName(t.TypeId()), path, t.m_FileOffset, (unsigned long long)extent,
                    (unsigned long long)fileLength);
            return EResPackErrorCode::E_FORMAT;
        }
    }
    for (size_t i = 0; i < m_Parts.size(); ++i) {
        const RDPResourceEntryHeader& p = m_Parts[i].m_Header;
        if (p.m_TypeIndex == RDPResourceEntryHeader::NO_TYPE)
            continue;
        if (p.m_TypeIndex >= m_Types.size()) {
            RP_ERRR("Invalid part %zu while processing '%s' : type index %u of %zu\n", i, path, unsigned(p.m_TypeIndex),
                    m_Types.size());
            return EResPackErrorCode::E_FORMAT;
        }
        const RDPResourceTypeHeader& t = m_Types[p.m_TypeIndex].m_Header;
        uint64_t end = 0;
        uint64_t limit = 0;
        switch (t.Storage()) {
        case ERDPStorage::UNCOMPRESSED_TYPE:
        case ERDPStorage::COMPRESSED_TYPE:
            end = uint64_t(p.m_Offset) + p.m_Size;
            limit = t.m_DataSize;
            break;
        case ERDPStorage::UNCOMPRESSED_PART:
            end = uint64_t(t.m_FileOffset) + p.m_Offset + p.m_Size;
            limit = fileLength;
            break;
        case ERDPStorage::COMPRESSED_PART:
            end = uint64_t(t.m_FileOffset) + p.m_Offset + (p.m_Extra != 0 ? p.m_Extra : p.m_Size);
            limit = fileLength;
            break;
        default: continue;
        }
        if (end > limit) {
            RP_ERRR("Invalid part %zu while processing '%s' : bytes end at %llu, limit %llu\n", i, path,
                    (unsigned long long)end, (unsigned long long)limit);
            return EResPackErrorCode::E_FORMAT;
        }
    }
    return 0;
}

void CResourceDataPack::MarkOnDemandTypes(uint32_t flags)
{
    for (SType& t : m_Types) {
        if (t.m_Header.TypeId() == 0xFF) {
            t.m_Header.m_Flags |= RDPResourceTypeHeader::FLAG_ONDEMAND;
            break;
        }
    }
    bool keepOpen = false;
    for (SType& t : m_Types) {
        if (!t.m_Header.IsOnDemand())
            continue;
        t.m_State |= TYPE_NOT_PRELOADED;
        if (t.m_Header.TypeId() != 0xFF)
            keepOpen = true;
    }
    if (keepOpen && (flags & FRDPOpen::NO_KEEP_OPEN) == 0)
        m_State |= STATE_KEEP_OPEN;
}

int32_t CResourceDataPack::InitializeOverlappedIO(const char* path, uint32_t flags)
{
    FFSOpenFlags::FLAGS f = FFSOpenFlags::ASYNC;
    if (flags & FRDPOpen::VIRTUAL_FILE)
        f = f | FFSOpenFlags::VIRTUAL;
    fs::close(m_File);
    m_File = fs::open_native(nullptr, path, EFSMode::READ, f);
    if (m_File == nullptr) {
        RP_ERRR("Cannot open resource data pack using location '%s'!\n", path);
        return EResPackErrorCode::E_OPEN;
    }
    return 0;
}

const char* CResourceDataPack::NameAt(uint32_t nameIndex) const
{
    if (nameIndex >= m_NameOffsets.size() || m_NameOffsets[nameIndex] >= m_NameBlock.size())
        return "";
    return m_NameBlock.data() + m_NameOffsets[nameIndex];
}

int32_t CResourceDataPack::TypeIndexOf(const SPart& part) const
{
    const uint32_t i = part.m_Header.m_TypeIndex;
    return (i != RDPResourceEntryHeader::NO_TYPE && i < m_Types.size()) ? int32_t(i) : -1;
}

bool CResourceDataPack::GetResources(const RDPLogicalResource* logical, RDPPartRequest* requests, int32_t count)
{
    if (logical == nullptr)
        return false;
    const uint32_t first = logical->FirstPart();
    const uint32_t end = first + logical->PartCount();
    for (uint32_t p = first; p < end && p < m_Parts.size(); ++p) {
        SPart& part = m_Parts[p];
        const int32_t ti = TypeIndexOf(part);
        if (ti < 0)
            continue;
        const SType& type = m_Types[ti];
        for (int32_t r = 0; r < count; ++r) {
            RDPPartRequest& req = requests[r];
            if (uint32_t(req.m_TypeId) != type.m_Header.TypeId() || req.m_Part != nullptr)
                continue;
            req.m_Part = &part.m_Header;
            req.m_Size = part.m_Header.m_Size;
            req.m_Data = GetResourceMemoryPtr(&part, nullptr);
            break;
        }
    }
    bool ok = true;
    for (int32_t r = 0; r < count; ++r) {
        if (requests[r].m_Data != nullptr || requests[r].m_Optional != 0)
            continue;
        ok = false;
        RP_WARN("resource's mandatory data are missing in resource pack for type %s.\n",
                GetResourceTypeName(uint32_t(requests[r].m_TypeId)));
    }
    return ok;
}

void* CResourceDataPack::GetResourceMemoryPtr(const SPart* part, uint32_t* size) const
{
    if (size != nullptr)
        *size = part->m_Header.m_Size;
    const int32_t ti = TypeIndexOf(*part);
    if (ti < 0)
        return nullptr;
    const SType& type = m_Types[ti];
    if (type.m_Header.IsPerPart())
        return reinterpret_cast<void*>(uintptr_t(part->m_Memory & ~uint64_t(1)));
    if (type.m_Block == nullptr || uint64_t(part->m_Header.m_Offset) + part->m_Header.m_Size > type.m_BlockSize)
        return nullptr;
    return type.m_Block + part->m_Header.m_Offset;
}

const char* CResourceDataPack::GetPhysicalResourceParentName(const SPart* part) const
{
    const uint32_t li = part->m_Header.m_LogicalIndex;
    return li < m_Logical.size() ? NameAt(m_Logical[li].m_NameIndex) : "";
}

const RDPLogicalResource* CResourceDataPack::FindLogicalResource(uint32_t typeId, const char* name) const
{
    for (const RDPLogicalResource& l : m_Logical)
        if (l.TypeId() == typeId && strcasecmp(NameAt(l.m_NameIndex), name) == 0)
            return &l;
    return nullptr;
}

CResourceDataPack::SPart* CResourceDataPack::FindPartOfType(const RDPLogicalResource* logical, uint32_t typeId,
                                                            uint32_t n)
{
    if (logical == nullptr || n >= logical->PartCount())
        return nullptr;
    int32_t typeIndex = -1;
    for (size_t i = 0; i < m_Types.size(); ++i)
        if (m_Types[i].m_Header.TypeId() == typeId) {
            typeIndex = int32_t(i);
            break;
        }
    if (typeIndex < 0)
        return nullptr;
    const uint32_t first = logical->FirstPart();
    for (uint32_t p = first; p < first + logical->PartCount() && p < m_Parts.size(); ++p) {
        if (m_Parts[p].m_Header.m_TypeIndex != typeIndex)
            continue;
        if (n-- == 0)
            return &m_Parts[p];
    }
    return nullptr;
}

void CResourceDataPack::MarkPartsOnDemand(const RDPLogicalResource* logical, uint32_t typeId)
{
    const uint32_t first = logical->FirstPart();
    for (uint32_t p = first; p < first + logical->PartCount() && p < m_Parts.size(); ++p) {
        const int32_t ti = TypeIndexOf(m_Parts[p]);
        if (ti >= 0 && m_Types[ti].m_Header.TypeId() == typeId)
            m_Parts[p].m_Header.m_PartFlags |= RDPResourceEntryHeader::PART_ONDEMAND;
    }
}

void CResourceDataPack::SetTypePreload(uint32_t typeId, bool preload)
{
    for (SType& t : m_Types) {
        if (t.m_Header.TypeId() != typeId)
            continue;
        t.m_State = preload ? (t.m_State & ~TYPE_NOT_PRELOADED) : (t.m_State | TYPE_NOT_PRELOADED);
        break;
    }
    for (RDPLogicalResource& l : m_Logical)
        if (l.TypeId() == typeId)
            l.m_Word = preload ? (l.m_Word & ~RDPLogicalResource::HIDDEN) : (l.m_Word | RDPLogicalResource::HIDDEN);
}

void CResourceDataPack::SetTexturePartsOnDemand(uint32_t typeId, bool preload)
{
    for (const RDPLogicalResource& l : m_Logical) {
        if (l.TypeId() != 32)
            continue;
        const uint32_t first = l.FirstPart();
        for (uint32_t p = first; p < first + l.PartCount() && p < m_Parts.size(); ++p) {
            const int32_t ti = TypeIndexOf(m_Parts[p]);
            if (ti < 0 || m_Types[ti].m_Header.TypeId() != typeId)
                continue;
            uint8_t& flags = m_Parts[p].m_Header.m_PartFlags;
            flags = preload ? uint8_t(flags & ~RDPResourceEntryHeader::PART_ONDEMAND)
                            : uint8_t(flags | RDPResourceEntryHeader::PART_ONDEMAND);
        }
    }
}

void CResourceDataPack::MarkAllNotPreloaded()
{
    bool seen[256] = {};
    for (SType& t : m_Types) {
        const uint32_t id = t.m_Header.TypeId();
        if (!seen[id])
            t.m_State |= TYPE_NOT_PRELOADED;
        seen[id] = true;
    }
    for (RDPLogicalResource& l : m_Logical)
        if (seen[l.TypeId()])
            l.m_Word |= RDPLogicalResource::HIDDEN;
}

void CResourceDataPack::InstallExternalTypeMemory(int32_t ready, void* const* blocks, const uint32_t* typeIds,
                                                  uint32_t count)
{
    if (ready != 1)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        for (SType& t : m_Types) {
            if (t.m_Header.TypeId() != typeIds[i])
                continue;
            FreeTypeMemory(t);
            t.m_Block = static_cast<uint8_t*>(blocks[i]);
            break;
        }
    }
}

void CResourceDataPack::ReleasePartMemory(SPart& part, uint32_t typeId)
{
    if (part.m_Memory & 1)
        GetResourcePackRuntime().FreeResourceMemory(
            typeId, reinterpret_cast<void*>(uintptr_t(part.m_Memory & ~uint64_t(1))), MemoryFlag());
    part.m_Memory = 0;
}

void CResourceDataPack::FreeTypeMemory(SType& type)
{
    const uint32_t id = type.m_Header.TypeId();
    // Parts of any storage may hold memory of their own (single-part loads
    // of the streamer); the pack frees what it allocated.
    const size_t index = size_t(&type - m_Types.data());
    for (SPart& p : m_Parts)
        if (p.m_Header.m_TypeIndex == index && (p.m_Memory & 1))
            ReleasePartMemory(p, id);
    if (type.m_Header.IsPerPart())
        return;
    if (type.m_Block != nullptr)
        GetResourcePackRuntime().FreeResourceMemory(id, type.m_Block, MemoryFlag());
    type.m_Block = nullptr;
    type.m_BlockSize = 0;
}

void CResourceDataPack::FreeAllResourceMemory()
{
    for (size_t i = m_Types.size(); i-- > 0;)
        FreeTypeMemory(m_Types[i]);
}

void CResourceDataPack::ClosePackFiles()
{
    for (CResourceDataPack* p = this; p != nullptr; p = p->m_Patch) {
        if (p->m_State & STATE_KEEP_OPEN)
            break;
        fs::close(p->m_File);
        p->m_File = nullptr;
    }
}

ksl::string_base<char> CResourceDataPack::GetPackName() const
{
    if (m_RegisteredName == nullptr)
        return ksl::string_base<char>();
    const char* name = m_RegisteredName;
    for (const char* c = m_RegisteredName; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\')
            name = c + 1;
    return ksl::string_base<char>(name);
}

ksl::string_base<char> CResourceDataPack::GetPackFileName() const
{
    if (m_RegisteredName == nullptr)
        return ksl::string_base<char>();
    return fs::filename_get_name(m_RegisteredName);
}

int32_t CResourceDataPack::ReleaseRpackReference()
{
    int32_t current = m_RefCount.load();
    while (current > 0 && !m_RefCount.compare_exchange_weak(current, current - 1)) {
    }
    return current > 0 ? current - 1 : 0;
}

uint64_t CResourceDataPack::CalcMemoryUsage() const
{
    const uint64_t bytes = sizeof(*this) + m_Types.capacity() * sizeof(SType) + m_Parts.capacity() * sizeof(SPart) +
                           m_Logical.capacity() * sizeof(RDPLogicalResource) + m_NameOffsets.capacity() * 4 +
                           m_NameBlock.capacity();
    if (LOG_ENABLED(Log::ELevel::DEBG, "ResPack")) {
        static const char* const kModes[4] = {"U/T", "U/R", "C/T", "C/R"};
        RP_DEBG("=============== RPACK %s =======================\n", m_RegisteredName ? m_RegisteredName : "");
        RP_DEBG("Types:\n");
        for (size_t i = 0; i < m_Types.size(); ++i) {
            const SType& t = m_Types[i];
            const RDPResourceTypeHeader& h = t.m_Header;
            RP_DEBG("%2d | %25s | allocation:%p | fileoffset:%08X | data:%10d | compdata:%10d | resources:%5d | "
                    "version:%2d | compression:%3s | alignment:%4d | nondup:%c | preload:%c |\n",
                    int(i), GetResourceTypeName(h.TypeId()), static_cast<void*>(t.m_Block), h.m_FileOffset,
                    int(h.m_DataSize), int(h.m_CompressedSize), int(h.m_ResourceCount), int(h.m_Version),
                    h.Storage() < 4 ? kModes[h.Storage()] : "?", int(h.Alignment()), h.IsNonDup() ? '+' : '-',
                    h.IsOnDemand() ? '-' : '+');
        }
    }
    return bytes;
}
