// The hash-keyed multi-container file: writing changes and compaction.
#include "vfsys/fs/FileHashMultiContainer.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "FsLog.h"
#include "hashfile/HashFileFormat.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/NativeFile.h"
#include "vfsys/fs/Open.h"

using namespace fs::detail::hashfile;

namespace {
const uint8_t kZeros[4096] = {};
} // namespace

bool CFileHashMultiContainer::WriteAt(uint64_t offset, const void* data, uint64_t size)
{
    if (size == 0)
        return true;
    return m_File.seek(int64_t(offset), EFSSeek::BEGIN) && m_File.write(data, size) == size;
}

uint64_t CFileHashMultiContainer::FileEnd()
{
    const uint64_t n = m_File.length();
    return n == fs::INVALID_SIZE ? 0 : n;
}

bool CFileHashMultiContainer::SaveFileHeader()
{
    uint8_t head[HEADER_SIZE];
    put_le32(head, m_Header.m_Tag);
    put_le32(head + 4, m_Header.m_Count);
    put_le32(head + 8, m_Header.m_TableOffset);
    put_le32(head + 12, m_Header.m_Flags);
    return WriteAt(0, head, sizeof(head));
}

bool CFileHashMultiContainer::SaveContainerHeaders()
{
    const uint32_t records = uint32_t(round_up(m_Containers.size(), 16));
    if (records == 0)
        return true;
    ksl::vector<uint8_t> table(EMem::FILESYSTEM);
    table.resize(records * CONTAINER_RECORD, 0);
    for (uint32_t i = 0; i < m_Containers.size(); ++i) {
        const SContainer& c = m_Containers[i];
        uint8_t* rec = table.data() + i * CONTAINER_RECORD;
        std::memcpy(rec, c.m_Name, NAME_SIZE);
        put_le32(rec + 32, c.m_EntryCount);
        put_le32(rec + 36, c.m_Capacity);
        put_le32(rec + 40, c.m_TableOffset);
        put_le32(rec + 44, 0);
    }
    return WriteAt(m_Header.m_TableOffset, table.data(), table.size());
}

bool CFileHashMultiContainer::SaveContainerHashes(SContainer& c)
{
    // The table holds exactly its capacity: more records would overwrite
    // what follows it in the file.
    const uint32_t records = c.m_Capacity;
    if (c.m_Entries.size() > records) {
        FS_LOG_ERRR("CFileHashMultiContainer::Flush", "'%s': %u hashes of container '%s' exceed its table of %u.\n",
                    m_Path.c_str(), c.m_Entries.size(), c.m_Name, records);
        return false;
    }
    if (records == 0)
        return true;
    ksl::vector<uint8_t> table(EMem::FILESYSTEM);
    table.resize(records * HASH_RECORD, 0);
    uint8_t* rec = table.data();
    for (const auto& item : c.m_Entries) {
        const SContainer::SRTEntry& e = item.second;
        put_le32(rec, e.m_Hash);
        put_le32(rec + 4, e.m_Offset);
        put_le32(rec + 8, e.m_DataSize);
        put_le32(rec + 12, e.m_SlotSize);
        rec += HASH_RECORD;
    }
    return WriteAt(c.m_TableOffset, table.data(), table.size());
}

bool CFileHashMultiContainer::SaveEntry(const SContainer::SRTEntry& e)
{
    if (!WriteAt(e.m_Offset, e.m_Data.data(), e.m_Data.size()))
        return false;
    uint64_t fill = e.m_SlotSize - e.m_Data.size();
    while (fill > 0) {
        const uint64_t n = fill < sizeof(kZeros) ? fill : sizeof(kZeros);
        if (m_File.write(kZeros, n) != n)
            return false;
        fill -= n;
    }
    return true;
}

bool CFileHashMultiContainer::Flush()
{
    if (!m_Opened || !m_Pending)
        return true;
    if (m_OpenFlags & READ_ONLY) {
        FS_LOG_WARN("CFileHashMultiContainer::Flush", "'%s' is open read only; changes are not written.\n",
                    m_Path.c_str());
        m_Pending = false;
        return false;
    }
    // Between uses the file is closed: open it for the write.
    const bool reopened = m_CloseBetweenUses && !m_File.is_handle_valid();
    if (reopened && !m_File.open(m_Path.c_str(), EFSMode::READ_WRITE, FFSOpenFlags::NONE)) {
        FS_LOG_ERRR("CFileHashMultiContainer::Flush", "Cannot reopen '%s' to write it.\n", m_Path.c_str());
        return false;
    }
    if (!m_File.is_handle_valid())
        return true;
    m_Pending = false;
    bool ok = true;

    if (FileEnd() == 0)
        ok = SaveFileHeader() && ok;

    for (uint32_t i = 0; i < m_Containers.size();) {
        if (m_Containers[i].m_Entries.empty()) {
            if (i + 1 != m_Containers.size())
                std::swap(m_Containers[i], m_Containers.back());
            m_Containers.pop_back();
        }
        else {
            ++i;
        }
    }

    const uint32_t count = m_Containers.size();
    if (m_Header.m_Count != count) {
        if (round_up(m_Header.m_Count, 16) != round_up(count, 16))
            m_Header.m_TableOffset = uint32_t(FileEnd());
        m_Header.m_Count = count;
        ok = SaveFileHeader() && ok;
        ok = SaveContainerHeaders() && ok;
    }

    for (SContainer& c : m_Containers) {
        if (!c.m_Changed)
            continue;
        for (auto& item : c.m_Entries) {
            SContainer::SRTEntry& e = item.second;
            if (e.m_Data.empty())
                continue;
            if (e.m_Offset == 0 || e.m_SlotSize < e.m_Data.size()) {
                const uint64_t end = FileEnd();
                const uint64_t slot = round_up(e.m_Data.size(), c.m_Alignment);
                if (end + slot > 0xFFFFFFFFull) {
                    FS_LOG_ERRR("CFileHashMultiContainer::Flush", "'%s' would grow beyond 4 GiB.\n", m_Path.c_str());
                    ok = false;
                    continue;
                }
                e.m_Offset = uint32_t(end);
                e.m_SlotSize = uint32_t(slot);
            }
            if (SaveEntry(e))
                e.m_Unsaved = false;
            else
                ok = false;
        }
    }

    for (SContainer& c : m_Containers) {
        if (!c.m_Changed)
            continue;
        const uint32_t n = c.m_Entries.size();
        if (c.m_EntryCount != n) {
            if (n > c.m_Capacity || c.m_TableOffset == 0) {
                const uint64_t end = FileEnd();
                uint64_t capacity = round_up(n, c.m_GrowthStep);
                // A growth step the file cannot take gives a table of exactly n.
                if (end + capacity * HASH_RECORD > 0xFFFFFFFFull)
                    capacity = n;
                if (end + capacity * HASH_RECORD > 0xFFFFFFFFull) {
                    FS_LOG_ERRR("CFileHashMultiContainer::Flush", "'%s' would grow beyond 4 GiB.\n", m_Path.c_str());
                    ok = false;
                    continue;
                }
                c.m_TableOffset = uint32_t(end);
                c.m_Capacity = uint32_t(capacity);
            }
            c.m_EntryCount = n;
        }
        ok = SaveContainerHashes(c) && ok;
    }
    ok = SaveContainerHeaders() && ok;

    if (!ok)
        FS_LOG_ERRR("CFileHashMultiContainer::Flush", "Writing '%s' failed; the file is incomplete.\n", m_Path.c_str());
    if (reopened)
        m_File.close();
    return ok;
}

void CFileHashMultiContainer::CompactInMemory()
{
    if (!m_Opened || !m_File.is_handle_valid() || (m_OpenFlags & READ_ONLY))
        return;
    m_Pending = false;
    bool needed = false;
    for (const SContainer& c : m_Containers) {
        needed = needed || c.m_Changed;
        for (const auto& item : c.m_Entries) {
            const SContainer::SRTEntry& e = item.second;
            needed = needed || e.m_DataSize != e.m_SlotSize || (!e.m_Data.empty() && e.m_Data.size() != e.m_DataSize);
        }
    }
    if (!needed)
        return;

    for (SContainer& c : m_Containers)
        for (auto& item : c.m_Entries)
            if (item.second.m_Data.empty() && !LoadEntry(item.second)) {
                FS_LOG_ERRR("CFileHashMultiContainer::CompactInMemory", "'%s' is not compacted.\n", m_Path.c_str());
                m_Pending = true;
                return;
            }

    // The new file is written beside the old one and renamed over it.
    const ksl::string_base<char> native = fs::full_path(m_Path.c_str());
    if (native.empty()) {
        FS_LOG_ERRR("CFileHashMultiContainer::CompactInMemory", "No native name for '%s'.\n", m_Path.c_str());
        m_Pending = true;
        return;
    }
    ksl::string_base<char> temporary = native;
    temporary += ".tmp";
    SFsFile* handle = fs::open_native(nullptr, temporary.c_str(), EFSMode::WRITE, FFSOpenFlags::CREATE);
    if (handle == nullptr) {
        FS_LOG_ERRR("CFileHashMultiContainer::CompactInMemory", "Cannot create '%s'.\n", temporary.c_str());
        m_Pending = true;
        return;
    }

    const ksl::vector<SContainer> saved = m_Containers;
    const SHeader savedHeader = m_Header;
    fs::file original = std::move(m_File);
    m_File.open_from_handle(handle);

    m_Header.m_Count = 0;
    m_Header.m_TableOffset = 0;
    for (SContainer& c : m_Containers) {
        c.m_Changed = true;
        c.m_EntryCount = 0;
        c.m_TableOffset = 0;
        c.m_Capacity = c.m_Entries.size();
        c.m_GrowthStep = c.m_Entries.size();
        for (auto& item : c.m_Entries) {
            SContainer::SRTEntry& e = item.second;
            e.m_DataSize = e.m_Data.size();
            e.m_Offset = 0;
            e.m_SlotSize = 0;
            e.m_Unsaved = true;
        }
    }
    m_Pending = true;
    const bool reopen = m_CloseBetweenUses;
    m_CloseBetweenUses = false;
    bool ok = Flush();
    m_CloseBetweenUses = reopen;
    m_File.close();
    m_File = std::move(original);

    if (ok) {
        // On the disk before it replaces the old file.
        const int fd = ::open(temporary.c_str(), O_RDONLY);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    if (ok) {
        m_File.close();
        ok = ::rename(temporary.c_str(), native.c_str()) == 0;
        if (!m_File.open(m_Path.c_str(), EFSMode::READ_WRITE, FFSOpenFlags::NONE))
            FS_LOG_ERRR("CFileHashMultiContainer::CompactInMemory", "Cannot reopen '%s'.\n", m_Path.c_str());
    }
    if (!ok) {
        FS_LOG_ERRR("CFileHashMultiContainer::CompactInMemory", "Compacting '%s' failed; the file is unchanged.\n",
                    m_Path.c_str());
        ::unlink(temporary.c_str());
        m_Containers = saved;
        m_Header = savedHeader;
    }
}
