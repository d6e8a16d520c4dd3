#pragma once
// SZipFile: the handle of one packed entry. It reads the entry's compressed
// bytes in 16 KiB pieces through the shared archive reader and copies
// (stored) or inflates (deflated, raw) them into two 32 KiB windows, which
// hold the two latest 32 KiB blocks of the entry. Reading within those blocks
// needs no decompression; reading further back restarts at the entry's start.
//
// A piece that cannot be read, an inflate error, or data that ends before
// the entry's size make the read fail (INVALID_SIZE, logged); the next read
// starts the decompression afresh.
#include <cstdint>

#include "vfsys/fs/FsFile.h"

namespace fs::detail {

class CZipArchiveReader;
struct SZipWork;

/// Where an entry's data lies and how it is stored.
struct SZipEntryInfo {
    uint64_t m_Data = 0;
    uint32_t m_Compressed = 0;
    uint32_t m_Uncompressed = 0;
    uint16_t m_Method = 0;
};

struct SZipFile : SFsFile {
    /// Takes a reference on the archive.
    SZipFile(CZipArchiveReader* archive, const SZipEntryInfo& entry);
    ~SZipFile() override;

    /// Whether the handle got its working memory.
    bool IsUsable() const { return m_Work != nullptr; }

    uint64_t Read(void* buffer, uint64_t size) override;
    /// Read-only: INVALID_SIZE.
    uint64_t Write(const void* buffer, uint64_t size) override;
    /// Any target at or after the start; the next read finds it.
    bool Seek(int64_t offset, EFSSeek::TYPE origin) override;
    uint64_t Length() override { return m_Entry.m_Uncompressed; }
    uint64_t Tell() override { return m_Position; }
    bool CancelAll() override { return false; }

    /// Times the decompression started over (tests and statistics).
    uint32_t RestartCount() const { return m_Restarts; }

private:
    struct SWindow {
        uint8_t* m_Data;
        uint32_t m_Fill;
        int64_t m_Block; ///< -1 for none
    };

    bool Start();
    bool Restart();
    bool Produce(SWindow& window);
    bool ReadDirect(uint8_t* dest, uint64_t want);
    bool Refill();
    void Fail(const char* what);

    CZipArchiveReader* m_Archive;
    SZipEntryInfo m_Entry;
    SZipWork* m_Work = nullptr;
    SWindow m_Windows[2] = {};
    uint32_t m_Newest = 0;
    uint32_t m_Consumed = 0; ///< compressed bytes fetched so far
    uint64_t m_Position = 0;
    uint32_t m_Restarts = 0;
    bool m_Started = false;
    bool m_StreamEnded = false;
    bool m_Broken = false;
};

} // namespace fs::detail
