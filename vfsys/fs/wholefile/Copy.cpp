// Copies, renames and backup rotation through the virtual file system.
// An original is removed or replaced only after its copy was written whole
// and has the original's length.
#include "vfsys/fs/WholeFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FsLog.h"
#include "vfsys/fs/FileNames.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/Search.h"

namespace fs {

namespace {

constexpr uint32_t kDefaultChunk = 32768;

// Moves every byte; false at the first short read or write.
bool pump(SFsFile* in, SFsFile* out, void* buffer, uint32_t chunk, uint64_t& copied)
{
    copied = 0;
    const uint64_t length = in->Length();
    if (length != INVALID_SIZE) {
        while (copied < length) {
            const uint64_t n = length - copied < chunk ? length - copied : chunk;
            if (in->Read(buffer, n) != n || out->Write(buffer, n) != n)
                return false;
            copied += n;
        }
        return true;
    }
    // A stream that cannot tell its length: to its end.
    for (;;) {
        const uint64_t n = in->Read(buffer, chunk);
        if (n == INVALID_SIZE)
            return false;
        if (n == 0)
            return true;
        if (out->Write(buffer, n) != n)
            return false;
        copied += n;
    }
}

uint64_t length_of(const char* name)
{
    SFsFile* h = open(name, EFSMode::READ, FFSOpenFlags::NONE);
    if (h == nullptr)
        return INVALID_SIZE;
    const uint64_t n = h->Length();
    close(h);
    return n;
}

bool move_file(const char* from, const char* to)
{
    return copy(from, to, kDefaultChunk) && rem_file(from, FFSOpenFlags::NONE);
}

} // namespace

bool copy(const char* from, const char* to, uint32_t chunk)
{
    if (from == nullptr || to == nullptr || from[0] == '\0' || to[0] == '\0')
        return false;
    char source[MAX_PATH_LEN];
    char target[MAX_PATH_LEN];
    if (!path_normalize(source, sizeof(source), from, false) || !path_normalize(target, sizeof(target), to, true))
        return false;
    // Opening the target for writing would empty the source first.
    if (same_path(source, target)) {
        FS_LOG_ERRR("fs::copy", "ERROR [fs::copy] source and destination are the same file %s -> %s\n", source, target);
        return false;
    }
    SFsFile* in = open(source, EFSMode::READ, FFSOpenFlags::NONE);
    if (in == nullptr) {
        FS_LOG_ERRR("fs::copy", "ERROR [fs::copy] failed to open source file %s -> %s\n", source, target);
        return false;
    }
    SFsFile* out = open(target, EFSMode::WRITE, FFSOpenFlags::NONE);
    if (out == nullptr) {
        FS_LOG_ERRR("fs::copy", "ERROR [fs::copy] failed to open destination file %s -> %s\n", source, target);
        close(in);
        return false;
    }
    if (chunk == 0)
        chunk = kDefaultChunk;
    void* buffer = std::malloc(chunk);
    uint64_t copied = 0;
    bool ok = buffer != nullptr && pump(in, out, buffer, chunk, copied);
    std::free(buffer);
    close(in);
    close(out);
    // What reached the disk must be all of it.
    ok = ok && length_of(target) == copied;
    if (!ok)
        FS_LOG_ERRR("fs::copy", "ERROR [fs::copy] failed to copy the whole file %s -> %s\n", source, target);
    return ok;
}

bool rename(const char* from, const char* to, uint32_t chunk)
{
    if (from == nullptr || to == nullptr || from[0] == '\0' || to[0] == '\0')
        return false;
    if (!copy(from, to, chunk))
        return false;
    return rem_file(from, FFSOpenFlags::NONE);
}

bool copy_dir(const char* fromFolder, const char* toFolder, const char* pattern, uint32_t chunk)
{
    if (fromFolder == nullptr || toFolder == nullptr || fromFolder[0] == '\0' || toFolder[0] == '\0')
        return false;
    FS_NAME* found = search(fromFolder, pattern, true, false);
    if (found == nullptr)
        return true;
    char folder[MAX_PATH_LEN];
    if (!path_normalize(folder, sizeof(folder), fromFolder, false)) {
        free_names(found);
        return false;
    }
    remove_slash(folder);
    const size_t nf = std::strlen(folder);
    bool ok = true;
    for (FS_NAME* n = found; n != nullptr; n = n->next) {
        const char* at = std::strstr(n->name, folder);
        if (at == nullptr)
            continue;
        char target[2 * MAX_PATH_LEN];
        const int m = std::snprintf(target, sizeof(target), "%s%s", toFolder, at + nf);
        ok = m > 0 && size_t(m) < sizeof(target) && copy(n->name, target, chunk) && ok;
    }
    free_names(found);
    return ok;
}

bool create_backup_copy(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    const ksl::string_base<char> stored = root_path(name);
    if (stored.empty())
        return false;
    // ".bak" (newest), then ".ba1", ".ba2", ".ba3".
    ksl::string_base<char> backups[4];
    backups[0] = stored + ".bak";
    for (int k = 1; k <= 3; ++k) {
        backups[k] = backups[0];
        backups[k][backups[k].length() - 1] = char('0' + k);
    }
    int existing = 0;
    while (existing < 3 && exists(backups[existing].c_str()))
        ++existing;
    // Shift down from the oldest that exists; the third older backup is the
    // one overwritten. A shift that fails stops the rotation, so nothing
    // newer is written over a backup that could not be moved on.
    for (int k = existing; k > 0; --k) {
        if (!move_file(backups[k - 1].c_str(), backups[k].c_str())) {
            FS_LOG_ERRR("fs::create_backup_copy", "Could not move '%s' to '%s'; '%s' is left in place.\n",
                        backups[k - 1].c_str(), backups[k].c_str(), stored.c_str());
            return false;
        }
    }
    if (!move_file(stored.c_str(), backups[0].c_str())) {
        FS_LOG_ERRR("fs::create_backup_copy", "Could not move '%s' to '%s'; it is left in place.\n", stored.c_str(),
                    backups[0].c_str());
        return false;
    }
    return true;
}

} // namespace fs
