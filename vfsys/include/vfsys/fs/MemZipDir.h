#pragma once
// fs::CMemZip_dir: the entries of a fs::ZippedDataArchive in memory as
// read-only files (source type TYPE_OVQ). Only the file part of a name is
// looked at; each open unpacks the entry into a FileInMemory handle of its
// own, so the handle does not depend on the archive afterwards. The entries
// seen change as the archive changes; the archive locks itself.
#include <cstdint>

#include "vfsys/Export.h"
#include "vfsys/fs/Path.h"
#include "vfsys/fs/Source.h"

namespace fs {

class ZippedDataArchive;

class VFSYS_API CMemZip_dir : public CFSSource {
public:
    /// The archive is not owned and must outlive the source's registration.
    explicit CMemZip_dir(ZippedDataArchive* archive);
    ~CMemZip_dir() override;

    bool Mount(const fs::path&, uint32_t, SFsListingRecord*) override { return true; }
    void Clear() override {}
    const fs::path& GetPath() const override { return m_Path; }
    uint32_t GetFlags() const override { return 0; }
    void RefreshDir(const char*) override {}
    void Refresh() override {}
    bool IsWritable() const override { return false; }
    EFSSourceType::TYPE GetType() const override { return EFSSourceType::TYPE_OVQ; }
    bool Exists(const fs::path& path) override;
    /// The path's file part when the archive holds it.
    fs::path& GetNativePath(fs::path& out, const fs::path& path) override;
    /// Always empty.
    fs::path& GetStoredPath(fs::path& out, const fs::path&) override;
    int64_t GetWriteTime(const fs::path&) override { return -1; }
    bool SetWriteTime(const fs::path&, int64_t) override { return false; }
    bool IsProtected() const override { return false; }
    bool IsReadOnly(const fs::path&) override { return true; }
    bool SetReadOnly(const fs::path&, bool) override { return false; }
    /// Unpacks the entry; no handle when it is missing or does not unpack whole.
    SFsFile* OpenRead(const fs::path& path, FFSOpenFlags::FLAGS flags) override;
    SFsFile* OpenWrite(const fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    SFsFile* OpenAppend(const fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    SFsFile* OpenReadWrite(const fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    SFsFile* CreateWrite(fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    SFsFile* CreateReadWrite(fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    bool MakeDir(const fs::path&) override { return false; }
    void RemoveDir(const fs::path&) override {}
    bool RemoveFile(const fs::path&) override { return false; }
    FS_NAME* Search(const char*, const char*, bool) override { return nullptr; }
    FS_NAME* SearchSubstring(const char*) override { return nullptr; }
    fs::idir* GetDirTree() override { return nullptr; }

private:
    ZippedDataArchive* m_Archive;
    fs::path m_Path;
};

} // namespace fs
