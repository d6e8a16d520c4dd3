#pragma once
// Native files: names of the operating system opened directly, bypassing the
// mounted sources (unless VIRTUAL asks for them).
//
// fs::open_native picks the handle from mode and flags:
//   READ        VIRTUAL -> fs::open; GZIP -> gzip reader; ASYNC or
//               ASYNC_UNBUFFERED -> asynchronous handle (IO queue); else a
//               plain handle on an existing file
//   WRITE       GZIP_FAST / GZIP_NORMAL / GZIP_BEST (in that order) -> gzip
//               writer at level 1 / 5 / 9; else a plain handle: CREATE
//               creates or truncates, without it only an existing file is
//               truncated
//   APPEND      refused with any gzip writer flag; an existing file,
//               positioned at its end
//   READ_WRITE  refused with any gzip writer flag or with CREATE and GZIP;
//               CREATE creates or truncates, else an existing file
// WRITE_THROUGH makes writes synchronous (O_DSYNC). Share modes do not exist
// here. Every successful native open is reported to the monitor.
#include "vfsys/Export.h"
#include "vfsys/fs/File.h"
#include "vfsys/fs/FsTypes.h"

class CFSSource;
struct SFsFile;

namespace fs {

/// The handle (owned by the caller) or null; null for a null or empty name.
/// The handle records source; its name is left empty.
VFSYS_API SFsFile* open_native(CFSSource* source, const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags);

/// An fs::file whose open goes straight to fs::open_native with no source.
class VFSYS_API file_native : public file {
public:
    file_native() = default;
    bool open(const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags) override;
};

} // namespace fs
