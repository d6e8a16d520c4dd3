#pragma once
// CFSSource: a source of the virtual file system (a folder, a pack, files in
// memory, the fallback to the native file system). The registry keeps an
// ordered list of sources and asks them everything through the operations
// below; it never looks inside a source. Path arguments arrive lower-cased
// (fs::path built with the lowercase flag). A file result is a handle owned
// by the caller, null on failure.
#include <atomic>
#include <cstdint>

#include "ksl/list.h"
#include "ksl/string.h"
#include "vfsys/Export.h"
#include "vfsys/fs/FsTypes.h"

namespace fs {
class path;
class idir;
} // namespace fs
struct SFsFile;
/// What a folder source records while it lists a folder, so that a later
/// start can replay the listing.
struct SFsListingRecord;

/// One search result; the list is singly linked and owned by the caller (the
/// name with delete[], then the record with delete).
struct FS_NAME {
    char* name = nullptr;
    FS_NAME* next = nullptr;
};

namespace EFSSourceType {
enum TYPE : uint32_t {
    TYPE_OVQ = 0,     ///< archives of the online service, held in memory
    TYPE_PACK = 1,    ///< pack archives
    TYPE_SPECIAL = 2, ///< the root folder, and the fallback
    TYPE_DIR = 3,     ///< folders added later
};
} // namespace EFSSourceType

namespace FFSAddSourceFlags {
enum ENUM : uint32_t {
    NONE = 0,
    RECURSIVE = 0x01,
    AFTER_SAME_TYPE = 0x02,
    AS_SUBDIR = 0x04,
    MERGE_DIR_TREE = 0x08,
    SKIP_SAME_PATH_CHECK = 0x10,
    IN_MEMORY = 0x20,
    NO_LISTING_CACHE = 0x40,
    PROTECTED = 0x80,
    READ_ONLY = 0x100,
};
} // namespace FFSAddSourceFlags

class VFSYS_API CFSSource {
public:
    CFSSource() = default;
    CFSSource(const CFSSource&) = delete;
    CFSSource& operator=(const CFSSource&) = delete;
    virtual ~CFSSource();

    /// Makes the source ready; false: the registry discards it.
    virtual bool Mount(const fs::path& root, uint32_t flags, SFsListingRecord* listing) = 0;
    /// Forgets every name and folder.
    virtual void Clear() = 0;
    /// The path given to Mount: the identity of the source.
    virtual const fs::path& GetPath() const = 0;
    virtual uint32_t GetFlags() const = 0;
    virtual void RefreshDir(const char* folder) = 0;
    virtual void Refresh() = 0;
    virtual bool IsWritable() const = 0;
    virtual EFSSourceType::TYPE GetType() const = 0;
    virtual bool Exists(const fs::path& path) = 0;
    /// out receives the native full name, or stays empty when the name is not held.
    virtual fs::path& GetNativePath(fs::path& out, const fs::path& path) = 0;
    /// out receives the stored name the path resolves to, or stays empty.
    virtual fs::path& GetStoredPath(fs::path& out, const fs::path& path) = 0;
    /// Windows file time (100 ns since 1601), -1 when the name is not held.
    virtual int64_t GetWriteTime(const fs::path& path) = 0;
    virtual bool SetWriteTime(const fs::path& path, int64_t time) = 0;
    virtual bool IsProtected() const = 0;
    virtual bool IsReadOnly(const fs::path& path) = 0;
    virtual bool SetReadOnly(const fs::path& path, bool readOnly) = 0;
    /// Sets or clears the installed bit of every name. Base: nothing.
    virtual void MarkInstalled(bool installed);
    /// The same for one name. Base: nothing.
    virtual void MarkInstalled(const fs::path& path, bool installed);
    /// 0: unknown name; 1: known, not installed; 2: known and installed. Base: 0.
    virtual int IsInstalled(const fs::path& path);
    virtual SFsFile* OpenRead(const fs::path& path, FFSOpenFlags::FLAGS flags) = 0;
    /// For a name the source already has.
    virtual SFsFile* OpenWrite(const fs::path& path, FFSOpenFlags::FLAGS flags) = 0;
    virtual SFsFile* OpenAppend(const fs::path& path, FFSOpenFlags::FLAGS flags) = 0;
    virtual SFsFile* OpenReadWrite(const fs::path& path, FFSOpenFlags::FLAGS flags) = 0;
    /// Creates the file (path lower-cased in place).
    virtual SFsFile* CreateWrite(fs::path& path, FFSOpenFlags::FLAGS flags) = 0;
    virtual SFsFile* CreateReadWrite(fs::path& path, FFSOpenFlags::FLAGS flags) = 0;
    /// Creates the path's folder part.
    virtual bool MakeDir(const fs::path& path) = 0;
    /// Removes the path's folder part with its contents.
    virtual void RemoveDir(const fs::path& path) = 0;
    virtual bool RemoveFile(const fs::path& path) = 0;
    virtual FS_NAME* Search(const char* folder, const char* pattern, bool subtree) = 0;
    virtual FS_NAME* SearchSubstring(const char* text) = 0;
    virtual fs::idir* GetDirTree() = 0;
    /// Appends report lines about names held twice. Base: nothing.
    virtual void ListDuplicates(ksl::list<ksl::string_base<char>>& lines, const char* extension);

    // ---- lifetime (not one of the operations above) ----
    // A source starts with one reference, its owner's. The registry adds one
    // for every handle that fs::open hands out and the handle gives it back
    // when it is deleted, so a source that is removed while files of it are
    // open lives on until the last of them closes. Whoever drops the last
    // reference deletes the source. A source that is never counted (one on
    // the stack, one a test deletes itself) is not affected.
    void AddRef() { m_Refs.fetch_add(1, std::memory_order_relaxed); }
    /// Drops one reference; deletes the source when it was the last.
    void ReleaseRef();
    /// References held now: 1 = only the owner's.
    uint32_t RefCount() const { return m_Refs.load(std::memory_order_acquire); }

private:
    std::atomic<uint32_t> m_Refs{1};
};
