#pragma once
// Value types shared by every part of the virtual file system: open modes,
// seek origins, open flags and the fixed name-buffer size of its C-string
// interfaces. Plain data only; no calls.
#include <cstdint>

namespace EFSMode {
enum TYPE : int32_t {
    READ = 0,   ///< existing file, read only
    WRITE = 1,  ///< create or truncate
    APPEND = 2, ///< existing file, positioned at its end
    READ_WRITE = 3,
};
} // namespace EFSMode

namespace EFSSeek {
enum TYPE : int32_t {
    BEGIN = 0,
    CURRENT = 1,
    END = 2,
};
} // namespace EFSSeek

namespace FFSOpenFlags {
enum FLAGS : uint32_t {
    NONE = 0,
    CACHE = 0x001,            ///< the name is relative to the cache folder
    WRITE_THROUGH = 0x002,    ///< writes reach the disk before they return
    GZIP_NORMAL = 0x004,      ///< write through a gzip stream, level 5
    GZIP_BEST = 0x008,        ///< write through a gzip stream, level 9
    GZIP = 0x010,             ///< read through a gzip stream
    CREATE = 0x020,           ///< create (or truncate) when writing
    ASYNC = 0x040,            ///< read through the IO queue
    ASYNC_UNBUFFERED = 0x080, ///< as ASYNC; buffering is the system's choice here
    VIRTUAL = 0x100,          ///< resolve through the mounted sources
    GZIP_FAST = 0x200,        ///< write through a gzip stream, level 1
};
constexpr FLAGS operator|(FLAGS a, FLAGS b) { return FLAGS(uint32_t(a) | uint32_t(b)); }
constexpr FLAGS operator&(FLAGS a, FLAGS b) { return FLAGS(uint32_t(a) & uint32_t(b)); }
constexpr FLAGS operator~(FLAGS a) { return FLAGS(~uint32_t(a)); }
/// Flags that no append or read-write open accepts (the gzip writers).
constexpr FLAGS GZIP_WRITE_MASK = FLAGS(GZIP_NORMAL | GZIP_BEST | GZIP_FAST);
} // namespace FFSOpenFlags

namespace fs {
/// Size of the name buffers of the C-string interfaces: 259 characters and
/// the terminator.
constexpr unsigned MAX_PATH_LEN = 260;
/// All bits set: the "no value" answer of length, tell, read and write.
constexpr uint64_t INVALID_SIZE = ~uint64_t(0);
} // namespace fs
