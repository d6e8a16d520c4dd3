#pragma once
// The process-wide state of the source registry, shared by the files of the
// registry folder. Everything in it is guarded by m_Lock (shared for
// lookups, exclusive for changes), except the flags that are atomics.
#include <atomic>
#include <shared_mutex>

#include "ksl/vector.h"
#include "vfsys/fs/Dir.h"
#include "vfsys/fs/FsTypes.h"
#include "vfsys/fs/Path.h"

class CFSSource;
struct SFsFile;

namespace fs::detail {

struct SRegistry {
    std::shared_mutex m_Lock;
    /// Root first, then the added sources by type, the fallback last.
    ksl::vector<CFSSource*> m_Sources{EMem::FILESYSTEM};
    /// The fallback source (always last), or null.
    CFSSource* m_Fallback = nullptr;
    /// Folders merged from the sources added with MERGE_DIR_TREE.
    fs::dir m_Tree;
    /// The cache folder with a final "/", or empty. Written at start-up only.
    char m_CacheDir[MAX_PATH_LEN + 1] = "";
    std::atomic<bool> m_Initialized{false};
    std::atomic<bool> m_ReadMemBuffer{false};
    std::atomic<void (*)(const char*, const char*)> m_SearchCallback{nullptr};

    /// Sources before the fallback (lock held).
    uint32_t CountBeforeFallback() const { return m_Sources.size() - (m_Fallback != nullptr ? 1u : 0u); }
    /// Empties the merged tree and merges, in list order, the tree of every
    /// source mounted with MERGE_DIR_TREE (exclusive lock held).
    void RebuildTree();
    /// Merges one source's tree (exclusive lock held).
    void MergeTree(CFSSource* source);
};

SRegistry& registry();

/// The registry's lock held shared for a lookup. A source may look a name up
/// through the registry again while it answers (a VIRTUAL open), on the same
/// thread: that nested lookup runs under the hold the thread already has
/// instead of taking the lock a second time, which a waiting writer could
/// otherwise turn into a deadlock.
class CReadLock {
public:
    explicit CReadLock(std::shared_mutex& lock);
    ~CReadLock();
    CReadLock(const CReadLock&) = delete;
    CReadLock& operator=(const CReadLock&) = delete;

private:
    std::shared_mutex* m_Lock;
};

/// Builds the lower-case virtual path of a name; CACHE puts the cache folder
/// in front. False for an empty result.
bool make_virtual_path(fs::path& out, const char* name, FFSOpenFlags::FLAGS flags);

/// Normalises a folder or file text in place for the registry: removes one
/// final separator (when longer than one character) and normalises, keeping
/// the letters as they are. False when it does not fit.
bool normalize_source_path(char* out, size_t size, const char* in);

/// Lets the handle hold a reference on the source it came from, so that the
/// source outlives it.
void hold_source(SFsFile* handle, CFSSource* source);

} // namespace fs::detail
