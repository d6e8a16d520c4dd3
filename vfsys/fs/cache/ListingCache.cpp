// The folder listing cache: listing files under the cache folder, their
// names, and reading and writing them.
#include "vfsys/fs/ListingCache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <inttypes.h>

#include "FsLog.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Open.h"

namespace fs {

namespace {

// A listing file is a few bytes per file of a mounted folder; anything this
// large is not one.
constexpr uint64_t kMaxListingFile = uint64_t(1) << 30;

uint16_t get_u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

uint32_t get_u32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void put_u16(ksl::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

void put_u32(ksl::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t((v >> (8 * i)) & 0xFF));
}

void put_bytes(ksl::vector<uint8_t>& out, const char* text, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        out.push_back(uint8_t(text[i]));
}

// A name that one folder entry can carry: no separator, no terminator.
bool usable_entry_name(const uint8_t* name, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        if (name[i] == '/' || name[i] == '\\' || name[i] == '\0')
            return false;
    return true;
}

bool damaged(SFsListingRecord& record, uint64_t at, const char* what)
{
    FS_LOG_WARN("fs::load_listing", "Listing file damaged at byte %" PRIu64 " (%s); it is listed anew.\n", at, what);
    record.Reset();
    return false;
}

} // namespace

uint32_t listing_key(const char* sourcePath)
{
    if (sourcePath == nullptr)
        return 0;
    const size_t n = std::strlen(sourcePath);
    uint32_t a = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t back = uint32_t(int32_t(static_cast<signed char>(sourcePath[n - 1 - i])));
        const uint32_t front = uint32_t(int32_t(static_cast<signed char>(sourcePath[i])));
        a = a * 2u + back + front * 2u;
    }
    return a;
}

ksl::string_base<char> listing_cache_folder()
{
    const char* cache = get_cache_dir();
    if (cache == nullptr || cache[0] == '\0')
        return {};
    ksl::string_base<char> folder(cache);
    folder += "filesystem/win64";
    return folder;
}

ksl::string_base<char> listing_file_name(const char* sourcePath)
{
    if (sourcePath == nullptr || sourcePath[0] == '\0')
        return {};
    const ksl::string_base<char> folder = listing_cache_folder();
    if (folder.empty())
        return {};
    char name[64];
    std::snprintf(name, sizeof(name), "/Win64_%08x.fsc", listing_key(sourcePath));
    return folder + name;
}

bool parse_listing(SFsListingRecord& record, const void* data, uint64_t size)
{
    record.Reset();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (size == 0) {
        // Replayed as an empty folder.
        record.m_Replay = true;
        return true;
    }
    if (p == nullptr)
        return damaged(record, 0, "no data");
    uint64_t at = 0;
    if (size - at < 2)
        return damaged(record, at, "path length");
    const uint32_t pathLength = get_u16(p + at);
    at += 2;
    if (size - at < pathLength)
        return damaged(record, at, "path");
    at += pathLength;
    if (size - at < 4)
        return damaged(record, at, "discard flag");
    const uint32_t discard = get_u32(p + at);
    at += 4;
    if (discard != 0) {
        FS_LOG_DEBG("fs::load_listing", "Listing file marked as discarded; it is listed anew.\n");
        record.Reset();
        return false;
    }
    while (at < size) {
        if (size - at < 6)
            return damaged(record, at, "entry header");
        const uint32_t attributes = get_u32(p + at);
        const uint32_t n = get_u16(p + at + 4);
        at += 6;
        if (size - at < n)
            return damaged(record, at, "entry name");
        if (!usable_entry_name(p + at, n))
            return damaged(record, at, "entry name with a separator");
        SFsListingEntry& e = record.m_Entries.emplace_back();
        e.m_Name.assign(reinterpret_cast<const char*>(p + at), n);
        e.m_Attributes = attributes;
        at += n;
    }
    record.m_Replay = true;
    record.m_Cursor = 0;
    return true;
}

void serialize_listing(const SFsListingRecord& record, const char* sourcePath, ksl::vector<uint8_t>& out)
{
    const uint32_t pathLength = sourcePath != nullptr ? uint32_t(std::strlen(sourcePath)) : 0;
    put_u16(out, pathLength);
    put_bytes(out, sourcePath, pathLength);
    put_u32(out, 0);
    for (const SFsListingEntry& e : record.m_Entries) {
        put_u32(out, e.m_Attributes);
        put_u16(out, e.m_Name.length());
        put_bytes(out, e.m_Name.c_str(), e.m_Name.length());
    }
}

void load_listing(SFsListingRecord& record, const char* sourcePath)
{
    record.Reset();
    const ksl::string_base<char> name = listing_file_name(sourcePath);
    if (name.empty())
        return;
    if (!exists(name.c_str()) && !native_does_file_exist(name.c_str()))
        return;
    SFsFile* h = open(name.c_str(), EFSMode::READ, FFSOpenFlags::NONE);
    if (h == nullptr)
        return;
    const uint64_t length = h->Length();
    if (length == INVALID_SIZE || length > kMaxListingFile) {
        close(h);
        damaged(record, 0, "length");
        return;
    }
    void* data = std::malloc(length > 0 ? size_t(length) : 1);
    const uint64_t got = data != nullptr ? h->Read(data, length) : INVALID_SIZE;
    close(h);
    if (got != length)
        damaged(record, got == INVALID_SIZE ? 0 : got, "short read");
    else
        parse_listing(record, data, length);
    std::free(data);
}

bool save_listing(SFsListingRecord& record, const char* sourcePath)
{
    if (sourcePath == nullptr || sourcePath[0] == '\0' || record.m_Replay || record.m_Entries.empty())
        return false;
    const ksl::string_base<char> folder = listing_cache_folder();
    if (folder.empty() || !does_cache_dir_exist(folder.c_str()))
        return false;
    if (std::strlen(sourcePath) > 0xFFFF)
        return false;
    for (const SFsListingEntry& e : record.m_Entries)
        if (e.m_Name.length() > 0xFFFF)
            return false;
    ksl::vector<uint8_t> bytes(EMem::FILESYSTEM);
    serialize_listing(record, sourcePath, bytes);
    const ksl::string_base<char> name = listing_file_name(sourcePath);
    SFsFile* h = open(name.c_str(), EFSMode::WRITE, FFSOpenFlags::NONE);
    if (h == nullptr)
        return false;
    const uint64_t written = h->Write(bytes.begin(), bytes.size());
    close(h);
    if (written != bytes.size()) {
        // A cut listing would be replayed as a wrong one.
        FS_LOG_WARN("fs::save_listing", "Could not write the listing file '%s'; it is removed.\n", name.c_str());
        rem_file(name.c_str());
        return false;
    }
    record.m_Replay = true;
    record.m_Cursor = 0;
    return true;
}

} // namespace fs
