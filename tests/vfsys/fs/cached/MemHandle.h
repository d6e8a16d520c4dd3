#pragma once
// A file handle over a test's own store, for the cached-file tests: it counts
// reads and writes and can be told to fail reads or to accept only so many
// bytes. The store outlives the handle, which the file under test deletes.
#include <algorithm>
#include <cstring>
#include <string>

#include "vfsys/fs/FsFile.h"

namespace fstest {

struct SMemStore {
    std::string data;
    int reads = 0;
    int writes = 0;
    /// Reads after this many fail (-1: never).
    int failReadsAfter = -1;
    /// The file never grows beyond this many bytes (-1: no limit).
    int64_t room = -1;
};

struct CMemHandle : SFsFile {
    explicit CMemHandle(SMemStore& store) : m_Store(store) {}

    uint64_t Read(void* buffer, uint64_t size) override
    {
        ++m_Store.reads;
        if (m_Store.failReadsAfter >= 0 && m_Store.reads > m_Store.failReadsAfter)
            return fs::INVALID_SIZE;
        const std::string& d = m_Store.data;
        const uint64_t n = m_Pos >= d.size() ? 0 : std::min<uint64_t>(size, d.size() - m_Pos);
        std::memcpy(buffer, d.data() + m_Pos, n);
        m_Pos += n;
        return n;
    }
    uint64_t Write(const void* buffer, uint64_t size) override
    {
        ++m_Store.writes;
        std::string& d = m_Store.data;
        uint64_t n = size;
        if (m_Store.room >= 0)
            n = m_Pos >= uint64_t(m_Store.room) ? 0 : std::min<uint64_t>(n, uint64_t(m_Store.room) - m_Pos);
        if (m_Pos + n > d.size())
            d.resize(m_Pos + n);
        std::memcpy(d.data() + m_Pos, buffer, n);
        m_Pos += n;
        return n;
    }
    bool Seek(int64_t offset, EFSSeek::TYPE origin) override
    {
        const int64_t base = origin == EFSSeek::CURRENT ? int64_t(m_Pos)
                             : origin == EFSSeek::END   ? int64_t(m_Store.data.size())
                                                        : 0;
        if (base + offset < 0)
            return false;
        m_Pos = uint64_t(base + offset);
        return true;
    }
    uint64_t Length() override { return m_Store.data.size(); }
    uint64_t Tell() override { return m_Pos; }

    SMemStore& m_Store;
    uint64_t m_Pos = 0;
};

} // namespace fstest
