// Reading a pack back into a builder, loading part data out of it, and the
// comparison of two builders' resources for the pack compiler.
#include "enginecore/resources/ResourceDataPackBuilder.h"

#include <cstdarg>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Decompressors.h"
#include "PackLog.h"
#include "enginecore/kernel/resources/ResourceTypes.h"
#include "vfsys/fs/File.h"

namespace {

uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }

bool ReadExact(fs::ifile* file, void* into, uint64_t size) { return size == 0 || file->read(into, size) == size; }

} // namespace

int32_t CResourceDataPackBuilder::Open(const char* path, fs::ifile* file)
{
    if (file == nullptr || path == nullptr || !file->open(path, EFSMode::READ, FFSOpenFlags::NONE))
        return EResPackErrorCode::E_OPEN_PACK;
    RDPMainHeader h;
    if (!ReadExact(file, &h, sizeof(h)))
        return EResPackErrorCode::E_READ_PACK;
    if (std::memcmp(h.m_Magic, "RP6", 3) != 0)
        return EResPackErrorCode::E_MEMORY;
    const bool big = h.m_Platform == 'B';
    m_Flags = big ? uint32_t(FRDPBuilder::BIG_ENDIAN_OUT) : 0u;
    if (big) {
        uint32_t* fields = &h.m_Version;
        for (int i = 0; i < 8; ++i)
            fields[i] = Swap32(fields[i]);
    }
    // Counts come from the file: they must fit it before anything is reserved.
    const uint64_t length = file->length();
    const uint64_t tables = 36 + 20 * uint64_t(h.m_TypeCount) + 16 * uint64_t(h.m_PartCount) +
                            12 * uint64_t(h.m_LogicalCount) + 4 * uint64_t(h.m_NameOffsetCount) + h.m_NameBlockSize;
    if (length == fs::INVALID_SIZE || tables > length) {
        RP_ERRR("CResourceDataPackBuilder::Open: tables of '%s' pass the end of the file\n", path);
        return EResPackErrorCode::E_READ_PACK;
    }
    std::vector<RDPResourceTypeHeader> types(h.m_TypeCount);
    std::vector<RDPResourceEntryHeader> parts(h.m_PartCount);
    std::vector<RDPLogicalResourceEntryHeader> logical(h.m_LogicalCount);
    std::vector<uint32_t> offsets(h.m_NameOffsetCount);
    std::vector<char> names(h.m_NameBlockSize);
    bool ok = ReadExact(file, types.data(), types.size() * sizeof(types[0])) &&
              ReadExact(file, parts.data(), parts.size() * sizeof(parts[0])) &&
              ReadExact(file, logical.data(), logical.size() * sizeof(logical[0])) &&
              ReadExact(file, offsets.data(), offsets.size() * 4) && ReadExact(file, names.data(), names.size());
    if (!ok)
        return EResPackErrorCode::E_READ_PACK;
    if (big)
        for (uint32_t& o : offsets)
            o = Swap32(o);
    if (!names.empty() && names.back() != '\0') {
        RP_ERRR("CResourceDataPackBuilder::Open: name block of '%s' is not terminated\n", path);
        return EResPackErrorCode::E_READ_PACK;
    }

    Clear();
    m_Types = types;
    for (size_t i = 0; i < logical.size(); ++i) {
        const RDPLogicalResource l = RDPToMemoryLogical(logical[i]);
        SRDPBuilderResource r;
        r.m_Word = l.m_Word;
        r.m_NameIndex = l.m_NameIndex;
        const uint32_t nameOffset = l.m_NameIndex < offsets.size() ? offsets[l.m_NameIndex] : UINT32_MAX;
        if (nameOffset >= names.size() || uint64_t(l.FirstPart()) + l.PartCount() > parts.size()) {
            RP_ERRR("CResourceDataPackBuilder::Open: resource %zu of '%s' has bad name or part indices\n", i, path);
            Clear();
            return EResPackErrorCode::E_READ_PACK;
        }
        r.m_Name.assign(names.data() + nameOffset);
        for (uint32_t p = l.FirstPart(); p < l.FirstPart() + l.PartCount(); ++p) {
            SRDPBuilderPart part;
            part.m_Header = parts[p];
            part.m_TypeId = parts[p].m_TypeIndex < m_Types.size() ? m_Types[parts[p].m_TypeIndex].TypeId() : 0;
            r.m_Parts.push_back(part);
        }
        m_Resources.push_back(std::move(r));
    }
    m_Header = h;
    m_Alignment = h.m_Alignment & 0xFFFFFF;
    m_Callback = nullptr;
    m_CallbackUser = nullptr;
    m_Path.assign(path);
    return 0;
}

// Reads `size` bytes at offset and decompresses them to exactly `outSize`
// bytes (a copy when the storage is uncompressed).
bool CResourceDataPackBuilder::ReadStream(fs::ifile* file, uint64_t offset, uint32_t size, uint32_t outSize,
                                          uint8_t* out)
{
    if (file == nullptr || !file->seek(int64_t(offset), EFSSeek::BEGIN))
        return false;
    const uint64_t length = file->length();
    if (length == fs::INVALID_SIZE || offset + size > length)
        return false;
    if (size == outSize && out != nullptr && size == 0)
        return true;
    uint8_t* in = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
    if (in == nullptr)
        return false;
    bool ok = ReadExact(file, in, size);
    if (ok)
        ok = DecompressWhole(m_Header.Compression(), in, size, out, outSize);
    std::free(in);
    return ok;
}

int32_t CResourceDataPackBuilder::LoadTypeData(uint32_t typeId, fs::ifile* file)
{
    const RDPResourceTypeHeader* type = FindType(typeId);
    if (type == nullptr)
        return EResPackErrorCode::E_UNSUPPORTED;
    const uint32_t mode = type->Storage();
    uint8_t* block = nullptr;
    if (mode == ERDPStorage::COMPRESSED_TYPE) {
        block = static_cast<uint8_t*>(std::malloc(type->m_DataSize != 0 ? type->m_DataSize : 1));
        if (block != nullptr &&
            !ReadStream(file, type->m_FileOffset, type->m_CompressedSize, type->m_DataSize, block)) {
            std::free(block);
            block = nullptr;
        }
    }
    for (SRDPBuilderResource& r : m_Resources) {
        for (SRDPBuilderPart& p : r.m_Parts) {
            if (p.m_TypeId != type->TypeId())
                continue;
            const RDPResourceEntryHeader& h = p.m_Header;
            uint8_t* data = static_cast<uint8_t*>(std::malloc(h.m_Size != 0 ? h.m_Size : 1));
            if (data == nullptr)
                continue;
            bool ok = false;
            const uint64_t at = uint64_t(type->m_FileOffset) + h.m_Offset;
            if (mode == ERDPStorage::UNCOMPRESSED_TYPE || mode == ERDPStorage::UNCOMPRESSED_PART)
                ok = file != nullptr && file->seek(int64_t(at), EFSSeek::BEGIN) && ReadExact(file, data, h.m_Size);
            else if (mode == ERDPStorage::COMPRESSED_TYPE)
                ok = block != nullptr && uint64_t(h.m_Offset) + h.m_Size <= type->m_DataSize &&
                     (std::memcpy(data, block + h.m_Offset, h.m_Size), true);
            else if (mode == ERDPStorage::COMPRESSED_PART)
                ok = ReadStream(file, at, h.m_Extra, h.m_Size, data);
            if (!ok) {
                std::free(data);
                continue;
            }
            FreePart(p);
            p.m_Data = data;
            p.m_DataLength = h.m_Size;
            p.m_DataFlags |= SRDPBuilderPart::OWNED;
        }
    }
    std::free(block);
    return 0;
}

uint8_t* CResourceDataPackBuilder::GetPartData(int32_t logical, int32_t part, fs::ifile* file)
{
    SRDPBuilderPart* p = PartAt(logical, part);
    if (p == nullptr)
        return nullptr;
    const RDPResourceTypeHeader* type = FindType(p->m_TypeId);
    if (type == nullptr)
        return nullptr;
    if (!type->IsPerPart()) {
        LoadTypeData(p->m_TypeId, file);
        return p->m_Data;
    }
    const RDPResourceEntryHeader& h = p->m_Header;
    uint8_t* data = static_cast<uint8_t*>(std::malloc(h.m_Size != 0 ? h.m_Size : 1));
    if (data == nullptr)
        return nullptr;
    const uint64_t at = uint64_t(type->m_FileOffset) + h.m_Offset;
    bool ok = false;
    if (type->Storage() == ERDPStorage::UNCOMPRESSED_PART)
        ok = file != nullptr && file->seek(int64_t(at), EFSSeek::BEGIN) && ReadExact(file, data, h.m_Size);
    else if (type->Storage() == ERDPStorage::COMPRESSED_PART)
        ok = ReadStream(file, at, h.m_Extra, h.m_Size, data);
    if (!ok) {
        std::free(data);
        return nullptr;
    }
    return data;
}

uint32_t CResourceDataPackBuilder::GetTypeData(uint32_t typeId, fs::ifile* file, uint8_t** block)
{
    if (block == nullptr)
        return 0;
    *block = nullptr;
    const RDPResourceTypeHeader* type = FindType(typeId);
    if (type == nullptr ||
        (type->Storage() != ERDPStorage::UNCOMPRESSED_TYPE && type->Storage() != ERDPStorage::COMPRESSED_TYPE))
        return 0;
    uint8_t* data = static_cast<uint8_t*>(std::malloc(type->m_DataSize != 0 ? type->m_DataSize : 1));
    if (data == nullptr)
        return 0;
    bool ok = false;
    if (type->Storage() == ERDPStorage::UNCOMPRESSED_TYPE)
        ok = file != nullptr && file->seek(int64_t(type->m_FileOffset), EFSSeek::BEGIN) &&
             ReadExact(file, data, type->m_DataSize);
    else
        ok = ReadStream(file, type->m_FileOffset, type->m_CompressedSize, type->m_DataSize, data);
    if (!ok) {
        std::free(data);
        return 0;
    }
    *block = data;
    return type->m_DataSize;
}

namespace {

// "1,234,567"
void GroupedNumber(char* out, size_t size, uint32_t value)
{
    char digits[16];
    const int n = std::snprintf(digits, sizeof(digits), "%u", value);
    size_t o = 0;
    for (int i = 0; i < n && o + 1 < size; ++i) {
        if (i != 0 && (n - i) % 3 == 0 && o + 2 < size)
            out[o++] = ',';
        out[o++] = digits[i];
    }
    out[o] = '\0';
}

bool Differ(ksl::string_base<char>* text, const char* format, ...) __attribute__((format(printf, 2, 3)));

bool Differ(ksl::string_base<char>* text, const char* format, ...)
{
    if (text != nullptr) {
        char line[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof(line), format, args);
        va_end(args);
        text->append(line);
    }
    return false;
}

} // namespace

bool AreRpackResourcesEqual(CResourceDataPackBuilder* builderA, SRDPBuilderResource* a,
                            CResourceDataPackBuilder* builderB, SRDPBuilderResource* b, ksl::string_base<char>* text)
{
    if (builderA == nullptr || a == nullptr || builderB == nullptr || b == nullptr)
        return false;
    if (a->m_Parts.size() != b->m_Parts.size())
        return Differ(text, "<number of sub-resources is different: %d -> %d>", int(a->m_Parts.size()),
                      int(b->m_Parts.size()));
    for (size_t i = 0; i < a->m_Parts.size(); ++i) {
        SRDPBuilderPart* pa = builderA->PartOf(a, int32_t(i));
        SRDPBuilderPart* pb = builderB->PartOf(b, int32_t(i));
        if (pa == nullptr || pb == nullptr)
            return Differ(text, "<sub-resource header is missing>");
        RDPResourceTypeHeader* ta = builderA->TypeOfPart(pa);
        RDPResourceTypeHeader* tb = builderB->TypeOfPart(pb);
        if (ta == nullptr || tb == nullptr)
            return Differ(text, "<type header is missing>");
        const char* nameA = GetResourceTypeDisplayName(ta->TypeId());
        if (ta->TypeId() != tb->TypeId())
            return Differ(text, "<type changed: %s -> %s>", nameA, GetResourceTypeDisplayName(tb->TypeId()));
        if (pa->m_Header.Priority() != pb->m_Header.Priority())
            return Differ(text, "<streaming priority changed: %d -> %d (of %s)>", int(pa->m_Header.Priority()),
                          int(pb->m_Header.Priority()), nameA);
        if (pa->m_DataLength != pb->m_DataLength) {
            char la[24];
            char lb[24];
            GroupedNumber(la, sizeof(la), pa->m_DataLength);
            GroupedNumber(lb, sizeof(lb), pb->m_DataLength);
            return Differ(text, "<size changed: %s -> %s (of %s)>", la, lb, nameA);
        }
        if (pa->m_Data == nullptr || pb->m_Data == nullptr)
            return Differ(text, "<data not loaded (%p, %p)>", static_cast<void*>(pa->m_Data),
                          static_cast<void*>(pb->m_Data));
        if (std::memcmp(pa->m_Data, pb->m_Data, pa->m_DataLength) != 0)
            return Differ(text, "<content changed in %s>", nameA);
    }
    return true;
}
