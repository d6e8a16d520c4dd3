// The pack source for the registry, and the server archive.
#include "zip/PackSource.h"

#include <mutex>
#include <new>

#include "FsLog.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/MemZipDir.h"
#include "vfsys/fs/Path.h"
#include "vfsys/fs/ZipDir.h"
#include "vfsys/fs/ZippedDataArchive.h"

namespace fs::detail {

namespace {
std::mutex g_ServerLock;
ZippedDataArchive* g_ServerArchive = nullptr;
} // namespace

CFSSource* create_pack_source() { return new (std::nothrow) CZip_dir; }

ZippedDataArchive* server_archive_create(void* memory, uint64_t size)
{
    std::lock_guard<std::mutex> lock(g_ServerLock);
    if (g_ServerArchive != nullptr)
        return g_ServerArchive;
    ZippedDataArchive* archive = new (std::nothrow) ZippedDataArchive;
    if (archive == nullptr)
        return nullptr;
    if (memory != nullptr && !archive->IsMemoryBound())
        archive->BindArchiveToMemory(memory, size);
    CMemZip_dir* source = new (std::nothrow) CMemZip_dir(archive);
    if (source == nullptr || !source->Mount(fs::path(), 0, nullptr) ||
        !fs::add_source(source, FFSAddSourceFlags::MERGE_DIR_TREE)) {
        FS_LOG_ERRR("fs::create_server_archive", "The server archive cannot be registered.\n");
        delete source;
        delete archive;
        return nullptr;
    }
    g_ServerArchive = archive;
    return archive;
}

ZippedDataArchive* server_archive_get()
{
    std::lock_guard<std::mutex> lock(g_ServerLock);
    return g_ServerArchive;
}

void server_archive_destroy()
{
    std::lock_guard<std::mutex> lock(g_ServerLock);
    delete g_ServerArchive;
    g_ServerArchive = nullptr;
}

} // namespace fs::detail
