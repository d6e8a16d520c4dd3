#include "enginecore/kernel/ClassReader.h"

#include "ClassWriterLog.h"

#include "ksl/heap.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

thread_local const ClassReader* t_Resolving = nullptr;
std::atomic<uint64_t> g_ResolveSerial{0};

uint32_t ReadU32(const unsigned char* p)
{
    // The engine's own platform is little-endian, as is this host.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

/// Restores the previous resolving reader when a callback pass ends.
class CResolvingScope {
public:
    explicit CResolvingScope(const ClassReader* reader) : m_Previous(t_Resolving) { t_Resolving = reader; }
    ~CResolvingScope() { t_Resolving = m_Previous; }

private:
    const ClassReader* m_Previous;
};

} // namespace

ClassReader::~ClassReader() { Clear(); }

void ClassReader::Clear()
{
    ksl::heap_free(m_Objects);
    ksl::heap_free(m_PointerOffsets);
    m_Objects = nullptr;
    m_PointerOffsets = nullptr;
    m_ObjectCount = m_PointerCount = m_FrontCount = m_DataSize = 0;
    m_Data = nullptr;
    m_Resolved = false;
}

const ClassReader* ClassReader::Resolving() { return t_Resolving; }

bool ClassReader::Load(const void* header, size_t headerSize, void* data, size_t dataSize)
{
    Clear();
    const unsigned char* h = static_cast<const unsigned char*>(header);
    if (h == nullptr || headerSize < 16) {
        ClassWriterLog::Error("ERROR [%s] image header truncated (%zu bytes)\n", "ClassReader::Load", headerSize);
        return false;
    }
    const uint32_t size = ReadU32(h);
    const uint32_t count = ReadU32(h + 4);
    const uint32_t front = ReadU32(h + 8);
    const uint64_t pointerCountAt = 12 + 12ull * count;
    if (pointerCountAt + 4 > headerSize) {
        ClassWriterLog::Error("ERROR [%s] image header truncated: %u objects in %zu bytes\n", "ClassReader::Load",
                              count, headerSize);
        return false;
    }
    const uint32_t pointers = ReadU32(h + pointerCountAt);
    if (pointerCountAt + 4 + 4ull * pointers != headerSize) {
        ClassWriterLog::Error("ERROR [%s] image header size %zu does not match %u objects and %u pointers\n",
                              "ClassReader::Load", headerSize, count, pointers);
        return false;
    }
    if (size != dataSize || front > count) {
        ClassWriterLog::Error("ERROR [%s] image header does not match its data (%u bytes, %zu given)\n",
                              "ClassReader::Load", size, dataSize);
        return false;
    }
    if (size != 0 && (data == nullptr || (reinterpret_cast<uintptr_t>(data) & 15) != 0)) {
        ClassWriterLog::Error("ERROR [%s] image data must be 16-byte aligned\n", "ClassReader::Load");
        return false;
    }

    m_Data = static_cast<unsigned char*>(data);
    m_DataSize = size;
    m_FrontCount = front;
    m_ObjectCount = count;
    m_PointerCount = pointers;
    if (count != 0) {
        m_Objects = static_cast<SObjectEntry*>(ksl::heap_alloc(sizeof(SObjectEntry) * size_t(count)));
        for (uint32_t i = 0; i < count; ++i) {
            const unsigned char* e = h + 12 + 12ull * i;
            m_Objects[i] = SObjectEntry{ReadU32(e), ReadU32(e + 4), ReadU32(e + 8)};
        }
    }
    if (pointers != 0) {
        m_PointerOffsets = static_cast<uint32_t*>(ksl::heap_alloc(sizeof(uint32_t) * size_t(pointers)));
        for (uint32_t i = 0; i < pointers; ++i)
            m_PointerOffsets[i] = ReadU32(h + pointerCountAt + 4 + 4ull * i);
    }
    if (!CheckTables()) {
        Clear();
        return false;
    }
    return true;
}

bool ClassReader::CheckTables() const
{
    for (uint32_t i = 0; i < m_ObjectCount; ++i) {
        const uint32_t offset = m_Objects[i].m_Offset;
        // Finish lays objects out in image order, so offsets never decrease.
        if (offset > m_DataSize || (i > 0 && offset < m_Objects[i - 1].m_Offset)) {
            ClassWriterLog::Error("ERROR [%s] object %u at bad offset %u\n", "ClassReader::Load", i, offset);
            return false;
        }
    }
    if (m_PointerCount == 0)
        return true;
    uint32_t* sorted = static_cast<uint32_t*>(ksl::heap_alloc(sizeof(uint32_t) * size_t(m_PointerCount)));
    std::memcpy(sorted, m_PointerOffsets, sizeof(uint32_t) * size_t(m_PointerCount));
    std::sort(sorted, sorted + m_PointerCount);
    bool ok = true;
    for (uint32_t i = 0; i < m_PointerCount && ok; ++i) {
        const uint32_t offset = sorted[i];
        if ((offset & 7) != 0 || uint64_t(offset) + 8 > m_DataSize || (i > 0 && sorted[i - 1] + 8 > offset)) {
            ClassWriterLog::Error("ERROR [%s] bad pointer offset %u\n", "ClassReader::Load", offset);
            ok = false;
        }
    }
    ksl::heap_free(sorted);
    return ok;
}

const ClassReader::SObjectEntry* ClassReader::FindObject(const void* address) const
{
    const unsigned char* p = static_cast<const unsigned char*>(address);
    if (m_ObjectCount == 0 || p < m_Data || p > m_Data + m_DataSize)
        return nullptr;
    const uint32_t offset = uint32_t(p - m_Data);
    const SObjectEntry* begin = m_Objects;
    const SObjectEntry* end = m_Objects + m_ObjectCount;
    const SObjectEntry* it =
        std::upper_bound(begin, end, offset, [](uint32_t o, const SObjectEntry& e) { return o < e.m_Offset; });
    if (it == m_Objects)
        return nullptr;
    --it;
    return it->m_Offset == offset ? it : nullptr;
}

uint32_t ClassReader::ObjectExtent(const SObjectEntry& entry) const
{
    const SObjectEntry* end = m_Objects + m_ObjectCount;
    for (const SObjectEntry* it = &entry + 1; it < end; ++it)
        if (it->m_Offset > entry.m_Offset)
            return it->m_Offset - entry.m_Offset;
    return m_DataSize - entry.m_Offset;
}

bool ClassReader::Resolve(Callback callback, void* user)
{
    if (m_Resolved) {
        ClassWriterLog::Error("ERROR [%s] image already resolved\n", "ClassReader::Resolve");
        return false;
    }
    // Check every stored pointer before changing any.
    for (uint32_t i = 0; i < m_PointerCount; ++i) {
        uint64_t value;
        std::memcpy(&value, m_Data + m_PointerOffsets[i], 8);
        if (value != 0 && (value - 1 > m_DataSize || FindObject(m_Data + (value - 1)) == nullptr)) {
            ClassWriterLog::Error("ERROR [%s] pointer at offset %u names no object (%llu)\n", "ClassReader::Resolve",
                                  m_PointerOffsets[i], static_cast<unsigned long long>(value));
            return false;
        }
    }
    for (uint32_t i = 0; i < m_PointerCount; ++i) {
        unsigned char* field = m_Data + m_PointerOffsets[i];
        uint64_t value;
        std::memcpy(&value, field, 8);
        if (value != 0) {
            void* target = m_Data + (value - 1);
            std::memcpy(field, &target, sizeof(target));
        }
    }
    m_Resolved = true;
    m_ResolveSerial = ++g_ResolveSerial;
    if (callback == nullptr)
        return true;

    CResolvingScope scope(this);
    for (uint32_t i = 0; i < m_ObjectCount; ++i) {
        const SObjectEntry& e = m_Objects[i];
        if (e.m_ClassId == 0xFFFFFFFFu)
            continue;
        if (!callback(m_Data + e.m_Offset, e.m_ClassId, e.m_Count, user)) {
            ClassWriterLog::Clog("ERROR [%s] Unknown class %08x\n", "ClassReader::Resolve", e.m_ClassId);
            return false;
        }
    }
    return true;
}
