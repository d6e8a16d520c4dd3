// The hash-keyed multi-container file: opening, containers, saving and
// removing entries, fetching and loading data.
#include "vfsys/fs/FileHashMultiContainer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "FsLog.h"
#include "hashfile/HashFileFormat.h"
#include "vfsys/fs/Open.h"

using namespace fs::detail::hashfile;

namespace {
// Largest table read in one piece.
constexpr uint32_t kMaxRecords = 0x7FFFFFFF;
} // namespace

CFileHashMultiContainer::CFileHashMultiContainer() = default;

CFileHashMultiContainer::~CFileHashMultiContainer() { Close(); }

bool CFileHashMultiContainer::IsOpened() const { return m_Opened; }

void CFileHashMultiContainer::ResetState()
{
    m_Containers.clear();
    m_Header = SHeader{};
    m_Path.clear();
    m_OpenFlags = 0;
    m_Pending = false;
    m_CloseBetweenUses = false;
    m_Opened = false;
}

bool CFileHashMultiContainer::ReadAt(uint64_t offset, void* data, uint64_t size)
{
    if (size == 0)
        return true;
    return m_File.seek(int64_t(offset), EFSSeek::BEGIN) && m_File.read(data, size) == size;
}

bool CFileHashMultiContainer::Open(const char* path, uint32_t flags, uint32_t tag)
{
    Close();
    if (path == nullptr || path[0] == '\0')
        return false;
    const bool readOnly = (flags & READ_ONLY) != 0;
    if (readOnly && (flags & MUST_EXIST) && !fs::exists(path))
        return false;
    if (!m_File.open(path, readOnly ? EFSMode::READ : EFSMode::READ_WRITE, FFSOpenFlags::NONE)) {
        FS_LOG_ERRR("CFileHashMultiContainer::Open", "Cannot open '%s'.\n", path);
        return false;
    }
    m_Path = path;
    m_OpenFlags = flags;

    const uint64_t length = m_File.length();
    uint8_t head[HEADER_SIZE];
    const bool haveHeader = length != fs::INVALID_SIZE && length >= HEADER_SIZE && ReadAt(0, head, HEADER_SIZE);
    if (haveHeader && le32(head) == tag) {
        m_Header.m_Tag = tag;
        m_Header.m_Count = le32(head + 4);
        m_Header.m_TableOffset = le32(head + 8);
        m_Header.m_Flags = le32(head + 12);
        if (!LoadDirectory(length)) {
            m_File.close();
            ResetState();
            return false;
        }
    }
    else {
        if (!readOnly && length != 0) {
            // Never empty a file that is not ours, or whose header is damaged.
            FS_LOG_ERRR("CFileHashMultiContainer::Open",
                        "'%s' is not a container file of tag %08X (or its header is damaged); refused.\n", path, tag);
            m_File.close();
            ResetState();
            return false;
        }
        m_Header = SHeader{tag, 0, 0, (flags & COMPRESSED) ? 1u : 0u};
    }
    m_CloseBetweenUses = (flags & CLOSE_BETWEEN_USES) != 0;
    if (m_CloseBetweenUses)
        m_File.close();
    m_Opened = true;
    return true;
}

// Reads the container table and every hash table, checking each count,
// offset, size and name against the file before it is used.
bool CFileHashMultiContainer::LoadDirectory(uint64_t length)
{
    const uint32_t count = m_Header.m_Count;
    if (count == 0)
        return true;
    const uint64_t tableAt = m_Header.m_TableOffset;
    if (tableAt < HEADER_SIZE || tableAt > length || count > (length - tableAt) / CONTAINER_RECORD) {
        FS_LOG_ERRR("CFileHashMultiContainer::Open", "'%s': %u containers at %llu do not fit the file.\n",
                    m_Path.c_str(), count, (unsigned long long)tableAt);
        return false;
    }
    if (count > kMaxRecords / CONTAINER_RECORD) {
        FS_LOG_ERRR("CFileHashMultiContainer::Open", "'%s': %u containers are too many.\n", m_Path.c_str(), count);
        return false;
    }
    ksl::vector<uint8_t> table(EMem::FILESYSTEM);
    table.resize(count * CONTAINER_RECORD);
    if (!ReadAt(tableAt, table.data(), table.size())) {
        FS_LOG_ERRR("CFileHashMultiContainer::Open", "'%s': the container table cannot be read.\n", m_Path.c_str());
        return false;
    }
    m_Containers.reserve(count);
    ksl::vector<uint8_t> hashes(EMem::FILESYSTEM);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* rec = table.data() + i * CONTAINER_RECORD;
        SContainer& c = m_Containers.emplace_back();
        std::memcpy(c.m_Name, rec, NAME_SIZE);
        c.m_EntryCount = le32(rec + 32);
        c.m_Capacity = le32(rec + 36);
        c.m_TableOffset = le32(rec + 40);
        c.m_Reserved = le32(rec + 44);
        if (std::memchr(c.m_Name, 0, NAME_SIZE) == nullptr) {
            FS_LOG_ERRR("CFileHashMultiContainer::Open", "'%s': container %u has no terminated name.\n", m_Path.c_str(),
                        i);
            return false;
        }
        // A later flush writes the whole table at its offset: a capacity the
        // file does not hold would make the file grow by that much.
        const uint32_t cap = c.m_Capacity;
        if (cap < c.m_EntryCount || (cap > 0 && (c.m_TableOffset < HEADER_SIZE || c.m_TableOffset > length ||
                                                 cap > (length - c.m_TableOffset) / HASH_RECORD))) {
            FS_LOG_ERRR("CFileHashMultiContainer::Open",
                        "'%s': container '%s' claims room for %u hashes (%u used) that the file does not hold.\n",
                        m_Path.c_str(), c.m_Name, cap, c.m_EntryCount);
            return false;
        }
        const uint32_t n = c.m_EntryCount;
        if (n == 0)
            continue;
        const uint64_t at = c.m_TableOffset;
        if (at < HEADER_SIZE || at > length || n > (length - at) / HASH_RECORD || n > kMaxRecords / HASH_RECORD) {
            FS_LOG_ERRR("CFileHashMultiContainer::Open", "'%s': the %u hashes of container '%s' do not fit the file.\n",
                        m_Path.c_str(), n, c.m_Name);
            return false;
        }
        hashes.resize(n * HASH_RECORD);
        if (!ReadAt(at, hashes.data(), hashes.size())) {
            FS_LOG_ERRR("CFileHashMultiContainer::Open", "'%s': the hashes of container '%s' cannot be read.\n",
                        m_Path.c_str(), c.m_Name);
            return false;
        }
        for (uint32_t k = 0; k < n; ++k) {
            const uint8_t* h = hashes.data() + k * HASH_RECORD;
            SContainer::SRTEntry e;
            e.m_Hash = le32(h);
            e.m_Offset = le32(h + 4);
            e.m_DataSize = le32(h + 8);
            e.m_SlotSize = le32(h + 12);
            const bool unwritten = e.m_SlotSize == 0 && e.m_DataSize == 0;
            if (!unwritten && (e.m_DataSize > e.m_SlotSize || e.m_Offset < HEADER_SIZE ||
                               uint64_t(e.m_Offset) + e.m_SlotSize > length)) {
                FS_LOG_ERRR("CFileHashMultiContainer::Open",
                            "'%s': entry %08X of container '%s' lies outside the file.\n", m_Path.c_str(), e.m_Hash,
                            c.m_Name);
                return false;
            }
            if (c.m_Entries.find_value(e.m_Hash) == nullptr)
                c.m_Entries.insert(e.m_Hash, e);
        }
    }
    return true;
}

void CFileHashMultiContainer::Close()
{
    if (!m_Opened)
        return;
    const bool readOnly = (m_OpenFlags & READ_ONLY) != 0;
    if (!readOnly)
        Flush();
    m_File.close();
    if (!readOnly && m_Header.m_Count == 0 && !m_Path.empty())
        fs::rem_file(m_Path.c_str());
    ResetState();
}

int32_t CFileHashMultiContainer::FindContainer(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (uint32_t i = 0; i < m_Containers.size(); ++i)
        if (::strncasecmp(m_Containers[i].m_Name, name, NAME_SIZE) == 0)
            return int32_t(i);
    return -1;
}

int32_t CFileHashMultiContainer::CreateContainer(const char* name, uint32_t alignment, uint32_t growthStep)
{
    const int32_t found = FindContainer(name);
    if (found >= 0)
        return found;
    if (name == nullptr || std::strlen(name) >= NAME_SIZE) {
        FS_LOG_ERRR("CFileHashMultiContainer::CreateContainer", "Container name '%s' is too long.\n",
                    name != nullptr ? name : "");
        return -1;
    }
    SContainer& c = m_Containers.emplace_back();
    std::strncpy(c.m_Name, name, NAME_SIZE - 1);
    c.m_Alignment = alignment != 0 ? alignment : 1;
    c.m_GrowthStep = growthStep != 0 ? growthStep : 1;
    c.m_Changed = true;
    m_Pending = true;
    return int32_t(m_Containers.size() - 1);
}

uint32_t CFileHashMultiContainer::GetNumberOfContainerEntries(uint32_t container) const
{
    return container < m_Containers.size() ? m_Containers[container].m_EntryCount : 0;
}

// The blob of a compressed file: the size word, then the zlib stream without
// its Adler-32 value.
bool CFileHashMultiContainer::MakeBlob(const void* data, uint32_t size, ksl::vector<uint8_t>& blob) const
{
    blob.clear();
    if (!IsCompressed()) {
        blob.resize(size);
        if (size != 0)
            std::memcpy(blob.data(), data, size);
        return true;
    }
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    const uLong bound = deflateBound(&stream, size);
    if (bound > 0xFFFFFFFFull - 4) {
        deflateEnd(&stream);
        return false;
    }
    blob.resize(uint32_t(bound) + 4);
    put_le32(blob.data(), size);
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    stream.avail_in = size;
    stream.next_out = blob.data() + 4;
    stream.avail_out = uInt(bound);
    const int rc = deflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    deflateEnd(&stream);
    if (rc != Z_STREAM_END || produced < 6)
        return false;
    blob.resize(uint32_t(produced)); // 4 + produced - 4
    return true;
}

void CFileHashMultiContainer::ReportConflict(const SContainer& container, const SContainer::SRTEntry& entry,
                                             const ksl::vector<uint8_t>& blob, const char* name)
{
    char oldSize[32];
    char newSize[32];
    format_grouped(oldSize, sizeof(oldSize), int64_t(entry.m_Data.size()));
    format_grouped(newSize, sizeof(newSize), int64_t(blob.size()));
    char text[1024];
    std::snprintf(text, sizeof(text),
                  "There's a conflict when saving data:\n -> hash %08X\n -> container '%s'\n -> %s %s bytes, %08X\n"
                  " -> %s %s bytes, %08X\n",
                  entry.m_Hash, container.m_Name, entry.m_Name.c_str(), oldSize,
                  data_checksum(entry.m_Data.data(), entry.m_Data.size()), name != nullptr ? name : "", newSize,
                  data_checksum(blob.data(), blob.size()));
    if (m_Errors != nullptr)
        *m_Errors += text;
    else
        FS_LOG_ERRR("CFileHashMultiContainer::Save", "%s", text);
}

void CFileHashMultiContainer::Save(uint32_t container, uint32_t hash, const void* data, uint32_t size, const char* name)
{
    if (container >= m_Containers.size() || (data == nullptr && size != 0))
        return;
    SContainer& c = m_Containers[container];
    ksl::vector<uint8_t> blob(EMem::FILESYSTEM);
    if (!MakeBlob(data, size, blob)) {
        FS_LOG_ERRR("CFileHashMultiContainer::Save", "Entry %08X of container '%s' cannot be compressed.\n", hash,
                    c.m_Name);
        return;
    }
    if (SContainer::SRTEntry* e = c.m_Entries.find_value(hash)) {
        const bool differs = blob.size() != e->m_Data.size() ||
                             (blob.size() != 0 && std::memcmp(blob.data(), e->m_Data.data(), blob.size()) != 0);
        if (!e->m_Data.empty() && differs) {
            ReportConflict(c, *e, blob, name);
            return;
        }
        if (blob.size() != e->m_DataSize || blob.size() != e->m_Data.size()) {
            e->m_DataSize = blob.size();
            e->m_Data.swap(blob);
            e->m_Unsaved = true;
            c.m_Changed = true;
            m_Pending = true;
        }
        return;
    }
    SContainer::SRTEntry e;
    e.m_Hash = hash;
    e.m_DataSize = blob.size();
    e.m_Data.swap(blob);
    if (name != nullptr && name[0] != '\0')
        e.m_Name = name;
    e.m_Unsaved = true;
    c.m_Entries.insert(hash, e);
    c.m_Changed = true;
    m_Pending = true;
}

bool CFileHashMultiContainer::Remove(uint32_t container, uint32_t hash)
{
    if (container >= m_Containers.size())
        return false;
    SContainer& c = m_Containers[container];
    if (c.m_Entries.find_value(hash) == nullptr)
        return false;
    c.m_Entries.erase(hash);
    c.m_Changed = true;
    m_Pending = true;
    return true;
}

void CFileHashMultiContainer::RemoveAllContent()
{
    for (SContainer& c : m_Containers) {
        c.m_Entries.clear();
        c.m_Changed = true;
    }
    m_Pending = true;
}

// Inflates a stored compressed entry: the size word, a zlib header, the raw
// deflate data (the Adler-32 value is not stored). The data must end its
// stream and give exactly the recorded size.
bool CFileHashMultiContainer::Inflate(const uint8_t* stored, uint32_t storedSize, void** data, uint32_t* size) const
{
    if (storedSize < 6) {
        FS_LOG_ERRR("CFileHashMultiContainer::Fetch", "Compressed entry of %u bytes is too short.\n", storedSize);
        return false;
    }
    const uint32_t expected = le32(stored);
    const uint8_t cmf = stored[4];
    const uint8_t flg = stored[5];
    if ((cmf & 0x0F) != Z_DEFLATED || (cmf >> 4) > 7 || (flg & 0x20) != 0 || ((cmf << 8) | flg) % 31 != 0) {
        FS_LOG_ERRR("CFileHashMultiContainer::Fetch", "Compressed entry has no valid zlib header.\n");
        return false;
    }
    // Deflate cannot expand data more than about 1032 to 1.
    const uint64_t limit = uint64_t(storedSize - 6) * 1032 + 1024;
    if (expected > limit) {
        FS_LOG_ERRR("CFileHashMultiContainer::Fetch", "Compressed entry claims %u bytes from %u; refused.\n", expected,
                    storedSize);
        return false;
    }
    void* out = std::malloc(expected != 0 ? expected : 1);
    if (out == nullptr)
        return false;
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        std::free(out);
        return false;
    }
    stream.next_in = const_cast<Bytef*>(stored + 6);
    stream.avail_in = storedSize - 6;
    stream.next_out = static_cast<Bytef*>(out);
    stream.avail_out = expected;
    const int rc = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (rc != Z_STREAM_END || produced != expected) {
        FS_LOG_ERRR("CFileHashMultiContainer::Fetch", "Compressed entry is damaged (status %d, %lu of %u bytes).\n", rc,
                    (unsigned long)produced, expected);
        std::free(out);
        return false;
    }
    *data = out;
    *size = expected;
    return true;
}

bool CFileHashMultiContainer::Fetch(uint32_t container, uint32_t hash, void** data, uint32_t* size)
{
    if (data == nullptr || size == nullptr || container >= m_Containers.size())
        return false;
    *data = nullptr;
    *size = 0;
    const SContainer::SRTEntry* e = m_Containers[container].m_Entries.find_value(hash);
    if (e == nullptr)
        return false;

    // Saved since the last flush: the file does not hold it yet.
    if (e->m_Unsaved) {
        if (IsCompressed())
            return Inflate(e->m_Data.data(), e->m_Data.size(), data, size);
        void* copy = std::malloc(e->m_Data.size() != 0 ? e->m_Data.size() : 1);
        if (copy == nullptr)
            return false;
        if (!e->m_Data.empty())
            std::memcpy(copy, e->m_Data.data(), e->m_Data.size());
        *data = copy;
        *size = e->m_Data.size();
        return true;
    }
    if (e->m_SlotSize == 0)
        return false;

    if (m_CloseBetweenUses && !m_File.open(m_Path.c_str(), EFSMode::READ, FFSOpenFlags::NONE)) {
        FS_LOG_ERRR("CFileHashMultiContainer::Fetch", "Cannot reopen '%s'.\n", m_Path.c_str());
        return false;
    }
    bool ok = false;
    if (IsCompressed()) {
        ksl::vector<uint8_t> stored(EMem::FILESYSTEM);
        stored.resize(e->m_DataSize);
        ok = ReadAt(e->m_Offset, stored.data(), stored.size()) && Inflate(stored.data(), stored.size(), data, size);
    }
    else {
        void* block = std::malloc(e->m_SlotSize);
        if (block != nullptr && ReadAt(e->m_Offset, block, e->m_SlotSize)) {
            *data = block;
            *size = e->m_SlotSize;
            ok = true;
        }
        else {
            std::free(block);
        }
    }
    if (!ok)
        FS_LOG_ERRR("CFileHashMultiContainer::Fetch", "Entry %08X of container '%s' cannot be read from '%s'.\n", hash,
                    m_Containers[container].m_Name, m_Path.c_str());
    if (m_CloseBetweenUses)
        m_File.close();
    return ok;
}

void CFileHashMultiContainer::Release(void* data) { std::free(data); }

bool CFileHashMultiContainer::FetchLoaded(uint32_t container, uint32_t hash, const void** data, uint32_t* size) const
{
    if (data == nullptr || size == nullptr || container >= m_Containers.size())
        return false;
    const SContainer::SRTEntry* e = m_Containers[container].m_Entries.find_value(hash);
    if (e == nullptr)
        return false;
    *size = e->m_Data.size();
    *data = e->m_Data.empty() ? nullptr : e->m_Data.data();
    return true;
}

bool CFileHashMultiContainer::LoadEntry(SContainer::SRTEntry& entry)
{
    entry.m_Data.clear();
    if (entry.m_SlotSize == 0)
        return true;
    entry.m_Data.resize(entry.m_SlotSize);
    if (ReadAt(entry.m_Offset, entry.m_Data.data(), entry.m_SlotSize))
        return true;
    entry.m_Data.clear();
    FS_LOG_ERRR("CFileHashMultiContainer::LoadEntry", "Entry %08X cannot be read from '%s'.\n", entry.m_Hash,
                m_Path.c_str());
    return false;
}

uint64_t CFileHashMultiContainer::PreFetchData()
{
    uint64_t total = 0;
    if (!m_File.is_handle_valid()) {
        FS_LOG_ERRR("CFileHashMultiContainer::PreFetchData", "'%s' is not open.\n", m_Path.c_str());
        return 0;
    }
    for (SContainer& c : m_Containers) {
        for (auto& item : c.m_Entries) {
            SContainer::SRTEntry& e = item.second;
            total += e.m_SlotSize;
            // Data saved since the last flush is newer than its slot.
            if (!e.m_Unsaved)
                LoadEntry(e);
        }
    }
    return total;
}

uint64_t CFileHashMultiContainer::CalculateContainerDataSize(uint32_t container) const
{
    if (container >= m_Containers.size())
        return 0;
    uint64_t sum = 0;
    for (const auto& item : m_Containers[container].m_Entries)
        sum += item.second.m_SlotSize;
    return sum;
}

uint64_t CFileHashMultiContainer::CalculateContainerDataSizeFromEntries(uint32_t container) const
{
    if (container >= m_Containers.size())
        return 0;
    uint64_t sum = 0;
    for (const auto& item : m_Containers[container].m_Entries)
        sum += item.second.m_Data.size();
    return sum;
}

void CFileHashMultiContainer::EnumContainerContent(uint32_t container,
                                                   ksl::map<uint32_t, const ksl::vector<uint8_t>*>& content) const
{
    if (container >= m_Containers.size())
        return;
    for (const auto& item : m_Containers[container].m_Entries)
        content[item.first] = &item.second.m_Data;
}

void CFileHashMultiContainer::EnumContainerHashes(uint32_t container, ksl::set<uint32_t>& hashes) const
{
    if (container >= m_Containers.size())
        return;
    for (const auto& item : m_Containers[container].m_Entries)
        hashes.insert(item.first);
}

bool CFileHashMultiContainer::LoadContainerData(uint32_t container, void* buffer, ksl::vector<SContainerEntry>& entries)
{
    if (buffer == nullptr || container >= m_Containers.size())
        return false;
    const SContainer& c = m_Containers[container];
    const uint64_t total = CalculateContainerDataSize(container);
    if (total > 0xFFFFFFFFull) {
        FS_LOG_ERRR("CFileHashMultiContainer::LoadContainerData", "Container '%s' holds more than 4 GiB.\n", c.m_Name);
        return false;
    }
    bool contiguous = true;
    uint64_t first = 0;
    uint64_t next = 0;
    bool any = false;
    for (const auto& item : c.m_Entries) {
        const SContainer::SRTEntry& e = item.second;
        if (e.m_SlotSize == 0)
            continue;
        if (!any) {
            first = e.m_Offset;
            any = true;
        }
        else if (e.m_Offset != next) {
            contiguous = false;
        }
        next = uint64_t(e.m_Offset) + e.m_SlotSize;
    }
    entries.reserve(entries.size() + c.m_Entries.size());
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (any && contiguous && !ReadAt(first, out, total)) {
        FS_LOG_ERRR("CFileHashMultiContainer::LoadContainerData", "Container '%s' cannot be read.\n", c.m_Name);
        return false;
    }
    uint32_t at = 0;
    for (const auto& item : c.m_Entries) {
        const SContainer::SRTEntry& e = item.second;
        if (!contiguous && e.m_SlotSize != 0 && !ReadAt(e.m_Offset, out + at, e.m_SlotSize)) {
            FS_LOG_ERRR("CFileHashMultiContainer::LoadContainerData", "Entry %08X of '%s' cannot be read.\n", e.m_Hash,
                        c.m_Name);
            return false;
        }
        entries.push_back(SContainerEntry{e.m_Hash, at});
        at += e.m_SlotSize;
    }
    return true;
}
