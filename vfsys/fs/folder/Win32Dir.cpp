// The folder source: its name table, lookups, native names, mounting,
// listing and replaying a recorded listing, and refreshing.
#include "vfsys/fs/Win32Dir.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FsLog.h"
#include "folder/FolderNative.h"
#include "folder/NamePool.h"
#include "folder/Win32DirNames.h"
#include "ksl/sort.h"
#include "vfsys/fs/ListingCache.h"

using fs::detail::CNamePool;
using fs::detail::SNameBucket;
using fs::detail::SNameNode;

namespace fs::detail {
/// Fills the table from the cache service's mount point of the folder
/// (lower case and as spelled on disk); false when there is no such service.
bool fscache_list_mount_point(CWin32_dir& source, const char* folder, const char* nativeFolder);
} // namespace fs::detail

namespace {

using namespace EFSFileAttributes;

// Symbolic links may make a folder its own descendant; the walk keeps the
// identities of the folders it is inside and never enters one twice, and
// never goes deeper than this.
constexpr int kMaxListDepth = 128;

struct SDirId {
    dev_t m_Dev;
    ino_t m_Ino;
};

// "." first, then "..", then every other name in byte order of its lower-case
// form (ties in byte order of the names themselves): the order does not
// depend on the disk.
bool entry_before(const SFsListingEntry& a, const SFsListingEntry& b)
{
    const char* x = a.m_Name.c_str();
    const char* y = b.m_Name.c_str();
    const int rx = std::strcmp(x, ".") == 0 ? 0 : std::strcmp(x, "..") == 0 ? 1 : 2;
    const int ry = std::strcmp(y, ".") == 0 ? 0 : std::strcmp(y, "..") == 0 ? 1 : 2;
    if (rx != ry)
        return rx < ry;
    const int c = ::strcasecmp(x, y);
    if (c != 0)
        return c < 0;
    return std::strcmp(x, y) < 0;
}

bool is_dot_entry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// A name that cannot stand for one component of a virtual name.
bool unusable_name(const char* name) { return std::strchr(name, '\\') != nullptr; }

bool append(char* out, size_t size, size_t& at, const char* text)
{
    const size_t n = std::strlen(text);
    if (at + n >= size)
        return false;
    std::memcpy(out + at, text, n + 1);
    at += n;
    return true;
}

} // namespace

struct CWin32_dir::SListing {
    SFsListingRecord* m_Record = nullptr;
    bool m_Recording = false;
    bool m_LargeFetch = false;
    SDirId m_Inside[kMaxListDepth + 1];
    int m_InsideCount = 0;
    // Scratch that no level needs once it descends, kept here rather than
    // on the stack of every level of a deep tree.
    char m_DirName[fs::detail::FOLDER_NATIVE_MAX];
    char m_Lower[fs::MAX_PATH_LEN];
    char m_Spelled[fs::detail::FOLDER_NATIVE_MAX];

    void Record(const char* name, uint32_t attributes)
    {
        if (!m_Recording)
            return;
        SFsListingEntry& e = m_Record->m_Entries.emplace_back();
        e.m_Name = name;
        e.m_Attributes = attributes;
    }
};

CWin32_dir::CWin32_dir(EFSSourceType::TYPE type, const char* const* keepList)
    : m_Buckets(new SNameBucket[BUCKET_COUNT]()), m_Type(type), m_KeepList(EMem::FILESYSTEM)
{
    CNamePool::AddSource();
    if (keepList != nullptr) {
        for (const char* const* k = keepList; *k != nullptr; ++k)
            m_KeepList.push_back(fs::path(*k, true));
    }
}

CWin32_dir::~CWin32_dir()
{
    Clear();
    delete[] m_Buckets;
    CNamePool::ReleaseSource();
}

// ---- table ------------------------------------------------------------------

void CWin32_dir::AddName(const char* folder, const char* file, const char* spelling)
{
    SNameNode* node = CNamePool::Take();
    if (node == nullptr) {
        FS_LOG_ERRR("CWin32_dir::AddName", "Out of memory for the name '%s%s'.\n", folder, file);
        return;
    }
    if (!node->m_Path.Set(folder, file, true) || node->m_Path.EmptyFile()) {
        CNamePool::Give(node);
        return;
    }
    if (spelling != nullptr) {
        const size_t n = std::strlen(spelling);
        // Only a spelling that differs in letter case alone stands for the name.
        if (n == std::strlen(node->m_Path.PathName()) + std::strlen(node->m_Path.FileName())) {
            node->m_Spelling = static_cast<char*>(ksl::heap_alloc(n + 1));
            std::memcpy(node->m_Spelling, spelling, n + 1);
        }
    }
    SNameBucket& b = m_Buckets[fs::detail::name_bucket(node->m_Path.FileName())];
    node->m_Next = nullptr;
    node->m_Prev = b.m_Last;
    if (b.m_Last != nullptr)
        b.m_Last->m_Next = node;
    else
        b.m_First = node;
    b.m_Last = node;
    ++b.m_Count;
    ++m_NameCount;
}

void CWin32_dir::RemoveNode(SNameNode* node)
{
    SNameBucket& b = m_Buckets[fs::detail::name_bucket(node->m_Path.FileName())];
    if (node->m_Prev != nullptr)
        node->m_Prev->m_Next = node->m_Next;
    else
        b.m_First = node->m_Next;
    if (node->m_Next != nullptr)
        node->m_Next->m_Prev = node->m_Prev;
    else
        b.m_Last = node->m_Prev;
    --b.m_Count;
    --m_NameCount;
    CNamePool::Give(node);
}

SNameNode* CWin32_dir::Lookup(const fs::path& path) const
{
    const char* file = path.FileName();
    if (file[0] == '\0')
        return nullptr;
    const char* folder = path.PathName();
    const size_t nf = std::strlen(folder);
    const SNameBucket& b = m_Buckets[fs::detail::name_bucket(file)];
    for (SNameNode* n = b.m_First; n != nullptr; n = n->m_Next) {
        if (std::strcmp(n->m_Path.FileName(), file) != 0)
            continue;
        if (nf == 0)
            return n;
        const char* stored = n->m_Path.PathName();
        // A name stored directly in the base is compared by the base folder.
        if (stored[0] == '\0') {
            if (fs::detail::folders_match(m_BaseLower.c_str(), m_BaseLower.length(), folder, nf))
                return n;
        }
        else if (fs::detail::folders_match(stored, std::strlen(stored), folder, nf)) {
            return n;
        }
    }
    return nullptr;
}

void CWin32_dir::Clear()
{
    for (uint32_t i = 0; i < BUCKET_COUNT; ++i) {
        SNameBucket& b = m_Buckets[i];
        if (b.m_First != nullptr)
            CNamePool::GiveChain(b.m_First);
        b = SNameBucket{};
    }
    m_NameCount = 0;
    m_Tree.destroy();
}

bool CWin32_dir::KeepFile(const char* lowerName) const
{
    if (m_KeepList.empty())
        return true;
    for (const fs::path& k : m_KeepList)
        if (k.EmptyPath() && std::strcmp(k.FileName(), lowerName) == 0)
            return true;
    return false;
}

// ---- native names -------------------------------------------------------------

bool CWin32_dir::NativeName(const SNameNode* node, char* out, size_t size) const
{
    const char* folder = node->m_Path.PathName();
    const char* base = m_NativeBase.PathName();
    char spelled[fs::detail::FOLDER_NATIVE_MAX];
    if (node->m_Spelling != nullptr) {
        if (std::strlen(node->m_Spelling) >= sizeof(spelled))
            return false;
        std::strcpy(spelled, node->m_Spelling);
    }
    else if (node->m_Path.FullName(spelled, sizeof(spelled)) == nullptr) {
        return false;
    }
    const size_t nb = std::strlen(base);
    size_t at = 0;
    out[0] = '\0';
    if (nb > 0 && std::strlen(folder) >= nb && ::strncasecmp(folder, base, nb) == 0)
        return append(out, size, at, base) && append(out, size, at, spelled + nb);
    if (fs::detail::is_absolute_folder(folder))
        return append(out, size, at, spelled);
    return append(out, size, at, base) && append(out, size, at, spelled);
}

bool CWin32_dir::NativeNameForNew(const char* folder, const char* file, char* out, size_t size) const
{
    const char* base = m_NativeBase.PathName();
    const size_t nb = std::strlen(base);
    size_t at = 0;
    size_t resolveFrom = 0;
    out[0] = '\0';
    if (nb > 0 && std::strlen(folder) >= nb && ::strncasecmp(folder, base, nb) == 0) {
        if (!append(out, size, at, base) || !append(out, size, at, folder + nb))
            return false;
        resolveFrom = nb;
    }
    else if (fs::detail::is_absolute_folder(folder)) {
        if (!append(out, size, at, folder))
            return false;
    }
    else {
        if (!append(out, size, at, base) || !append(out, size, at, folder))
            return false;
        resolveFrom = nb;
    }
    if (!append(out, size, at, file))
        return false;
    // The virtual name is lower case; folders and files that exist keep the
    // disk's spelling, the rest is created lower case.
    fs::detail::resolve_case_in_place(out, resolveFrom);
    return true;
}

bool CWin32_dir::Exists(const fs::path& path) { return Lookup(path) != nullptr; }

fs::path& CWin32_dir::GetNativePath(fs::path& out, const fs::path& path)
{
    out.Release();
    const SNameNode* node = Lookup(path);
    char native[fs::detail::FOLDER_NATIVE_MAX];
    if (node == nullptr || !NativeName(node, native, sizeof(native)) || std::strlen(native) >= fs::MAX_PATH_LEN)
        return out;
    // Split at the last "/" and keep the spelling.
    char* slash = std::strrchr(native, '/');
    if (slash == nullptr) {
        out.Set(nullptr, native, false);
    }
    else {
        char file[fs::MAX_PATH_LEN];
        std::strcpy(file, slash + 1);
        slash[1] = '\0';
        out.Set(native, file, false);
    }
    return out;
}

fs::path& CWin32_dir::GetStoredPath(fs::path& out, const fs::path& path)
{
    const SNameNode* node = Lookup(path);
    if (node != nullptr)
        out = node->m_Path;
    else
        out.Release();
    return out;
}

// ---- mounting and listing -------------------------------------------------------

bool CWin32_dir::Mount(const fs::path& root, uint32_t flags, SFsListingRecord* listing)
{
    const fs::path key = root; // root may be our own key (Refresh)
    m_Flags = flags;
    m_Key = key;
    m_NativeBase.Set(key.PathName(), nullptr, false);
    m_Protected = (flags & FFSAddSourceFlags::PROTECTED) != 0;
    m_Writable = (flags & FFSAddSourceFlags::READ_ONLY) == 0;
    if (key.Empty())
        return false;
    if (flags & FFSAddSourceFlags::READ_ONLY) {
        struct stat st;
        if (::stat(key.PathName(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
    }

    // The folder to list, relative to the native base, lower case and as
    // spelled on disk.
    char folder[fs::MAX_PATH_LEN] = "";
    char nativeFolder[fs::MAX_PATH_LEN] = "";
    if (flags & FFSAddSourceFlags::AS_SUBDIR) {
        char base[fs::detail::FOLDER_NATIVE_MAX];
        const char* whole = key.PathName();
        const size_t n = std::strlen(whole);
        if (n > 1 && n < sizeof(base)) {
            std::memcpy(base, whole, n + 1);
            // Cut at the last "/" before the closing one.
            size_t cut = n - 1;
            while (cut > 0 && base[cut - 1] != '/')
                --cut;
            if (cut > 0 && n - cut < sizeof(nativeFolder)) {
                std::strcpy(nativeFolder, base + cut);
                std::strcpy(folder, nativeFolder);
                fs::detail::lower_ascii(folder);
                base[cut] = '\0';
                m_NativeBase.Set(base, nullptr, false);
            }
        }
    }
    m_BaseLower = m_NativeBase.PathName();
    if (!m_BaseLower.empty())
        fs::detail::lower_ascii(m_BaseLower.data());

    if (fs::detail::fscache_list_mount_point(*this, folder, nativeFolder))
        return true;

    const bool recursive = (flags & FFSAddSourceFlags::RECURSIVE) != 0;
    SListing state;
    state.m_Record = listing;
    state.m_LargeFetch = true;
    if (listing != nullptr && listing->m_Replay) {
        listing->m_Cursor = 0;
        if (ReplayFolder(state, folder, nativeFolder, recursive, nullptr, 0))
            return true;
        // A damaged or stale record: list the disk and record it afresh.
        FS_LOG_WARN("CWin32_dir::Mount", "Saved listing of '%s' does not fit its layout; listing the folder.\n",
                    key.PathName());
        Clear();
        listing->Reset();
    }
    state.m_Recording = listing != nullptr && !listing->m_Replay;
    return ListFolder(state, folder, nativeFolder, recursive, nullptr, false, 0);
}

fs::dir* CWin32_dir::FolderNode(const char* folder, fs::dir* parentNode, bool reuseNode)
{
    const size_t n = std::strlen(folder);
    if (n <= 1)
        return nullptr;
    char name[fs::MAX_PATH_LEN];
    std::memcpy(name, folder, n - 1);
    name[n - 1] = '\0';
    if (reuseNode)
        return parentNode;
    if (parentNode != nullptr)
        return parentNode->add_child(name);
    m_Tree.set_name(name);
    return &m_Tree;
}

bool CWin32_dir::ListFolder(SListing& listing, const char* folder, const char* nativeFolder, bool recursive,
                            fs::dir* parentNode, bool reuseNode, int depth)
{
    fs::dir* node = FolderNode(folder, parentNode, reuseNode);
    char* dirName = listing.m_DirName;
    const int written =
        std::snprintf(dirName, sizeof(listing.m_DirName), "%s%s", m_NativeBase.PathName(), nativeFolder);

    DIR* d = nullptr;
    if (written > 0 && size_t(written) < sizeof(listing.m_DirName) && depth < kMaxListDepth)
        d = ::opendir(dirName);
    if (d != nullptr) {
        struct stat st;
        if (::fstat(::dirfd(d), &st) == 0) {
            for (int i = 0; i < listing.m_InsideCount; ++i) {
                if (listing.m_Inside[i].m_Dev == st.st_dev && listing.m_Inside[i].m_Ino == st.st_ino) {
                    FS_LOG_DEBG("CWin32_dir::ListFolder", "Folder '%s' links back to a folder above it; skipped.\n",
                                dirName);
                    ::closedir(d);
                    d = nullptr;
                    break;
                }
            }
            if (d != nullptr)
                listing.m_Inside[listing.m_InsideCount++] = SDirId{st.st_dev, st.st_ino};
        }
        else {
            ::closedir(d);
            d = nullptr;
        }
    }
    if (d == nullptr) {
        // A folder that cannot be searched lists as empty.
        listing.Record("", 0);
        return true;
    }

    ksl::vector<SFsListingEntry> entries(EMem::FILESYSTEM);
    const int fd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        uint32_t attributes = NORMAL;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            if (::fstatat(fd, e->d_name, &st, 0) != 0)
                continue; // a dangling link names nothing
            isDir = S_ISDIR(st.st_mode);
        }
        if (isDir)
            attributes = DIRECTORY;
        SFsListingEntry& entry = entries.emplace_back();
        entry.m_Name = e->d_name;
        entry.m_Attributes = attributes;
    }
    ::closedir(d);
    ksl::sort(entries.begin(), entries.end(), &entry_before);

    // The first result once more, as the folder search reports it.
    if (entries.empty())
        listing.Record("", 0);
    else
        listing.Record(entries[0].m_Name.c_str(), entries[0].m_Attributes);
    if (entries.empty()) {
        --listing.m_InsideCount;
        return true;
    }

    ksl::vector<uint32_t> subfolders(EMem::FILESYSTEM);
    char* lower = listing.m_Lower;
    char* spelled = listing.m_Spelled;
    for (uint32_t i = 0; i < entries.size(); ++i) {
        const SFsListingEntry& e = entries[i];
        const char* name = e.m_Name.c_str();
        if ((e.m_Attributes & OFFLINE) || name[0] == '#')
            continue;
        if (e.m_Attributes & DIRECTORY) {
            if (recursive && !is_dot_entry(name) && !unusable_name(name))
                subfolders.push_back(i);
        }
        else if (!unusable_name(name) && e.m_Name.length() < sizeof(listing.m_Lower)) {
            std::strcpy(lower, name);
            fs::detail::lower_ascii(lower);
            if (KeepFile(lower)) {
                const bool sameSpelling = std::strcmp(lower, name) == 0 && std::strcmp(folder, nativeFolder) == 0;
                if (sameSpelling) {
                    AddName(folder, lower, nullptr);
                }
                else if (std::snprintf(spelled, sizeof(listing.m_Spelled), "%s%s", nativeFolder, name) > 0) {
                    AddName(folder, lower, spelled);
                }
            }
        }
        listing.Record(name, e.m_Attributes);
    }
    listing.Record("", 0);

    for (uint32_t k = 0; k < subfolders.size(); ++k) {
        const char* name = entries[subfolders[k]].m_Name.c_str();
        char subFolder[fs::MAX_PATH_LEN];
        char subNative[fs::MAX_PATH_LEN];
        const int a = std::snprintf(subFolder, sizeof(subFolder), "%s%s/", folder, name);
        const int b = std::snprintf(subNative, sizeof(subNative), "%s%s/", nativeFolder, name);
        if (a <= 0 || size_t(a) >= sizeof(subFolder) || b <= 0 || size_t(b) >= sizeof(subNative)) {
            // Too long for a virtual name: its listing is that of a folder
            // that cannot be searched, so a replay stays in step.
            listing.Record("", 0);
            continue;
        }
        fs::detail::lower_ascii(subFolder + std::strlen(folder));
        ListFolder(listing, subFolder, subNative, recursive, node != nullptr ? node : parentNode, false, depth + 1);
    }
    --listing.m_InsideCount;
    return true;
}

bool CWin32_dir::ReplayFolder(SListing& listing, const char* folder, const char* nativeFolder, bool recursive,
                              fs::dir* parentNode, int depth)
{
    SFsListingRecord& rec = *listing.m_Record;
    fs::dir* node = FolderNode(folder, parentNode, false);
    // A record that ends here is complete: the folder has no names.
    if (rec.m_Cursor >= rec.m_Entries.size())
        return true;
    // The first entry repeats the first result; an empty one means the
    // folder could not be searched and nothing else was recorded for it.
    if (rec.m_Entries[rec.m_Cursor++].m_Name.empty())
        return true;
    if (depth >= kMaxListDepth)
        return false;

    ksl::vector<uint32_t> subfolders(EMem::FILESYSTEM);
    char* lower = listing.m_Lower;
    char* spelled = listing.m_Spelled;
    for (;;) {
        if (rec.m_Cursor >= rec.m_Entries.size())
            return false; // no closing entry: the record is cut short
        const uint32_t index = rec.m_Cursor++;
        const SFsListingEntry& e = rec.m_Entries[index];
        const char* name = e.m_Name.c_str();
        if (name[0] == '\0')
            break;
        // The same filters as a live listing.
        if ((e.m_Attributes & OFFLINE) || name[0] == '#' || is_dot_entry(name) || unusable_name(name))
            continue;
        if (e.m_Attributes & DIRECTORY) {
            if (recursive)
                subfolders.push_back(index);
            continue;
        }
        if (e.m_Name.length() >= sizeof(listing.m_Lower))
            continue;
        std::strcpy(lower, name);
        fs::detail::lower_ascii(lower);
        if (!KeepFile(lower))
            continue;
        if (std::strcmp(lower, name) == 0 && std::strcmp(folder, nativeFolder) == 0)
            AddName(folder, lower, nullptr);
        else if (std::snprintf(spelled, sizeof(listing.m_Spelled), "%s%s", nativeFolder, name) > 0)
            AddName(folder, lower, spelled);
    }

    for (uint32_t k = 0; k < subfolders.size(); ++k) {
        // Copy the name: replaying the subfolder does not move the entries,
        // but keep the loop independent of that.
        const ksl::string_base<char> name = rec.m_Entries[subfolders[k]].m_Name;
        char subFolder[fs::MAX_PATH_LEN];
        char subNative[fs::MAX_PATH_LEN];
        const int a = std::snprintf(subFolder, sizeof(subFolder), "%s%s/", folder, name.c_str());
        const int b = std::snprintf(subNative, sizeof(subNative), "%s%s/", nativeFolder, name.c_str());
        if (a <= 0 || size_t(a) >= sizeof(subFolder) || b <= 0 || size_t(b) >= sizeof(subNative)) {
            // Recorded as a folder that could not be searched.
            if (rec.m_Cursor < rec.m_Entries.size() && rec.m_Entries[rec.m_Cursor].m_Name.empty())
                ++rec.m_Cursor;
            continue;
        }
        fs::detail::lower_ascii(subFolder + std::strlen(folder));
        if (!ReplayFolder(listing, subFolder, subNative, recursive, node != nullptr ? node : parentNode, depth + 1))
            return false;
    }
    return true;
}

void CWin32_dir::Refresh()
{
    const fs::path key = m_Key;
    const uint32_t flags = m_Flags;
    Clear();
    Mount(key, flags, nullptr);
}

void CWin32_dir::RefreshDir(const char* folder)
{
    if (folder == nullptr || folder[0] == '\0')
        return;
    fs::dir* node = fs::dir::find(&m_Tree, folder);
    if (node == nullptr)
        return;
    char withSlash[fs::MAX_PATH_LEN];
    const int n = std::snprintf(withSlash, sizeof(withSlash), "%s/", folder);
    if (n <= 0 || size_t(n) >= sizeof(withSlash))
        return;
    // Names directly in the folder go; names of its subfolders stay.
    for (uint32_t i = 0; i < BUCKET_COUNT; ++i) {
        SNameNode* c = m_Buckets[i].m_First;
        while (c != nullptr) {
            SNameNode* next = c->m_Next;
            if (std::strcmp(c->m_Path.PathName(), withSlash) == 0)
                RemoveNode(c);
            c = next;
        }
    }
    // The folder as spelled on disk.
    char native[fs::detail::FOLDER_NATIVE_MAX];
    const char* base = m_NativeBase.PathName();
    const int m = std::snprintf(native, sizeof(native), "%s%s", base, withSlash);
    if (m <= 0 || size_t(m) >= sizeof(native))
        return;
    fs::detail::resolve_case_in_place(native, std::strlen(base));
    SListing state;
    ListFolder(state, withSlash, native + std::strlen(base), false, node, true, 0);
}
