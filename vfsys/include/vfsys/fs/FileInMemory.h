#pragma once
// FileInMemory: a read-only file handle over a memory block that it owns. The
// zip sources hand these out for entries they hold in memory.
#include <cstdint>

#include "vfsys/Export.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/MemFile.h"

struct VFSYS_API FileInMemory : SFsFile {
    /// Takes over block (allocated with std::malloc; freed with std::free)
    /// of size bytes; source is the in-memory source that made it, or null.
    FileInMemory(CFSSource* source, void* block, uint64_t size);
    ~FileInMemory() override;

    uint64_t Read(void* buffer, uint64_t size) override;
    /// Read-only: INVALID_SIZE.
    uint64_t Write(const void* buffer, uint64_t size) override;
    bool Seek(int64_t offset, EFSSeek::TYPE origin) override;
    uint64_t Length() override;
    uint64_t Tell() override;

    /// Loads a native file whole into a new handle with no source; null when
    /// it cannot be opened, sized, allocated or read in full. The open is
    /// reported to the monitor.
    static FileInMemory* LoadNative(const char* name);

    void* m_Block;
    fs::memfile m_File;
};
