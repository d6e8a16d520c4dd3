// Writing a pack: compaction, tables (suffix-shared names, deduplicated
// parts), the data area by storage mode with the parallel compression of
// per-part types, and the tables at the front of the file.
#include "enginecore/resources/ResourceDataPackBuilder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "Compressors.h"
#include "PackLog.h"
#include "enginecore/kernel/Cpuid.h"
#include "enginecore/kernel/resources/ResourceTypes.h"
#include "vfsys/fs/NativeFile.h"

using rpack::RoundUp;

struct CResourceDataPackBuilder::SLayout {
    std::vector<SRDPBuilderPart*> m_Parts; ///< part table order
    std::vector<uint32_t> m_PartOwner;     ///< logical index of each part
    std::vector<uint32_t> m_NameOffsets;
    std::vector<char> m_NameBlock;
    uint32_t m_Error = 0;
};

namespace {

constexpr uint32_t kMaxThreads = 32;

class CZeroWriter {
public:
    // Writes n zero bytes; false on a short write.
    static bool Write(fs::ifile& file, uint64_t n)
    {
        static const uint8_t zeros[4096] = {};
        while (n != 0) {
            const uint64_t k = n < sizeof(zeros) ? n : sizeof(zeros);
            if (file.write(zeros, k) != k)
                return false;
            n -= k;
        }
        return true;
    }
};

bool WriteAll(fs::ifile& file, const void* data, uint64_t n) { return n == 0 || file.write(data, n) == n; }

uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }

// The file form of a builder resource word.
uint32_t FileWord(uint32_t word, uint32_t partCount)
{
    uint32_t w = (partCount & 0xFFFF) | (((word >> 24) & 0xFF) << 16) | (1u << 24);
    w |= ((word >> 21) & 1) << 29;
    w |= ((word >> 23) & 1) << 30;
    w |= ((word >> 22) & 1) << 31;
    return w;
}

// Adds to a 32-bit size; false when the sum would pass 2^32 - 1.
bool IncDataByteSize(uint32_t& size, uint64_t add)
{
    if (uint64_t(size) + add > 0xFFFFFFFFull) {
        RP_ERRR("RDPResourceTypeHeader::IncDataByteSize() - uint32 overflow! (0x%x + 0x%llx > UINT32_MAX) This RPACK "
                "would be broken, not written\n",
                size, (unsigned long long)add);
        return false;
    }
    size += uint32_t(add);
    return true;
}

bool IsPlaceholder(const SRDPBuilderPart& p) { return (p.m_DataFlags & SRDPBuilderPart::PLACEHOLDER) != 0; }

bool StoresBytes(const SRDPBuilderPart& p)
{
    return !IsPlaceholder(p) && (p.m_Header.m_PartFlags & RDPResourceEntryHeader::PART_SHARED) == 0 &&
           p.m_DataLength != 0 && p.m_Data != nullptr;
}

} // namespace

void CResourceDataPackBuilder::Compact()
{
    for (SRDPBuilderResource& r : m_Resources) {
        std::vector<SRDPBuilderPart> kept;
        for (SRDPBuilderPart& p : r.m_Parts)
            if (p.m_Data != nullptr || IsPlaceholder(p))
                kept.push_back(p);
        r.m_Parts.swap(kept);
    }
    std::vector<SRDPBuilderResource> resources;
    for (SRDPBuilderResource& r : m_Resources)
        if (!r.m_Parts.empty())
            resources.push_back(std::move(r));
    m_Resources.swap(resources);

    std::vector<RDPResourceTypeHeader> types;
    for (RDPResourceTypeHeader t : m_Types) {
        bool used = false;
        bool allOnDemand = true;
        for (const SRDPBuilderResource& r : m_Resources)
            for (const SRDPBuilderPart& p : r.m_Parts)
                if (p.m_TypeId == t.TypeId()) {
                    used = true;
                    allOnDemand &= (p.m_Header.m_PartFlags & RDPResourceEntryHeader::PART_ONDEMAND) != 0;
                }
        if (!used)
            continue;
        if (!allOnDemand)
            t.m_Flags &= ~RDPResourceTypeHeader::FLAG_ONDEMAND;
        types.push_back(t);
    }
    m_Types.swap(types);
}

void CResourceDataPackBuilder::BuildTables(SLayout& layout)
{
    for (RDPResourceTypeHeader& t : m_Types)
        t.m_ResourceCount = 0;

    // Names, longest first: a name that ends a name placed before it points
    // into that name's tail. Every suffix of a placed name is indexed once
    // (the first placement wins), so a lookup is one hash probe.
    std::vector<uint32_t> order(m_Resources.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        const ksl::string_base<char>& x = m_Resources[a].m_Name;
        const ksl::string_base<char>& y = m_Resources[b].m_Name;
        const size_t lx = std::strlen(x.c_str());
        const size_t ly = std::strlen(y.c_str());
        if (lx != ly)
            return lx > ly;
        return std::strcmp(x.c_str(), y.c_str()) < 0;
    });
    std::unordered_map<std::string_view, uint32_t> suffixes;
    std::vector<uint32_t> offsets(m_Resources.size(), 0);
    for (uint32_t i : order) {
        const char* name = m_Resources[i].m_Name.c_str();
        const std::string_view view(name);
        auto found = suffixes.find(view);
        if (found != suffixes.end()) {
            offsets[i] = found->second;
            continue;
        }
        const uint32_t at = uint32_t(layout.m_NameBlock.size());
        layout.m_NameBlock.insert(layout.m_NameBlock.end(), view.begin(), view.end());
        layout.m_NameBlock.push_back('\0');
        for (size_t k = 0; k <= view.size(); ++k)
            suffixes.emplace(view.substr(k), at + uint32_t(k));
        offsets[i] = at;
    }
    layout.m_NameOffsets = offsets;

    // Part table; equal bytes of a data-sharing per-type type are stored once.
    struct SKey {
        uint32_t m_Type;
        uint32_t m_Length;
        uint64_t m_Hash;
        bool operator==(const SKey& o) const
        {
            return m_Type == o.m_Type && m_Length == o.m_Length && m_Hash == o.m_Hash;
        }
    };
    struct SKeyHash {
        size_t operator()(const SKey& k) const { return size_t(k.m_Hash ^ (uint64_t(k.m_Type) << 32) ^ k.m_Length); }
    };
    std::unordered_multimap<SKey, uint32_t, SKeyHash> candidates;
    for (uint32_t i = 0; i < m_Resources.size(); ++i) {
        SRDPBuilderResource& r = m_Resources[i];
        const uint32_t first = uint32_t(layout.m_Parts.size());
        r.m_Word = (r.m_Word & ~0x1CFFFFu) | (((uint32_t(r.m_Parts.size()) - 1) & 7) << 18) | (first & 0xFFFF);
        r.m_NameIndex = uint16_t(i);
        for (SRDPBuilderPart& p : r.m_Parts) {
            RDPResourceEntryHeader& h = p.m_Header;
            h.m_PartFlags &= uint8_t(~(RDPResourceEntryHeader::PART_SHARED | RDPResourceEntryHeader::PART_FROM_PATCH));
            h.m_LogicalIndex = uint16_t(i);
            h.m_Offset = 0;
            h.m_Extra = 0;
            h.m_Size = p.m_DataLength;
            h.m_TypeIndex = RDPResourceEntryHeader::NO_TYPE;
            for (size_t t = 0; t < m_Types.size(); ++t)
                if (m_Types[t].TypeId() == p.m_TypeId) {
                    h.m_TypeIndex = uint8_t(t);
                    break;
                }
            const uint32_t index = uint32_t(layout.m_Parts.size());
            RDPResourceTypeHeader* type =
                h.m_TypeIndex != RDPResourceEntryHeader::NO_TYPE ? &m_Types[h.m_TypeIndex] : nullptr;
            bool shared = false;
            if (type != nullptr && type->IsNonDup() && !type->IsPerPart() && p.m_Data != nullptr && !IsPlaceholder(p)) {
                uint64_t hash = 1469598103934665603ull;
                for (uint32_t b = 0; b < p.m_DataLength; ++b)
                    hash = (hash ^ p.m_Data[b]) * 1099511628211ull;
                const SKey key{p.m_TypeId, p.m_DataLength, hash};
                auto range = candidates.equal_range(key);
                for (auto it = range.first; it != range.second; ++it) {
                    const SRDPBuilderPart& earlier = *layout.m_Parts[it->second];
                    if (std::memcmp(earlier.m_Data, p.m_Data, p.m_DataLength) != 0)
                        continue;
                    h.m_PartFlags |= RDPResourceEntryHeader::PART_SHARED;
                    h.m_Extra = it->second;
                    FreePart(p);
                    p.m_DataLength = 0;
                    shared = true;
                    break;
                }
                if (!shared)
                    candidates.emplace(key, index);
            }
            if (!shared && type != nullptr && type->m_ResourceCount != 0xFFFF)
                ++type->m_ResourceCount;
            layout.m_Parts.push_back(&p);
            layout.m_PartOwner.push_back(i);
        }
    }
}

int32_t CResourceDataPackBuilder::CompressParts(uint32_t typeIndex, SLayout& layout)
{
    RDPResourceTypeHeader& type = m_Types[typeIndex];
    std::vector<SRDPBuilderPart*> work;
    for (SRDPBuilderPart* p : layout.m_Parts)
        if (p->m_Header.m_TypeIndex == typeIndex && StoresBytes(*p))
            work.push_back(p);
    const uint32_t method = CompressionMethod();
    const uint32_t mode = method == ERDPCompression::ZLIB ? ((m_Flags & FRDPBuilder::ZLIB_FAST) ? 1u : 2u) : 2u;
    const uint32_t alignment = type.Alignment();
    std::atomic<uint32_t> next{0};
    std::atomic<uint64_t> dataSize{0};
    std::atomic<uint64_t> compressedSize{0};
    std::atomic<bool> failed{false};

    auto worker = [&]() {
        ICompressor* c = CreateCompressor(method, mode);
        if (c == nullptr) {
            failed = true;
            return;
        }
        for (uint32_t i = next.fetch_add(1); i < work.size() && !failed; i = next.fetch_add(1)) {
            SRDPBuilderPart& p = *work[i];
            const uint64_t n = RoundUp(p.m_DataLength, alignment);
            if (n == 0)
                continue;
            uint64_t capacity = CompressBound(method, p.m_DataLength);
            capacity = capacity > n ? capacity : n;
            capacity = capacity > 10000 ? capacity : 10000;
            uint8_t* out = capacity <= 0xFFFFFFFFull ? static_cast<uint8_t*>(std::malloc(capacity)) : nullptr;
            uint32_t produced = 0;
            if (out == nullptr || !c->Compress(p.m_Data, p.m_DataLength, out, uint32_t(capacity), produced)) {
                std::free(out);
                failed = true;
                break;
            }
            FreePart(p);
            p.m_Data = out;
            p.m_DataLength = produced;
            p.m_DataFlags |= SRDPBuilderPart::OWNED;
            compressedSize += produced;
            dataSize += n;
        }
        c->Release();
        delete c;
    };

    cpuidInitialize(true, false);
    uint32_t threads = cpuidGetInfo().m_Topology.m_LogicalProcessors;
    threads = threads < 1 ? 1 : threads > kMaxThreads ? kMaxThreads : threads;
    Progress(5, threads);
    if (threads == 1 || work.size() <= 1) {
        worker();
    }
    else {
        std::vector<std::thread> pool;
        for (uint32_t t = 0; t < threads && t < work.size(); ++t)
            pool.emplace_back(worker);
        for (std::thread& t : pool)
            t.join();
    }
    if (failed) {
        RP_ERRR("CResourceDataPackBuilder::Write: compression of type %s failed\n", GetResourceTypeName(type.TypeId()));
        return EResPackErrorCode::E_MEMORY;
    }
    if (!IncDataByteSize(type.m_DataSize, dataSize.load()) ||
        !IncDataByteSize(type.m_CompressedSize, compressedSize.load()))
        return EResPackErrorCode::E_FORMAT;
    return 0;
}

int32_t CResourceDataPackBuilder::WriteData(fs::ifile& file, uint64_t start, SLayout& layout)
{
    const uint64_t a = m_Alignment;
    const uint32_t resourceCount = uint32_t(m_Resources.size());
    Progress(0, 0);
    if (!file.seek(int64_t(start), EFSSeek::BEGIN))
        return EResPackErrorCode::E_FORMAT;
    uint64_t pos = start;
    auto progressOf = [&](uint32_t part) {
        Progress(1, (uintptr_t(layout.m_PartOwner[part]) + 1) * 100 / resourceCount);
    };
    auto pad = [&](uint64_t unit) {
        const uint64_t n = RoundUp(pos, unit) - pos;
        if (!CZeroWriter::Write(file, n))
            return false;
        pos += n;
        return true;
    };
    auto tooFar = [&]() {
        if (pos <= 0xFFFFFFFFull)
            return false;
        RP_ERRR("CResourceDataPackBuilder::Write: '%s' passes 4 GiB\n", m_Path.c_str());
        return true;
    };

    std::vector<uint32_t> deferred;
    for (uint32_t ti = 0; ti < m_Types.size(); ++ti) {
        RDPResourceTypeHeader& type = m_Types[ti];
        const uint32_t mode = type.Storage();
        type.m_FileOffset = uint32_t(pos);
        type.m_DataSize = 0;
        type.m_CompressedSize = 0;
        Progress(4, type.TypeId());
        if (type.IsOnDemand() && mode == ERDPStorage::UNCOMPRESSED_PART) {
            type.m_FileOffset = 0;
            deferred.push_back(ti);
            continue;
        }
        if (mode > ERDPStorage::COMPRESSED_PART) {
            RP_ERRR("CResourceDataPackBuilder::Write: type %s has storage mode %u\n",
                    GetResourceTypeName(type.TypeId()), mode);
            return EResPackErrorCode::E_MEMORY;
        }
        if (mode == ERDPStorage::UNCOMPRESSED_PART) {
            const uint32_t unit = rpack::Max(type.Alignment(), m_Alignment);
            type.m_Flags = (type.m_Flags & ~(0x1Fu << 16)) | (uint32_t(__builtin_ctz(unit)) << 16);
        }
        // Mode 1 raised the type's alignment to the pack's above.
        const uint64_t partUnit = type.Alignment();
        if (mode == ERDPStorage::UNCOMPRESSED_TYPE || mode == ERDPStorage::UNCOMPRESSED_PART) {
            for (uint32_t i = 0; i < layout.m_Parts.size(); ++i) {
                SRDPBuilderPart& p = *layout.m_Parts[i];
                if (p.m_Header.m_TypeIndex != ti || !StoresBytes(p))
                    continue;
                const uint64_t before = pos;
                p.m_Header.m_Offset = uint32_t(pos - type.m_FileOffset);
                if (!WriteAll(file, p.m_Data, p.m_DataLength))
                    return EResPackErrorCode::E_FORMAT;
                pos += p.m_DataLength;
                if (!pad(partUnit))
                    return EResPackErrorCode::E_FORMAT;
                if (tooFar() || !IncDataByteSize(type.m_DataSize, pos - before))
                    return EResPackErrorCode::E_FORMAT;
                if (mode == ERDPStorage::UNCOMPRESSED_PART)
                    p.m_Header.m_Size = uint32_t(pos - before);
                progressOf(i);
            }
            if (mode == ERDPStorage::UNCOMPRESSED_TYPE) {
                const uint64_t rounded = RoundUp(type.m_DataSize, a);
                if (!IncDataByteSize(type.m_DataSize, rounded - type.m_DataSize))
                    return EResPackErrorCode::E_FORMAT;
            }
        }
        else if (mode == ERDPStorage::COMPRESSED_TYPE) {
            uint64_t length = 0;
            for (SRDPBuilderPart* p : layout.m_Parts)
                if (p->m_Header.m_TypeIndex == ti && StoresBytes(*p))
                    length = RoundUp(length + p->m_DataLength, type.Alignment());
            if (length > 0xFFFFFFFFull) {
                IncDataByteSize(type.m_DataSize, length);
                return EResPackErrorCode::E_FORMAT;
            }
            uint8_t* block = static_cast<uint8_t*>(std::calloc(length != 0 ? length : 1, 1));
            if (block == nullptr)
                return EResPackErrorCode::E_MEMORY;
            uint64_t at = 0;
            for (uint32_t i = 0; i < layout.m_Parts.size(); ++i) {
                SRDPBuilderPart& p = *layout.m_Parts[i];
                if (p.m_Header.m_TypeIndex != ti || !StoresBytes(p))
                    continue;
                p.m_Header.m_Offset = uint32_t(at);
                std::memcpy(block + at, p.m_Data, p.m_DataLength);
                at = RoundUp(at + p.m_DataLength, type.Alignment());
                progressOf(i);
            }
            type.m_DataSize = uint32_t(length);
            const uint32_t method = CompressionMethod();
            uint64_t capacity = CompressBound(method, length);
            capacity = capacity > 10000 ? capacity : 10000;
            uint8_t* out = capacity <= 0xFFFFFFFFull ? static_cast<uint8_t*>(std::malloc(capacity)) : nullptr;
            ICompressor* c =
                out != nullptr ? CreateCompressor(method, (m_Flags & FRDPBuilder::ZLIB_FAST) ? 1u : 2u) : nullptr;
            uint32_t produced = 0;
            const bool ok = c != nullptr && c->Compress(block, uint32_t(length), out, uint32_t(capacity), produced);
            if (c != nullptr) {
                c->Release();
                delete c;
            }
            std::free(block);
            if (!ok) {
                std::free(out);
                RP_ERRR("CResourceDataPackBuilder::Write: compression of type %s failed\n",
                        GetResourceTypeName(type.TypeId()));
                return EResPackErrorCode::E_MEMORY;
            }
            type.m_CompressedSize = produced;
            const bool written = WriteAll(file, out, produced);
            std::free(out);
            if (!written)
                return EResPackErrorCode::E_FORMAT;
            pos += produced;
        }
        else {
            const int32_t rc = CompressParts(ti, layout);
            if (rc != 0)
                return rc;
            for (uint32_t i = 0; i < layout.m_Parts.size(); ++i) {
                SRDPBuilderPart& p = *layout.m_Parts[i];
                if (p.m_Header.m_TypeIndex != ti || !StoresBytes(p))
                    continue;
                p.m_Header.m_Offset = uint32_t(pos - type.m_FileOffset);
                p.m_Header.m_Extra = p.m_DataLength;
                if (!WriteAll(file, p.m_Data, p.m_DataLength))
                    return EResPackErrorCode::E_FORMAT;
                pos += p.m_DataLength;
                if (!pad(a) || tooFar())
                    return EResPackErrorCode::E_FORMAT;
                progressOf(i);
            }
        }
        if (!pad(a) || tooFar())
            return EResPackErrorCode::E_FORMAT;
        const uint32_t info[3] = {type.TypeId(), type.m_CompressedSize, type.m_DataSize};
        Progress(3, uintptr_t(info));
    }

    if (!deferred.empty()) {
        for (uint32_t ti : deferred) {
            RDPResourceTypeHeader& type = m_Types[ti];
            const uint32_t unit = rpack::Max(type.Alignment(), m_Alignment);
            type.m_Flags = (type.m_Flags & ~(0x1Fu << 16)) | (uint32_t(__builtin_ctz(unit)) << 16);
        }
        for (uint32_t i = 0; i < layout.m_Parts.size();) {
            const uint32_t owner = layout.m_PartOwner[i];
            for (; i < layout.m_Parts.size() && layout.m_PartOwner[i] == owner; ++i) {
                SRDPBuilderPart& p = *layout.m_Parts[i];
                if (p.m_Header.m_TypeIndex == RDPResourceEntryHeader::NO_TYPE || !StoresBytes(p))
                    continue;
                RDPResourceTypeHeader& type = m_Types[p.m_Header.m_TypeIndex];
                if (!type.IsOnDemand() || type.Storage() != ERDPStorage::UNCOMPRESSED_PART)
                    continue;
                const uint64_t before = pos;
                p.m_Header.m_Offset = uint32_t(pos);
                if (!WriteAll(file, p.m_Data, p.m_DataLength))
                    return EResPackErrorCode::E_FORMAT;
                pos += p.m_DataLength;
                if (!pad(type.Alignment()) || tooFar() || !IncDataByteSize(type.m_DataSize, pos - before))
                    return EResPackErrorCode::E_FORMAT;
                p.m_Header.m_Size = uint32_t(pos - before);
            }
            if (!pad(a) || tooFar())
                return EResPackErrorCode::E_FORMAT;
        }
        for (uint32_t ti : deferred) {
            const RDPResourceTypeHeader& type = m_Types[ti];
            const uint32_t info[3] = {type.TypeId(), type.m_CompressedSize, type.m_DataSize};
            Progress(3, uintptr_t(info));
        }
    }

    // Shared parts and parts of size 0 point at the part named in their
    // extra field (part 0 for size 0); placeholders keep offset 0.
    for (SRDPBuilderPart* p : layout.m_Parts) {
        if (IsPlaceholder(*p))
            continue;
        const bool shared = (p->m_Header.m_PartFlags & RDPResourceEntryHeader::PART_SHARED) != 0;
        if (shared || p->m_DataLength == 0) {
            const uint32_t source = shared ? p->m_Header.m_Extra : 0;
            if (source < layout.m_Parts.size())
                p->m_Header.m_Offset = layout.m_Parts[source]->m_Header.m_Offset;
        }
    }
    return 0;
}

int32_t CResourceDataPackBuilder::WriteTables(fs::ifile& file, SLayout& layout)
{
    if (!file.seek(0, EFSSeek::BEGIN))
        return EResPackErrorCode::E_FORMAT;
    const bool big = (m_Flags & FRDPBuilder::BIG_ENDIAN_OUT) != 0;
    RDPMainHeader h = m_Header;
    if (big) {
        uint32_t* fields = &h.m_Version;
        for (int i = 0; i < 8; ++i)
            fields[i] = Swap32(fields[i]);
    }
    bool ok =
        WriteAll(file, &h, sizeof(h)) && WriteAll(file, m_Types.data(), m_Types.size() * sizeof(RDPResourceTypeHeader));
    for (size_t i = 0; ok && i < layout.m_Parts.size(); ++i)
        ok = WriteAll(file, &layout.m_Parts[i]->m_Header, sizeof(RDPResourceEntryHeader));
    for (size_t i = 0; ok && i < m_Resources.size(); ++i) {
        const SRDPBuilderResource& r = m_Resources[i];
        const RDPLogicalResourceEntryHeader e{FileWord(r.m_Word, uint32_t(r.m_Parts.size())), r.m_NameIndex,
                                              r.m_Word & 0xFFFF};
        ok = WriteAll(file, &e, sizeof(e));
    }
    for (size_t i = 0; ok && i < layout.m_NameOffsets.size(); ++i) {
        const uint32_t v = big ? Swap32(layout.m_NameOffsets[i]) : layout.m_NameOffsets[i];
        ok = WriteAll(file, &v, 4);
    }
    if (ok)
        ok = WriteAll(file, layout.m_NameBlock.data(), layout.m_NameBlock.size());
    return ok ? 0 : EResPackErrorCode::E_FORMAT;
}

int32_t CResourceDataPackBuilder::Write()
{
    Compact();
    SLayout layout;
    BuildTables(layout);
    if (m_Types.empty() && (m_Flags & FRDPBuilder::WRITE_EMPTY) == 0)
        return 0;
    if (layout.m_Parts.size() > 0x10000 || m_Resources.size() > 0x10000) {
        RP_ERRR("CResourceDataPackBuilder::Write: %zu parts and %zu resources do not fit 16-bit indices\n",
                layout.m_Parts.size(), m_Resources.size());
        return EResPackErrorCode::E_FORMAT;
    }
    if (m_Alignment == 0 || (m_Alignment & (m_Alignment - 1)) != 0 || m_Alignment > 0xFFFFFF) {
        RP_ERRR("CResourceDataPackBuilder::Write: alignment %u is not a power of two below 2^24\n", m_Alignment);
        return EResPackErrorCode::E_FORMAT;
    }
    fs::file_native file;
    if (!file.open(m_Path.c_str(), EFSMode::WRITE, FFSOpenFlags::CREATE)) {
        std::remove(m_Path.c_str());
        return EResPackErrorCode::E_OPEN;
    }
    const uint64_t tables = 36 + 20 * uint64_t(m_Types.size()) + 16 * uint64_t(layout.m_Parts.size()) +
                            12 * uint64_t(m_Resources.size()) + 4 * uint64_t(layout.m_NameOffsets.size()) +
                            layout.m_NameBlock.size();
    const uint64_t start = RoundUp(tables, m_Alignment);
    int32_t rc = WriteData(file, start, layout);
    if (rc == 0) {
        std::memcpy(m_Header.m_Magic, "RP6", 3);
        m_Header.m_Platform = (m_Flags & FRDPBuilder::BIG_ENDIAN_OUT) ? 'B' : 'L';
        m_Header.m_Version = GetRDPMainHeaderVersion();
        m_Header.m_Flags = CompressionMethod() | (m_Flags & FRDPBuilder::VARIANT_MASK);
        m_Header.m_PartCount = uint32_t(layout.m_Parts.size());
        m_Header.m_TypeCount = uint32_t(m_Types.size());
        m_Header.m_NameOffsetCount = uint32_t(layout.m_NameOffsets.size());
        m_Header.m_NameBlockSize = uint32_t(layout.m_NameBlock.size());
        m_Header.m_LogicalCount = uint32_t(m_Resources.size());
        m_Header.m_Alignment = m_Alignment;
        rc = WriteTables(file, layout);
    }
    file.close();
    if (rc != 0) {
        std::remove(m_Path.c_str());
        return rc;
    }
    Progress(2, 0);
    return 0;
}
