#pragma once
// CZip_dir: the pack source. It mounts a zip archive (".pak", ".mpak") and
// makes it look like a read-only folder: the central directory is read once
// into a compact table sorted by file name, and files open as handles that
// copy (stored entries) or inflate (deflated entries) on demand.
//
// The archive is outside input and every value read from it is checked
// before use: offsets, sizes, name lengths and the entry count must lie
// inside the archive, or the mount fails with a logged error. Entries that
// the source cannot read — encrypted, Zip64, or with a method other than
// stored (0) and deflated (8) — are refused with a logged error and not
// listed. An archive that ends with a comment, spans disks or needs Zip64
// does not mount. A path that contains ".edat" never mounts.
//
// Lookups match names without regard to ASCII case; a name without folder
// finds the first entry of that name in sort order, a name with a folder
// finds an entry whose folder ends the other's (or the other way round), as
// the folder source does.
//
// Open files share the archive's reader (under its lock) and hold their own
// reference to it: a file stays readable after the source is cleared or
// deleted. A file is used by one thread at a time; several files of one
// source may read from different threads.
#include <cstdint>

#include "ksl/vector.h"
#include "vfsys/Export.h"
#include "vfsys/fs/Dir.h"
#include "vfsys/fs/Path.h"
#include "vfsys/fs/Source.h"

namespace fs::detail {
class CZipArchiveReader;
}

class VFSYS_API CZip_dir : public CFSSource {
public:
    CZip_dir();
    ~CZip_dir() override;

    /// root: the archive's native name as folder and file parts (spelling
    /// kept). IN_MEMORY loads the whole archive first (falling back to
    /// reading from disk when that fails). The listing record is not used.
    bool Mount(const fs::path& root, uint32_t flags, SFsListingRecord* listing) override;
    /// Forgets the table and releases the archive; open files keep reading.
    void Clear() override;
    const fs::path& GetPath() const override { return m_Path; }
    uint32_t GetFlags() const override { return m_Flags; }
    void RefreshDir(const char*) override {}
    void Refresh() override {}
    bool IsWritable() const override { return false; }
    EFSSourceType::TYPE GetType() const override { return EFSSourceType::TYPE_PACK; }
    bool Exists(const fs::path& path) override;
    /// "<folder><file>" of the entry as stored in the archive (lower case).
    fs::path& GetNativePath(fs::path& out, const fs::path& path) override;
    fs::path& GetStoredPath(fs::path& out, const fs::path& path) override { return GetNativePath(out, path); }
    int64_t GetWriteTime(const fs::path&) override { return 0; }
    bool SetWriteTime(const fs::path&, int64_t) override { return false; }
    bool IsProtected() const override { return false; }
    bool IsReadOnly(const fs::path&) override { return true; }
    bool SetReadOnly(const fs::path&, bool) override { return false; }
    SFsFile* OpenRead(const fs::path& path, FFSOpenFlags::FLAGS flags) override;
    SFsFile* OpenWrite(const fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    SFsFile* OpenAppend(const fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    SFsFile* OpenReadWrite(const fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    SFsFile* CreateWrite(fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    SFsFile* CreateReadWrite(fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    bool MakeDir(const fs::path&) override { return false; }
    void RemoveDir(const fs::path&) override {}
    bool RemoveFile(const fs::path&) override { return false; }
    /// Entries below folder (null: all) whose file names match the pattern
    /// ('?' one character, '*' any run; null: all), as "<folder><file>".
    FS_NAME* Search(const char* folder, const char* pattern, bool subtree) override;
    /// Entries whose folder contains the text.
    FS_NAME* SearchSubstring(const char* text) override;
    fs::idir* GetDirTree() override { return &m_Tree; }

    /// Number of files the table holds.
    uint32_t GetEntryCount() const { return m_Entries.size(); }

private:
    struct SEntry {
        int32_t m_Folder; ///< offset in the folder pool, -1 for none
        uint32_t m_Name;  ///< offset in the name pool
        uint32_t m_LocalHeader;
        uint32_t m_Uncompressed;
        uint32_t m_Compressed;
        uint16_t m_Method;
        /// Start of the data; -1 until the first open reads the local header
        /// (written under the archive's lock).
        int64_t m_Data;
    };

    bool ReadDirectory(const char* nativeName);
    const SEntry* Lookup(const fs::path& path) const;
    const char* FolderOf(const SEntry& e) const { return e.m_Folder >= 0 ? m_Folders.data() + e.m_Folder : ""; }
    const char* NameOf(const SEntry& e) const { return m_Names.data() + e.m_Name; }

    fs::path m_Path;
    uint32_t m_Flags = 0;
    ksl::vector<SEntry> m_Entries;
    ksl::vector<char> m_Names;
    ksl::vector<char> m_Folders;
    fs::dir m_Tree;
    fs::detail::CZipArchiveReader* m_Archive = nullptr;
};
