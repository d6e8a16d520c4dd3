#pragma once
// CWin32_dir: the folder source. It lists one native folder when mounted and
// keeps every file name in a table of 65,536 buckets keyed by the hash of the
// bare file name, so a lookup compares folders only among the stored names
// that share the file name. Folders match backwards: a stored
// 'maps/town/house.msh' is found as 'town/house.msh', 'own/house.msh' and
// 'data/maps/town/house.msh'; a name without folder finds the first stored
// name of that file name in listing order.
//
// Letter case: stored names are lower case, as every virtual name is; the
// source remembers the on-disk spelling of each name and opens that. A file
// it creates gets the lower-case name inside folders that keep theirs. The
// native base (the mounted folder) keeps its spelling.
//
// Names beginning with '#' are never listed. Folders are listed in byte
// order of their names, so listing order does not depend on the disk.
//
// Not synchronised: the registry calls lookups and opens under its shared
// lock and every change under its exclusive lock. The node pool behind the
// tables is shared by all folder sources and has its own lock.
#include <cstdint>

#include "ksl/list.h"
#include "ksl/string.h"
#include "ksl/vector.h"
#include "vfsys/Export.h"
#include "vfsys/fs/Dir.h"
#include "vfsys/fs/Path.h"
#include "vfsys/fs/Source.h"

struct SFsListingRecord;

namespace fs::detail {
struct SNameNode;
struct SNameBucket;
} // namespace fs::detail

class VFSYS_API CWin32_dir : public CFSSource {
public:
    static constexpr uint32_t BUCKET_COUNT = 65536;

    /// keepList: a null-terminated array of bare file names, or null.
    CWin32_dir(EFSSourceType::TYPE type, const char* const* keepList);
    ~CWin32_dir() override;

    bool Mount(const fs::path& root, uint32_t flags, SFsListingRecord* listing) override;
    void Clear() override;
    const fs::path& GetPath() const override { return m_Key; }
    uint32_t GetFlags() const override { return m_Flags; }
    void RefreshDir(const char* folder) override;
    void Refresh() override;
    bool IsWritable() const override { return m_Writable; }
    EFSSourceType::TYPE GetType() const override { return m_Type; }
    bool Exists(const fs::path& path) override;
    fs::path& GetNativePath(fs::path& out, const fs::path& path) override;
    fs::path& GetStoredPath(fs::path& out, const fs::path& path) override;
    /// Last-write time in local time, as a Windows file time.
    int64_t GetWriteTime(const fs::path& path) override;
    /// Sets the last-write time from a local Windows file time.
    bool SetWriteTime(const fs::path& path, int64_t time) override;
    bool IsProtected() const override { return m_Protected; }
    bool IsReadOnly(const fs::path& path) override;
    bool SetReadOnly(const fs::path& path, bool readOnly) override;
    void MarkInstalled(bool installed) override;
    void MarkInstalled(const fs::path& path, bool installed) override;
    int IsInstalled(const fs::path& path) override;
    SFsFile* OpenRead(const fs::path& path, FFSOpenFlags::FLAGS flags) override;
    SFsFile* OpenWrite(const fs::path& path, FFSOpenFlags::FLAGS flags) override;
    SFsFile* OpenAppend(const fs::path& path, FFSOpenFlags::FLAGS flags) override;
    SFsFile* OpenReadWrite(const fs::path& path, FFSOpenFlags::FLAGS flags) override;
    SFsFile* CreateWrite(fs::path& path, FFSOpenFlags::FLAGS flags) override;
    SFsFile* CreateReadWrite(fs::path& path, FFSOpenFlags::FLAGS flags) override;
    bool MakeDir(const fs::path& path) override;
    /// Deletes the files of the folder (and its subfolders) that the table
    /// holds, then the folder when it is empty. Never acts on an empty folder
    /// part, never follows symbolic links.
    void RemoveDir(const fs::path& path) override;
    bool RemoveFile(const fs::path& path) override;
    FS_NAME* Search(const char* folder, const char* pattern, bool subtree) override;
    FS_NAME* SearchSubstring(const char* text) override;
    fs::idir* GetDirTree() override { return &m_Tree; }
    void ListDuplicates(ksl::list<ksl::string_base<char>>& lines, const char* extension) override;

    /// The mounted native folder with its final "/" (its parent with AS_SUBDIR).
    const char* GetNativeBase() const { return m_NativeBase.PathName(); }
    /// Number of names in the table.
    uint32_t GetNameCount() const { return m_NameCount; }

    /// The duplicate report across folder sources (in registry order).
    static void FindDuplicates(const ksl::vector<CWin32_dir*>& sources, ksl::list<ksl::string_base<char>>& lines,
                               const ksl::vector<ksl::string_base<char>>& extensions);

    /// Adds a stored name (lower case, relative to the native base) with its
    /// on-disk spelling (same length; null when it is the stored name).
    void AddName(const char* folder, const char* file, const char* spelling);

private:
    struct SListing;

    fs::detail::SNameNode* Lookup(const fs::path& path) const;
    // The native name of a stored name, or false when it does not fit.
    bool NativeName(const fs::detail::SNameNode* node, char* out, size_t size) const;
    // The native name of a name not in the table: folders that exist keep
    // their spelling, the rest stays lower case.
    bool NativeNameForNew(const char* folder, const char* file, char* out, size_t size) const;
    bool MakeNativeFolders(const char* nativeName) const;
    void RemoveNode(fs::detail::SNameNode* node);
    bool ListFolder(SListing& listing, const char* folder, const char* nativeFolder, bool recursive,
                    fs::dir* parentNode, bool reuseNode, int depth);
    bool ReplayFolder(SListing& listing, const char* folder, const char* nativeFolder, bool recursive,
                      fs::dir* parentNode, int depth);
    fs::dir* FolderNode(const char* folder, fs::dir* parentNode, bool reuseNode);
    bool KeepFile(const char* lowerName) const;
    SFsFile* Finish(SFsFile* handle, const fs::detail::SNameNode* node, const char* nativeName, EFSMode::TYPE mode,
                    FFSOpenFlags::FLAGS flags, bool notify);
    SFsFile* Create(fs::path& path, FFSOpenFlags::FLAGS flags, bool readWrite);

    fs::detail::SNameBucket* m_Buckets;
    uint32_t m_NameCount = 0;
    fs::path m_Key;
    uint32_t m_Flags = 0;
    EFSSourceType::TYPE m_Type;
    /// The mounted folder, spelling kept; m_BaseLower is its lower-case form
    /// for comparing with virtual names.
    fs::path m_NativeBase;
    ksl::string_base<char> m_BaseLower;
    fs::dir m_Tree;
    bool m_Protected = false;
    bool m_Writable = true;
    ksl::vector<fs::path> m_KeepList;
};
