#pragma once
// FileGzipped: handle over a .gz stream on disk (zlib gzread/gzwrite).
// fs::open_native and the sources make one for the gzip open flags; it owns
// the gz stream.
#include "vfsys/fs/FsFile.h"

struct gzFile_s;

struct FileGzipped : SFsFile {
    explicit FileGzipped(gzFile_s* gz) : m_Gz(gz) {}
    ~FileGzipped() override;

    /// INVALID_SIZE when zlib reports an error (corrupt or truncated data).
    uint64_t Read(void* buffer, uint64_t size) override;
    uint64_t Write(const void* buffer, uint64_t size) override;
    bool Seek(int64_t offset, EFSSeek::TYPE origin) override;
    /// Not available for a compressed file: INVALID_SIZE.
    uint64_t Length() override;
    uint64_t Tell() override;

    gzFile_s* m_Gz;
};

namespace fs::detail {
/// Opens name as a gzip stream: "rb" reads an existing file; "wb1", "wb5"
/// and "wb9" create or truncate it and write at that level. Null on failure.
FileGzipped* open_gzipped(CFSSource* source, const char* name, const char* mode, bool writeThrough);

/// The open_gzipped mode of the first gzip level in `flags` (fast, normal,
/// best), or null when they ask for no compression.
const char* gzip_write_mode(FFSOpenFlags::FLAGS flags);
} // namespace fs::detail
