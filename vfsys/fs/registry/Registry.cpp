// fs::init / fs::shutdown and the list of mounted sources.
#include "names/NameSplit.h"
#include "registry/Registry.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "FsLog.h"
#include "folder/FolderNative.h"
#include "vfsys/Crash.h"
#include "vfsys/fs/FileNames.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/IOQueue.h"
#include "vfsys/fs/ListingCache.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/Win32Dir.h"
#include "vfsys/fs/Win32Fallback.h"
#include "zip/PackSource.h"

namespace fs {

namespace detail {

SRegistry& registry()
{
    // Never destroyed: files may be closed by static destructors of other
    // libraries after this one's would have run.
    static SRegistry* s_Registry = new SRegistry;
    return *s_Registry;
}

namespace {
thread_local int t_ReadDepth = 0;
} // namespace

CReadLock::CReadLock(std::shared_mutex& lock) : m_Lock(t_ReadDepth == 0 ? &lock : nullptr)
{
    if (m_Lock != nullptr)
        m_Lock->lock_shared();
    ++t_ReadDepth;
}

CReadLock::~CReadLock()
{
    --t_ReadDepth;
    if (m_Lock != nullptr)
        m_Lock->unlock_shared();
}

void SRegistry::MergeTree(CFSSource* source)
{
    idir* tree = source->GetDirTree();
    if (tree == nullptr || tree->name() == nullptr)
        return;
    if (m_Tree.name() == nullptr)
        m_Tree.set_name(tree->name());
    m_Tree.merge(*tree);
}

void SRegistry::RebuildTree()
{
    m_Tree.destroy();
    for (CFSSource* s : m_Sources)
        if (s->GetFlags() & FFSAddSourceFlags::MERGE_DIR_TREE)
            MergeTree(s);
}

bool make_virtual_path(fs::path& out, const char* name, FFSOpenFlags::FLAGS flags)
{
    out.Release();
    if (name == nullptr || name[0] == '\0')
        return false;
    if (flags & FFSOpenFlags::CACHE) {
        char full[2 * MAX_PATH_LEN];
        const int n = std::snprintf(full, sizeof(full), "%s%s", registry().m_CacheDir, name);
        if (n <= 0 || size_t(n) >= sizeof(full))
            return false;
        out = fs::path(full, true);
    }
    else {
        out = fs::path(name, true);
    }
    return !out.Empty();
}

bool normalize_source_path(char* out, size_t size, const char* in)
{
    if (in == nullptr || in[0] == '\0' || size == 0) {
        if (size > 0)
            out[0] = '\0';
        return false;
    }
    char copy[2 * MAX_PATH_LEN];
    const size_t n = std::strlen(in);
    if (n >= sizeof(copy)) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(copy, in, n + 1);
    if (n > 1 && (copy[n - 1] == '/' || copy[n - 1] == '\\'))
        copy[n - 1] = '\0';
    return path_normalize(out, size, copy, true);
}

void hold_source(SFsFile* handle, CFSSource* source)
{
    if (handle == nullptr || source == nullptr || handle->m_SourceRef != nullptr)
        return;
    source->AddRef();
    handle->m_SourceRef = source;
}

namespace {

// The node of text in a tree of any source, walked as fs::dir::find walks:
// into the child that shares the longest start with the text.
const idir* find_in(const idir* root, const char* text)
{
    const idir* node = root;
    while (node != nullptr) {
        if (node->name() != nullptr && std::strcmp(node->name(), text) == 0)
            return node;
        const idir* best = nullptr;
        size_t bestRun = 0;
        for (const idir* c = node->first_child(); c != nullptr; c = c->next_sibling()) {
            const char* name = c->name();
            size_t run = 0;
            while (name != nullptr && name[run] != '\0' && name[run] == text[run])
                ++run;
            if (run > bestRun) {
                best = c;
                bestRun = run;
            }
        }
        node = best;
    }
    return nullptr;
}

// A folder text made ready for the trees: lower case, no final "/".
bool tree_text(char* out, size_t size, const char* folder)
{
    if (folder == nullptr || folder[0] == '\0' || !detail::normalize_checked(out, size, folder, false))
        return false;
    remove_slash(out);
    return out[0] != '\0';
}

// The key of a source path: a pack is split into folder and file name, a
// folder keeps everything in its folder part with a final "/".
bool is_pack_name(const char* text)
{
    const char* dot = std::strrchr(text, '.');
    return dot != nullptr && (::strcasecmp(dot, ".pak") == 0 || ::strcasecmp(dot, ".mpak") == 0);
}

bool make_key(fs::path& key, const char* normalized)
{
    key.Release();
    if (is_pack_name(normalized)) {
        const char* slash = std::strrchr(normalized, '/');
        if (slash == nullptr)
            return key.Set(nullptr, normalized, false) && !key.Empty();
        char folder[MAX_PATH_LEN];
        const size_t n = size_t(slash - normalized) + 1;
        if (n >= sizeof(folder))
            return false;
        std::memcpy(folder, normalized, n);
        folder[n] = '\0';
        return key.Set(folder, slash + 1, false) && !key.Empty();
    }
    return key.Set(normalized, nullptr, false) && !key.Empty();
}

// Inserts a source at its place in the order (exclusive lock held).
void insert_source(SRegistry& r, CFSSource* source, uint32_t flags)
{
    const uint32_t type = source->GetType();
    uint32_t at = 1;
    const uint32_t n = r.m_Sources.size();
    while (at < n && r.m_Sources[at] != r.m_Fallback && uint32_t(r.m_Sources[at]->GetType()) < type)
        ++at;
    if (flags & FFSAddSourceFlags::AFTER_SAME_TYPE)
        while (at < n && r.m_Sources[at] != r.m_Fallback && uint32_t(r.m_Sources[at]->GetType()) == type)
            ++at;
    if (at > n)
        at = n;
    r.m_Sources.insert(r.m_Sources.begin() + at, 1, source);
}

void log_removal(CFSSource* s)
{
    FS_LOG_DEBG("fs::rem_source", "Removing source '%s%s' of type %s(%i).\n", s->GetPath().PathName(),
                s->GetPath().FileName(), source_type_name(s->GetType()), int(s->GetType()));
    if (s->RefCount() > 1)
        FS_LOG_DEBG("fs::rem_source", "Source '%s%s' stays until its %u open files are closed.\n",
                    s->GetPath().PathName(), s->GetPath().FileName(), s->RefCount() - 1);
}

} // namespace

} // namespace detail

using detail::registry;
using detail::SRegistry;

const char* source_type_name(uint32_t type)
{
    switch (type) {
    case EFSSourceType::TYPE_OVQ: return "TYPE_OVQ";
    case EFSSourceType::TYPE_PACK: return "TYPE_PACK";
    case EFSSourceType::TYPE_SPECIAL: return "TYPE_SPECIAL";
    case EFSSourceType::TYPE_DIR: return "TYPE_DIR";
    default: return "";
    }
}

bool init(const char* root, uint32_t flags, const char* cacheDir, bool withFallback, bool cache,
          const char* const* keepList)
{
    (void)cache;
    SRegistry& r = registry();
    FS_LOG_DEBG("fs::init", "FileSystem cache is force disabled (unused).\n");
    FS_LOG_DEBG("fs::init", "Initializing fs from '%s' ...\n", root != nullptr ? root : "");
    if (r.m_Initialized.load()) {
        FS_LOG_ERRR("fs::init", "The file system is initialised already; shut it down first.\n");
        return false;
    }

    // The root keeps its spelling: folder names are case-sensitive here.
    char built[MAX_PATH_LEN + 1];
    const bool normalized = detail::normalize_source_path(built, MAX_PATH_LEN - 1, root);
    if (normalized)
        std::strcat(built, "/");
    FS_LOG_DEBG("fs::init", "fs:init paths: '%s' incoming, '%s' built\n", root != nullptr ? root : "",
                normalized ? built : "");
    if (!normalized || !is_full_path(built)) {
        FS_LOG_ERRR("fs::init", "Full path must be specified when calling fs::init()!\n");
        return false;
    }

    fs::path key;
    CWin32_dir* rootSource = new CWin32_dir(EFSSourceType::TYPE_SPECIAL, keepList);
    if (!key.Set(built, nullptr, false) || !rootSource->Mount(key, flags, nullptr)) {
        delete rootSource;
        // Ends the process.
        _CLog(Log::ELevel::FATL, "EXIT", __FILE__, __LINE__, CLFilterAction::ALL, CLLineMode::NEW_ENTRY,
              "could not initialize\n");
        return false;
    }

    {
        std::unique_lock<std::shared_mutex> lock(r.m_Lock);
        r.m_Tree.destroy();
        r.m_Tree.set_name("data");
        r.m_Sources.clear();
        r.m_Sources.push_back(rootSource);
        r.m_Fallback = nullptr;
        if (withFallback) {
            CWin32_fallback* fallback = new CWin32_fallback;
            fallback->Mount(fs::path(), 0, nullptr);
            r.m_Sources.push_back(fallback);
            r.m_Fallback = fallback;
        }
        r.m_CacheDir[0] = '\0';
        // Normalised into a buffer that leaves room for the final "/".
        if (detail::normalize_source_path(r.m_CacheDir, sizeof(r.m_CacheDir) - 1, cacheDir)) {
            detail::lower_ascii(r.m_CacheDir);
            std::strcat(r.m_CacheDir, "/");
        }
        r.m_Initialized.store(true);
    }
    IOQueue::CreateFirst();
    // Outside the lock: the log opens its file through the file system.
    CrashSetFileSystemReady(true);
    return true;
}

void shutdown()
{
    SRegistry& r = registry();
    ksl::vector<CFSSource*> sources(EMem::FILESYSTEM);
    {
        std::unique_lock<std::shared_mutex> lock(r.m_Lock);
        if (!r.m_Initialized.load())
            return;
        CrashSetFileSystemReady(false);
        sources = std::move(r.m_Sources);
        r.m_Sources.clear();
        r.m_Fallback = nullptr;
        r.m_Tree.destroy();
        r.m_CacheDir[0] = '\0';
        r.m_Initialized.store(false);
    }
    // A source with files still open goes when the last of them closes.
    for (CFSSource* s : sources)
        s->ReleaseRef();
    detail::server_archive_destroy();
    IOQueue::StopAll();
}

bool is_initialized() { return registry().m_Initialized.load(); }

bool add_source(CFSSource* source, uint32_t flags)
{
    if (source == nullptr)
        return false;
    SRegistry& r = registry();
    FS_LOG_DEBG("fs::add_source", "Adding source '%s%s' of type %s(%i) with flags 0x%02X.\n",
                source->GetPath().PathName(), source->GetPath().FileName(), source_type_name(source->GetType()),
                int(source->GetType()), flags);
    std::unique_lock<std::shared_mutex> lock(r.m_Lock);
    if (r.m_Sources.empty()) {
        // Before start-up there is no root to order the sources after.
        FS_LOG_ERRR("fs::add_source", "Source '%s%s' cannot be added before fs::init.\n", source->GetPath().PathName(),
                    source->GetPath().FileName());
        return false;
    }
    detail::insert_source(r, source, flags);
    if (flags & FFSAddSourceFlags::MERGE_DIR_TREE)
        r.MergeTree(source);
    return true;
}

bool add_source(const char* path, uint32_t flags)
{
    SRegistry& r = registry();
    char normalized[MAX_PATH_LEN];
    if (!detail::normalize_source_path(normalized, sizeof(normalized) - 1, path) || !is_full_path(normalized)) {
        FS_LOG_WARN("fs::add_source", "Cannot add source '%s'. It is not full path.\n", path != nullptr ? path : "");
        return false;
    }
    char lower[MAX_PATH_LEN];
    std::strcpy(lower, normalized);
    detail::lower_ascii(lower);

    const bool pack = detail::is_pack_name(normalized);

    // A saved listing of this path, when the cache folder is mounted.
    SFsListingRecord record;
    bool useRecord = false;
    if (!pack && !(flags & FFSAddSourceFlags::NO_LISTING_CACHE) &&
        does_cache_dir_exist(listing_cache_folder().c_str())) {
        load_listing(record, lower);
        useRecord = true;
    }

    fs::path key;
    char folder[MAX_PATH_LEN + 1];
    std::snprintf(folder, sizeof(folder), "%s/", normalized);
    if (pack ? !detail::make_key(key, normalized) : (!key.Set(folder, nullptr, false) || key.Empty())) {
        FS_LOG_ERRR("fs::add_source", "Invalid key for source '%s'.\n", normalized);
        return false;
    }
    CFSSource* source =
        pack ? detail::create_pack_source() : new (std::nothrow) CWin32_dir(EFSSourceType::TYPE_DIR, nullptr);
    if (source == nullptr) {
        FS_LOG_ERRR("fs::add_source", "Can not allocate memory for source '%s'.\n", normalized);
        return false;
    }
    if (!(flags & FFSAddSourceFlags::SKIP_SAME_PATH_CHECK)) {
        bool known = false;
        {
            detail::CReadLock lock(r.m_Lock);
            const uint32_t n = r.CountBeforeFallback();
            for (uint32_t i = 0; i < n && !known; ++i)
                known = r.m_Sources[i]->GetPath() == key;
        }
        if (known) {
            FS_LOG_ERRR("fs::add_source", "Source from path '%s' already added.\n", normalized);
            delete source;
            return false;
        }
    }
    if (!source->Mount(key, flags, useRecord ? &record : nullptr)) {
        delete source;
        return false;
    }
    if (!add_source(source, flags)) {
        delete source;
        return false;
    }
    if (useRecord)
        save_listing(record, lower);
    return true;
}

bool rem_source(const char* path)
{
    SRegistry& r = registry();
    char normalized[MAX_PATH_LEN];
    if (!detail::normalize_source_path(normalized, sizeof(normalized) - 1, path) || !is_full_path(normalized))
        return false;
    fs::path key;
    if (detail::is_pack_name(normalized)) {
        if (!detail::make_key(key, normalized))
            return false;
    }
    else {
        char folder[MAX_PATH_LEN + 1];
        std::snprintf(folder, sizeof(folder), "%s/", normalized);
        if (!key.Set(folder, nullptr, false) || key.Empty())
            return false;
    }
    CFSSource* removed = nullptr;
    {
        std::unique_lock<std::shared_mutex> lock(r.m_Lock);
        const uint32_t n = r.CountBeforeFallback();
        for (uint32_t i = 0; i < n; ++i) {
            if (r.m_Sources[i]->GetPath() != key)
                continue;
            if (i == 0) {
                // Every new file is created in the root; it stays until shut-down.
                FS_LOG_ERRR("fs::rem_source", "The root folder '%s' cannot be removed.\n", normalized);
                return false;
            }
            removed = r.m_Sources[i];
            r.m_Sources.erase(r.m_Sources.begin() + i);
            r.RebuildTree();
            detail::log_removal(removed);
            break;
        }
    }
    if (removed == nullptr)
        return false;
    removed->ReleaseRef(); // outside the lock: deleting a big table takes time
    return true;
}

bool rem_source(CFSSource* source)
{
    if (source == nullptr)
        return false;
    SRegistry& r = registry();
    std::unique_lock<std::shared_mutex> lock(r.m_Lock);
    const uint32_t n = r.CountBeforeFallback();
    for (uint32_t i = 1; i < n; ++i) {
        if (r.m_Sources[i] != source)
            continue;
        if (source->RefCount() > 1) {
            // The caller takes the source back and may delete it: not while
            // handles of it are open.
            FS_LOG_ERRR("fs::rem_source", "Source '%s%s' has %u open files; it stays registered.\n",
                        source->GetPath().PathName(), source->GetPath().FileName(), source->RefCount() - 1);
            return false;
        }
        r.m_Sources.erase(r.m_Sources.begin() + i);
        r.RebuildTree();
        detail::log_removal(source);
        return true;
    }
    return false;
}

bool source_exists(const char* path)
{
    char normalized[MAX_PATH_LEN];
    if (!detail::normalize_source_path(normalized, sizeof(normalized) - 1, path))
        return false;
    std::strcat(normalized, "/");
    SRegistry& r = registry();
    detail::CReadLock lock(r.m_Lock);
    const uint32_t n = r.CountBeforeFallback();
    for (uint32_t i = 0; i < n; ++i)
        if (::strcasecmp(r.m_Sources[i]->GetPath().PathName(), normalized) == 0)
            return true;
    return false;
}

ksl::string_base<char> get_source_name(const char* name)
{
    fs::path p;
    if (!detail::make_virtual_path(p, name, FFSOpenFlags::NONE))
        return {};
    SRegistry& r = registry();
    detail::CReadLock lock(r.m_Lock);
    for (CFSSource* s : r.m_Sources)
        if (s->Exists(p))
            return ksl::string_base<char>(s->GetPath().PathName());
    return {};
}

const char* write_path()
{
    SRegistry& r = registry();
    detail::CReadLock lock(r.m_Lock);
    return r.m_Sources.empty() ? "" : r.m_Sources[0]->GetPath().PathName();
}

const char* get_cache_dir() { return registry().m_CacheDir; }

idir* search_dir(const char* folder)
{
    char text[MAX_PATH_LEN];
    if (!detail::tree_text(text, sizeof(text), folder))
        return nullptr;
    SRegistry& r = registry();
    detail::CReadLock lock(r.m_Lock);
    return fs::dir::find(&r.m_Tree, text);
}

bool does_cache_dir_exist(const char* folder)
{
    char text[MAX_PATH_LEN];
    if (!detail::tree_text(text, sizeof(text), folder))
        return false;
    SRegistry& r = registry();
    detail::CReadLock lock(r.m_Lock);
    for (CFSSource* s : r.m_Sources)
        if (const idir* tree = s->GetDirTree(); tree != nullptr && detail::find_in(tree, text) != nullptr)
            return true;
    return false;
}

ZippedDataArchive* create_server_archive(void* memory, uint64_t size)
{
    return detail::server_archive_create(memory, size);
}

ZippedDataArchive* get_server_archive() { return detail::server_archive_get(); }

void enable_read_membuffer(bool enable) { registry().m_ReadMemBuffer.store(enable); }
bool is_read_membuffer_enabled() { return registry().m_ReadMemBuffer.load(); }

void set_search_callback(SearchCallback callback) { registry().m_SearchCallback.store(callback); }
SearchCallback get_search_callback() { return registry().m_SearchCallback.load(); }

void precache_file(const char* name) { (void)full_path(name); }

} // namespace fs
