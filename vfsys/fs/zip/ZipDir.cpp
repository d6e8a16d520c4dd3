// The pack source: mounting a zip archive, looking names up, opening entries.
#include "vfsys/fs/ZipDir.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <strings.h>
#include <unordered_map>

#include "FsLog.h"
#include "names/NameSplit.h"
#include "vfsys/fs/CachedFile.h"
#include "vfsys/fs/FileInMemory.h"
#include "vfsys/fs/NativeFile.h"
#include "zip/ZipArchiveReader.h"
#include "zip/ZipFile.h"
#include "zip/ZipFormat.h"

using fs::detail::CZipArchiveReader;
using namespace fs::detail::zipfmt;

namespace {

constexpr uint32_t kNamePoolStart = 64 * 1024;
constexpr uint32_t kFolderPoolStart = 16 * 1024;
constexpr uint32_t kReadCacheSize = 16384;

// Compares a folder text with another from their ends, without regard to
// ASCII case: true when the shorter one is the end of the longer.
bool ends_alike(const char* a, size_t na, const char* b, size_t nb)
{
    const size_t n = na < nb ? na : nb;
    return ::strncasecmp(a + na - n, b + nb - n, n) == 0;
}

// Appends text and its terminator to a pool; the offset of the copy.
uint32_t pool_add(ksl::vector<char>& pool, std::string_view text)
{
    const uint32_t at = pool.size();
    for (char c : text)
        pool.push_back(c);
    pool.push_back('\0');
    return at;
}

// The same characters in an exactly sized vector.
void trim(ksl::vector<char>& pool)
{
    ksl::vector<char> exact(pool);
    pool.swap(exact);
}

} // namespace

CZip_dir::CZip_dir() : m_Entries(EMem::FILESYSTEM), m_Names(EMem::FILESYSTEM), m_Folders(EMem::FILESYSTEM) {}

CZip_dir::~CZip_dir()
{
    Clear();
    m_Path.Release();
}

void CZip_dir::Clear()
{
    m_Entries.clear();
    m_Names.clear();
    m_Folders.clear();
    m_Tree.destroy();
    if (m_Archive != nullptr) {
        m_Archive->Release();
        m_Archive = nullptr;
    }
}

bool CZip_dir::Mount(const fs::path& root, uint32_t flags, SFsListingRecord*)
{
    Clear();
    m_Names.reserve(kNamePoolStart);
    m_Folders.reserve(kFolderPoolStart);
    m_Flags = flags;
    m_Path = root;

    char native[fs::MAX_PATH_LEN];
    const int written = std::snprintf(native, sizeof(native), "%s%s", root.PathName(), root.FileName());
    if (written <= 0 || size_t(written) >= sizeof(native)) {
        FS_LOG_ERRR("CZip_dir::Mount", "Pack name '%s%s' is too long.\n", root.PathName(), root.FileName());
        return false;
    }
    if (::strcasestr(native, ".edat") != nullptr) {
        FS_LOG_ERRR("CZip_dir::Mount", "Pack '%s' refused: its path contains \".edat\".\n", native);
        return false;
    }

    fs::ifile* reader = nullptr;
    if (flags & FFSAddSourceFlags::IN_MEMORY) {
        if (FileInMemory* whole = FileInMemory::LoadNative(native))
            reader = new (std::nothrow) fs::file(whole);
        else
            FS_LOG_WARN("CZip_dir::Mount", "Pack '%s' cannot be held in memory; reading it from disk.\n", native);
    }
    if (reader == nullptr) {
        SFsFile* handle = fs::open_native(nullptr, native, EFSMode::READ, FFSOpenFlags::NONE);
        if (handle == nullptr) {
            FS_LOG_ERRR("CZip_dir::Mount", "Pack '%s' cannot be opened.\n", native);
            return false;
        }
        fs::cachedrdfile* cached = new (std::nothrow) fs::cachedrdfile(kReadCacheSize);
        if (cached == nullptr) {
            fs::close(handle);
            return false;
        }
        cached->open_from_handle(handle);
        reader = cached;
    }
    m_Archive = new (std::nothrow) CZipArchiveReader(reader);
    if (m_Archive == nullptr) {
        delete reader;
        return false;
    }
    if (!ReadDirectory(native)) {
        Clear();
        return false;
    }
    return true;
}

bool CZip_dir::ReadDirectory(const char* native)
{
    const uint64_t size = m_Archive->Size();
    uint8_t end[EOCD_SIZE];
    if (size < EOCD_SIZE || !m_Archive->ReadAt(size - EOCD_SIZE, end, EOCD_SIZE)) {
        FS_LOG_ERRR("CZip_dir::Mount", "Pack '%s' is too short to be a zip archive.\n", native);
        return false;
    }
    const SEndRecord record = read_end_record(end);
    if (record.m_Signature != EOCD_SIGNATURE) {
        FS_LOG_ERRR("CZip_dir::Mount",
                    "Pack '%s' does not end with a zip directory record (an archive comment is not supported).\n",
                    native);
        return false;
    }
    if (record.m_Entries == 0xFFFF || record.m_DirSize == 0xFFFFFFFFu || record.m_DirOffset == 0xFFFFFFFFu) {
        FS_LOG_ERRR("CZip_dir::Mount", "Pack '%s' is a Zip64 archive, which is not supported.\n", native);
        return false;
    }
    const uint64_t dirEnd = uint64_t(record.m_DirOffset) + record.m_DirSize;
    if (record.m_Disk != 0 || record.m_DirDisk != 0 || record.m_DiskEntries != record.m_Entries ||
        record.m_CommentLength != 0 || dirEnd > size - EOCD_SIZE ||
        uint64_t(record.m_Entries) * CENTRAL_SIZE > record.m_DirSize) {
        FS_LOG_ERRR("CZip_dir::Mount", "Pack '%s' has a damaged directory record.\n", native);
        return false;
    }

    // The whole directory in one read; every header is checked inside it.
    ksl::vector<uint8_t> dir(EMem::FILESYSTEM);
    dir.resize(record.m_DirSize);
    if (!m_Archive->ReadAt(record.m_DirOffset, dir.data(), record.m_DirSize)) {
        FS_LOG_ERRR("CZip_dir::Mount", "Directory of pack '%s' cannot be read.\n", native);
        return false;
    }

    std::unordered_map<std::string, int32_t> folders;
    m_Entries.reserve(record.m_Entries);
    uint32_t at = 0;
    for (uint32_t i = 0; i < record.m_Entries; ++i) {
        if (record.m_DirSize - at < CENTRAL_SIZE) {
            FS_LOG_ERRR("CZip_dir::Mount", "Pack '%s': directory header %u is cut short.\n", native, i);
            return false;
        }
        const SCentralHeader h = read_central_header(dir.data() + at);
        const uint64_t extent = uint64_t(CENTRAL_SIZE) + h.m_NameLength + h.m_ExtraLength + h.m_CommentLength;
        if (h.m_Signature != CENTRAL_SIGNATURE || h.m_NameLength == 0 || extent > record.m_DirSize - at) {
            FS_LOG_ERRR("CZip_dir::Mount", "Pack '%s': directory header %u is damaged.\n", native, i);
            return false;
        }
        const char* rawName = reinterpret_cast<const char*>(dir.data() + at + CENTRAL_SIZE);
        const std::string name(rawName, strnlen(rawName, h.m_NameLength));
        at += uint32_t(extent);
        if (name.empty()) {
            FS_LOG_ERRR("CZip_dir::Mount", "Pack '%s': entry %u has no name.\n", native, i);
            return false;
        }

        char normalized[fs::MAX_PATH_LEN];
        if (!fs::detail::normalize_checked(normalized, sizeof(normalized), name.c_str(), false)) {
            FS_LOG_ERRR("CZip_dir::Mount", "Pack '%s': entry name '%.200s...' is too long; skipped.\n", native,
                        name.c_str());
            continue;
        }
        const char last = name.back();
        if (last == '/' || last == '\\' || normalized[0] == '\0' || std::strstr(normalized, "/#") != nullptr)
            continue;

        if (h.m_Flags & 0x0001) {
            FS_LOG_ERRR("CZip_dir::Mount", "Pack '%s': entry '%s' is encrypted; refused.\n", native, normalized);
            continue;
        }
        if (h.m_Compressed == 0xFFFFFFFFu || h.m_Uncompressed == 0xFFFFFFFFu || h.m_LocalHeader == 0xFFFFFFFFu) {
            FS_LOG_ERRR("CZip_dir::Mount", "Pack '%s': entry '%s' needs Zip64; refused.\n", native, normalized);
            continue;
        }
        if (h.m_Method != METHOD_STORED && h.m_Method != METHOD_DEFLATED) {
            FS_LOG_ERRR("CZip_dir::Mount", "Pack '%s': entry '%s' uses compression method %u; refused.\n", native,
                        normalized, unsigned(h.m_Method));
            continue;
        }
        // The entry's local header and data must lie before the directory.
        if (uint64_t(h.m_LocalHeader) + LOCAL_SIZE + h.m_Compressed > record.m_DirOffset ||
            (h.m_Method == METHOD_STORED && h.m_Compressed != h.m_Uncompressed)) {
            FS_LOG_ERRR("CZip_dir::Mount", "Pack '%s': entry '%s' has sizes or an offset outside the archive.\n",
                        native, normalized);
            return false;
        }

        const fs::detail::SNameParts parts = fs::detail::split_name(normalized);
        const size_t folderLength = parts.drive.size() + parts.dir.size();
        SEntry e;
        e.m_Folder = -1;
        if (folderLength > 0) {
            const std::string folder(normalized, folderLength);
            auto found = folders.find(folder);
            if (found == folders.end()) {
                const int32_t offset = int32_t(pool_add(m_Folders, folder));
                found = folders.emplace(folder, offset).first;
            }
            e.m_Folder = found->second;
        }
        e.m_Name = pool_add(m_Names, std::string_view(normalized + folderLength));
        e.m_LocalHeader = h.m_LocalHeader;
        e.m_Uncompressed = h.m_Uncompressed;
        e.m_Compressed = h.m_Compressed;
        e.m_Method = h.m_Method;
        e.m_Data = -1;
        m_Entries.push_back(e);
    }

    ksl::vector<SEntry> exact(m_Entries);
    m_Entries.swap(exact);
    trim(m_Names);
    trim(m_Folders);

    std::sort(m_Entries.begin(), m_Entries.end(), [this](const SEntry& a, const SEntry& b) {
        const int byName = ::strcasecmp(NameOf(a), NameOf(b));
        return byName != 0 ? byName < 0 : ::strcasecmp(FolderOf(a), FolderOf(b)) < 0;
    });

    // Every folder once, sorted, into the tree.
    ksl::vector<std::string_view> list(EMem::FILESYSTEM);
    for (const auto& f : folders) {
        std::string_view text(m_Folders.data() + f.second);
        if (!text.empty() && text.back() == '/')
            text.remove_suffix(1);
        if (!text.empty())
            list.push_back(text);
    }
    std::sort(list.begin(), list.end());
    for (const std::string_view& text : list) {
        const std::string folder(text);
        fs::dir::make(&m_Tree, folder.c_str());
    }
    FS_LOG_DEBG("CZip_dir::Mount", "Pack '%s' mounted with %u files.\n", native, m_Entries.size());
    return true;
}

const CZip_dir::SEntry* CZip_dir::Lookup(const fs::path& path) const
{
    const char* file = path.FileName();
    if (file[0] == '\0' || m_Entries.empty())
        return nullptr;
    const SEntry* first =
        std::lower_bound(m_Entries.begin(), m_Entries.end(), file,
                         [this](const SEntry& e, const char* name) { return ::strcasecmp(NameOf(e), name) < 0; });
    if (first == m_Entries.end() || ::strcasecmp(NameOf(*first), file) != 0)
        return nullptr;
    const char* folder = path.PathName();
    const size_t folderLength = std::strlen(folder);
    if (folderLength == 0)
        return first;
    for (const SEntry* e = first; e != m_Entries.end() && ::strcasecmp(NameOf(*e), file) == 0; ++e) {
        if (e->m_Folder < 0)
            continue;
        const char* mine = FolderOf(*e);
        if (ends_alike(mine, std::strlen(mine), folder, folderLength))
            return e;
    }
    return nullptr;
}

bool CZip_dir::Exists(const fs::path& path) { return Lookup(path) != nullptr; }

fs::path& CZip_dir::GetNativePath(fs::path& out, const fs::path& path)
{
    out.Release();
    if (const SEntry* e = Lookup(path))
        out.Set(e->m_Folder >= 0 ? FolderOf(*e) : nullptr, NameOf(*e), true);
    return out;
}

SFsFile* CZip_dir::OpenRead(const fs::path& path, FFSOpenFlags::FLAGS)
{
    const SEntry* found = Lookup(path);
    if (found == nullptr || m_Archive == nullptr)
        return nullptr;
    SEntry& e = const_cast<SEntry&>(*found);
    fs::detail::SZipEntryInfo info;
    {
        std::lock_guard<std::mutex> lock(m_Archive->Lock());
        if (e.m_Data < 0) {
            uint8_t local[LOCAL_SIZE];
            if (!m_Archive->ReadAtLocked(e.m_LocalHeader, local, LOCAL_SIZE)) {
                FS_LOG_ERRR("CZip_dir::OpenRead", "Local header of '%s%s' cannot be read.\n", FolderOf(e), NameOf(e));
                return nullptr;
            }
            const SLocalHeader h = read_local_header(local);
            const uint64_t data = uint64_t(e.m_LocalHeader) + LOCAL_SIZE + h.m_NameLength + h.m_ExtraLength;
            if (h.m_Signature != LOCAL_SIGNATURE || h.m_Method != e.m_Method || (h.m_Flags & 0x0001) ||
                data + e.m_Compressed > m_Archive->Size()) {
                FS_LOG_ERRR("CZip_dir::OpenRead", "Local header of '%s%s' is damaged or does not match.\n", FolderOf(e),
                            NameOf(e));
                return nullptr;
            }
            e.m_Data = int64_t(data);
        }
        info.m_Data = uint64_t(e.m_Data);
    }
    info.m_Compressed = e.m_Compressed;
    info.m_Uncompressed = e.m_Uncompressed;
    info.m_Method = e.m_Method;

    fs::detail::SZipFile* handle = new (std::nothrow) fs::detail::SZipFile(m_Archive, info);
    if (handle == nullptr)
        return nullptr;
    if (!handle->IsUsable()) {
        delete handle;
        return nullptr;
    }
    char name[fs::MAX_PATH_LEN * 2];
    std::snprintf(name, sizeof(name), "%s%s", FolderOf(e), NameOf(e));
    handle->m_Name = name;
    handle->m_Source = this;
    return handle;
}
