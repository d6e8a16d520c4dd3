#include "vfsys/fs/MemZipDir.h"

#include <cstdlib>
#include <limits>
#include <new>

#include "FsLog.h"
#include "vfsys/fs/FileInMemory.h"
#include "vfsys/fs/ZippedDataArchive.h"

namespace fs {

CMemZip_dir::CMemZip_dir(ZippedDataArchive* archive) : m_Archive(archive) {}

CMemZip_dir::~CMemZip_dir() = default;

bool CMemZip_dir::Exists(const fs::path& path)
{
    return m_Archive != nullptr && !path.EmptyFile() && m_Archive->EntryExists(path.FileName());
}

fs::path& CMemZip_dir::GetNativePath(fs::path& out, const fs::path& path)
{
    out.Release();
    if (Exists(path))
        out.Set(nullptr, path.FileName(), true);
    return out;
}

fs::path& CMemZip_dir::GetStoredPath(fs::path& out, const fs::path&)
{
    out.Release();
    return out;
}

SFsFile* CMemZip_dir::OpenRead(const fs::path& path, FFSOpenFlags::FLAGS)
{
    if (m_Archive == nullptr || path.EmptyFile() || !m_Archive->EntryExists(path.FileName()))
        return nullptr;
    const char* name = path.FileName();
    const uint64_t length = m_Archive->GetEntryUnzippedLength(name);
    if (length > std::numeric_limits<uint32_t>::max()) {
        FS_LOG_ERRR("fs::CMemZip_dir::OpenRead", "Entry '%s' claims %llu bytes; refused.\n", name,
                    (unsigned long long)length);
        return nullptr;
    }
    // One byte at least, so that an empty entry still gets a block.
    void* block = std::malloc(length != 0 ? size_t(length) : 1);
    if (block == nullptr) {
        FS_LOG_ERRR("fs::CMemZip_dir::OpenRead", "No memory to unpack '%s' (%llu bytes).\n", name,
                    (unsigned long long)length);
        return nullptr;
    }
    uint32_t produced = 0;
    if (!m_Archive->ReadEntryAsZippedData(name, block, length, &produced)) {
        FS_LOG_ERRR("fs::CMemZip_dir::OpenRead", "Entry '%s' does not unpack to its %llu bytes.\n", name,
                    (unsigned long long)length);
        std::free(block);
        return nullptr;
    }
    FileInMemory* handle = new (std::nothrow) FileInMemory(this, block, produced);
    if (handle == nullptr) {
        std::free(block);
        return nullptr;
    }
    handle->m_Name = name;
    return handle;
}

} // namespace fs
