#pragma once
// CWin32_fallback: the last source of the registry, which takes every virtual
// name as a name of the operating system. Names arrive lower-cased, so each
// component is matched against the disk without regard to letter case (the
// on-disk spelling is used; a file that does not exist yet keeps the lower-
// case name). It never lists, searches or creates folders.
//
// Safety: an empty name, or one of 260 characters or more, is refused before
// anything is touched; RemoveDir never works on an empty folder or a root,
// never follows symbolic links and removes a link itself, not its target;
// a gzip name that is read relative to the executable's folder must be
// relative and free of "..".
#include "vfsys/Export.h"
#include "vfsys/fs/Path.h"
#include "vfsys/fs/Source.h"

class VFSYS_API CWin32_fallback : public CFSSource {
public:
    CWin32_fallback() = default;

    bool Mount(const fs::path& root, uint32_t flags, SFsListingRecord* listing) override;
    void Clear() override {}
    const fs::path& GetPath() const override { return m_Path; }
    uint32_t GetFlags() const override { return m_Flags; }
    void RefreshDir(const char*) override {}
    void Refresh() override {}
    bool IsWritable() const override { return true; }
    EFSSourceType::TYPE GetType() const override { return EFSSourceType::TYPE_SPECIAL; }
    /// A file or a folder of that name exists.
    bool Exists(const fs::path& path) override;
    /// The name with the spelling found on disk.
    fs::path& GetNativePath(fs::path& out, const fs::path& path) override;
    fs::path& GetStoredPath(fs::path& out, const fs::path& path) override;
    int64_t GetWriteTime(const fs::path& path) override;
    /// Sets access and write time of a file that can be opened for writing.
    bool SetWriteTime(const fs::path& path, int64_t time) override;
    bool IsProtected() const override { return false; }
    /// Read-only: the owner may not write the file.
    bool IsReadOnly(const fs::path& path) override;
    bool SetReadOnly(const fs::path& path, bool readOnly) override;
    SFsFile* OpenRead(const fs::path& path, FFSOpenFlags::FLAGS flags) override;
    SFsFile* OpenWrite(const fs::path& path, FFSOpenFlags::FLAGS flags) override;
    SFsFile* OpenAppend(const fs::path& path, FFSOpenFlags::FLAGS flags) override;
    SFsFile* OpenReadWrite(const fs::path& path, FFSOpenFlags::FLAGS flags) override;
    SFsFile* CreateWrite(fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    SFsFile* CreateReadWrite(fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    bool MakeDir(const fs::path&) override { return false; }
    /// Deletes everything below the path's folder part, then the folder.
    void RemoveDir(const fs::path& path) override;
    bool RemoveFile(const fs::path& path) override;
    FS_NAME* Search(const char*, const char*, bool) override { return nullptr; }
    FS_NAME* SearchSubstring(const char*) override { return nullptr; }
    fs::idir* GetDirTree() override { return nullptr; }

private:
    fs::path m_Path;
    uint32_t m_Flags = 0;
};
