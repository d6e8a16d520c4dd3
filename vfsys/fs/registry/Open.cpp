// fs::open: the road of every file by its virtual name.
#include "vfsys/fs/Open.h"

#include <mutex>

#include "registry/Registry.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Source.h"

namespace fs {

using detail::registry;
using detail::SRegistry;

SFsFile* open(const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags)
{
    SRegistry& r = registry();
    if (!r.m_Initialized.load(std::memory_order_acquire))
        return nullptr;
    fs::path p;
    if (!detail::make_virtual_path(p, name, flags))
        return nullptr;
    if (mode != EFSMode::READ && mode != EFSMode::WRITE && mode != EFSMode::APPEND && mode != EFSMode::READ_WRITE)
        return nullptr;

    {
        detail::CReadLock lock(r.m_Lock);
        for (CFSSource* s : r.m_Sources) {
            SFsFile* h = nullptr;
            if (mode == EFSMode::READ) {
                h = s->OpenRead(p, flags);
            }
            else if (s->IsWritable()) {
                if (mode == EFSMode::WRITE)
                    h = s->OpenWrite(p, flags);
                else if (mode == EFSMode::APPEND)
                    h = s->OpenAppend(p, flags);
                else
                    h = s->OpenReadWrite(p, flags);
            }
            else if (s->Exists(p)) {
                // A read-only copy earlier in the order hides the name.
                return nullptr;
            }
            if (h != nullptr) {
                detail::hold_source(h, s);
                return h;
            }
        }
    }
    if (mode == EFSMode::READ)
        return nullptr;

    // Nobody has it: the root folder creates it, lower case.
    std::unique_lock<std::shared_mutex> lock(r.m_Lock);
    if (r.m_Sources.empty())
        return nullptr;
    CFSSource* root = r.m_Sources[0];
    SFsFile* h = mode == EFSMode::READ_WRITE ? root->CreateReadWrite(p, flags) : root->CreateWrite(p, flags);
    if (h == nullptr)
        return nullptr;
    detail::hold_source(h, root);
    char folder[MAX_PATH_LEN];
    const char* text = p.PathName();
    size_t n = 0;
    while (text[n] != '\0' && n + 1 < sizeof(folder)) {
        folder[n] = text[n];
        ++n;
    }
    folder[n] = '\0';
    if (n > 1 && folder[n - 1] == '/')
        folder[n - 1] = '\0';
    if (folder[0] != '\0' && folder[0] != '/')
        fs::dir::make(&r.m_Tree, folder);
    return h;
}

} // namespace fs
