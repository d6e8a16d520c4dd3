// File checksums of the asset manager and their persistent cache.
#include "AssetManagerImpl.h"

#include "AssetPaths.h"

#include "enginecore/kernel/checksum/Crc.h"
#include "enginecore/kernel/resources/ResourceTypes.h"
#include "enginecore/resources/ResourceDataPackStructures.h"
#include "vfsys/Log.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/Search.h"
#include "vfsys/fs/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace assets {
namespace {
constexpr uint64_t ALL_ONES = ~uint64_t(0);

template <class T>
uint64_t MixValue(uint64_t checksum, T value)
{
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = uint8_t(uint64_t(value) >> (8 * i));
    return NameChecksum(bytes, sizeof(bytes), checksum);
}

uint64_t MixText(uint64_t checksum, const char* text)
{
    return text != nullptr ? NameChecksum(text, std::strlen(text), checksum) : checksum;
}

/// The content checksum of a whole file (CRC-64 from all ones, complemented).
bool ContentChecksum(const char* name, uint64_t& out)
{
    void* data = nullptr;
    uint64_t size = 0;
    if (!fs::load_binary_file(&data, &size, name))
        return false;
    out = checksum::crc64(data, size_t(size));
    std::free(data);
    return true;
}

template <class T>
void Put(std::vector<uint8_t>& out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(uint8_t(uint64_t(value) >> (8 * i)));
}

template <class T>
T Get(const uint8_t* p)
{
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= uint64_t(p[i]) << (8 * i);
    return T(value);
}

/// Reads a decimal number as the checksum metas hold it: blanks and tabs
/// skipped, stops at the first non-digit, all ones on overflow.
uint64_t ReadDecimal(const char* text)
{
    const char* p = text != nullptr ? text : "";
    while (*p == ' ' || *p == '\t')
        ++p;
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const uint64_t digit = uint64_t(*p - '0');
        if (value > (ALL_ONES - digit) / 10)
            return ALL_ONES;
        value = value * 10 + digit;
    }
    return value;
}

/// Writes the file beside its final name, syncs it and renames it over the
/// old one, so a crash leaves either the old or the new cache, never half.
bool WriteReplacing(const std::string& path, const std::vector<uint8_t>& data)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += size_t(n);
    }
    const bool ok = written == data.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
} // namespace

bool AssetManagerImpl::GetFileChecksum(const char* name, uint64_t* checksum, bool force)
{
    const char* file = name != nullptr ? name : "";
    const int64_t time = GetWriteTime(file, force);
    if (time == ASSET_TIME_MISSING) {
        if (checksum != nullptr)
            *checksum = ALL_ONES;
        return true;
    }
    const uint64_t key = NameChecksum(file, std::strlen(file));
    std::lock_guard<std::mutex> lock(m_ChecksumLock);
    auto found = m_Checksums.find(key);
    if (force || found == m_Checksums.end()) {
        m_Checksums.erase(key);
        found = m_Checksums.emplace(key, SChecksumEntry{file, time, 0}).first;
    }
    else if (fs::compare_time(found->second.m_Time, time, TIME_TOLERANCE_MS) == 0) {
        if (checksum != nullptr)
            *checksum = found->second.m_Checksum;
        return true;
    }
    else
        found->second.m_Time = time;
    uint64_t value = 0;
    if (!ContentChecksum(file, value)) {
        m_Checksums.erase(found);
        return false;
    }
    found->second.m_Checksum = value;
    m_ChecksumsDirty = true;
    if (checksum != nullptr)
        *checksum = value;
    if (++m_ComputedChecksums % SAVE_EVERY_CHECKSUMS == 0)
        SaveChecksumsLocked();
    return true;
}

bool AssetManagerImpl::SetFileChecksum(const char* name, uint64_t checksum)
{
    const char* file = name != nullptr ? name : "";
    const int64_t time = GetWriteTime(file, true);
    const uint64_t key = NameChecksum(file, std::strlen(file));
    std::lock_guard<std::mutex> lock(m_ChecksumLock);
    SChecksumEntry& entry = m_Checksums[key];
    entry.m_Name = file;
    entry.m_Time = time;
    entry.m_Checksum = checksum;
    m_ChecksumsDirty = true;
    return true;
}

bool AssetManagerImpl::AddFileToChecksum(const char* name, uint64_t* checksum)
{
    if (name == nullptr || checksum == nullptr)
        return false;
    uint64_t c = MixText(*checksum, name);
    ksl::string file;
    UnmangleName(file, name);
    uint64_t content = 0;
    if (!GetFileChecksum(file.c_str(), &content, false))
        return false;
    c = MixText(c, file.c_str());
    *checksum = MixValue(c, content);
    return true;
}

bool AssetManagerImpl::ComputeInputChecksum(const AssetInfoReader* reader, uint64_t* checksum)
{
    if (checksum != nullptr)
        *checksum = 0;
    if (reader == nullptr || checksum == nullptr)
        return false;
    uint64_t c = MixText(0, m_GameName.c_str());
    c = MixValue(c, uint32_t(m_Platform));
    c = MixValue(c, uint32_t(GetRDPMainHeaderVersion()));
    for (uint32_t i = 0; i < reader->GetResVersionCount(); ++i) {
        uint32_t type = 0;
        reader->GetResVersion(i, &type, nullptr, nullptr);
        c = MixValue(c, type);
        c = MixValue(c, uint16_t(ExpectedTypeVersion(type)));
    }
    for (int32_t i = reader->FirstSource(); i >= 0;) {
        const char* name = nullptr;
        i = reader->NextSource(i, &name, nullptr);
        if (name != nullptr && !AddFileToChecksum(name, &c))
            return false;
    }
    for (int32_t i = reader->FirstDependency(); i >= 0;) {
        const char* name = nullptr;
        i = reader->NextDependency(i, &name, nullptr);
        if (name != nullptr && !AddFileToChecksum(name, &c))
            return false;
    }
    *checksum = c;
    return true;
}

int32_t AssetManagerImpl::CheckAssetChecksums(const char* source)
{
    AssetInfoReader* reader = OpenAssetInfoReader(source);
    if (reader == nullptr)
        return 1;
    const char* input = nullptr;
    const char* output = nullptr;
    uint64_t computed = 0;
    int32_t result = 0;
    if (!reader->FindMeta("input_checksum", &input) || !reader->FindMeta("output_checksum", &output) ||
        !ComputeInputChecksum(reader, &computed) || ReadDecimal(input) != computed)
        result = 1;
    if (result == 0) {
        ksl::string object;
        GetObjectPath(object, source);
        uint64_t objectChecksum = 0;
        if (GetWriteTime(object.c_str(), false) == ASSET_TIME_MISSING ||
            !GetFileChecksum(object.c_str(), &objectChecksum, false))
            result = 2;
        else
            result = ReadDecimal(output) == objectChecksum ? 3 : 2;
    }
    reader->Release();
    return result;
}

void AssetManagerImpl::LoadChecksums()
{
    m_Checksums.clear();
    m_ChecksumsDirty = false;
    void* data = nullptr;
    uint64_t size = 0;
    if (!fs::does_file_exist(CHECKSUM_FILE) || !fs::load_binary_file(&data, &size, CHECKSUM_FILE) || data == nullptr)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (size >= 4 && Get<uint32_t>(bytes) == CHECKSUM_FILE_VERSION) {
        uint64_t at = 4;
        while (at < size) {
            // Key, name length, name, time, checksum: every length is
            // checked against what is left of the file.
            if (size - at < 10) {
                LOG_LINE(Log::ELevel::WARN, "AssetManager", "%s: record at %llu is cut short; the rest is ignored\n",
                         CHECKSUM_FILE, (unsigned long long)at);
                break;
            }
            const uint64_t key = Get<uint64_t>(bytes + at);
            const uint16_t length = Get<uint16_t>(bytes + at + 8);
            if (size - at - 10 < uint64_t(length) + 16) {
                LOG_LINE(Log::ELevel::WARN, "AssetManager", "%s: record at %llu is cut short; the rest is ignored\n",
                         CHECKSUM_FILE, (unsigned long long)at);
                break;
            }
            SChecksumEntry entry;
            entry.m_Name.assign(reinterpret_cast<const char*>(bytes + at + 10), length);
            entry.m_Time = Get<int64_t>(bytes + at + 10 + length);
            entry.m_Checksum = Get<uint64_t>(bytes + at + 18 + length);
            m_Checksums.emplace(key, std::move(entry));
            at += 26 + uint64_t(length);
        }
    }
    std::free(data);
}

void AssetManagerImpl::SaveChecksums() { SaveChecksumsLocked(); }

bool AssetManagerImpl::SaveChecksumsLocked()
{
    if (!m_ChecksumSaving || m_Checksums.empty() || !m_ChecksumsDirty)
        return false;
    std::vector<uint8_t> buffer;
    size_t capacity = 4;
    for (const auto& entry : m_Checksums)
        capacity += 40 + entry.second.m_Name.size() + 1;
    buffer.reserve(capacity);
    Put(buffer, CHECKSUM_FILE_VERSION);
    for (const auto& [key, entry] : m_Checksums) {
        // A name longer than its 16-bit length field cannot be stored.
        if (entry.m_Name.size() > 0xFFFF)
            continue;
        Put(buffer, key);
        Put(buffer, uint16_t(entry.m_Name.size()));
        buffer.insert(buffer.end(), entry.m_Name.begin(), entry.m_Name.end());
        Put(buffer, entry.m_Time);
        Put(buffer, entry.m_Checksum);
    }
    std::string folder = fs::write_path() != nullptr ? fs::write_path() : "";
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (!WriteReplacing(folder + CHECKSUM_FILE, buffer)) {
        LOG_LINE(Log::ELevel::ERRR, "AssetManager", "Cannot write %s\n", CHECKSUM_FILE);
        return false;
    }
    // Written behind the file system's back: let it see the new file.
    fs::refresh("out");
    m_ChecksumsDirty = false;
    return true;
}

} // namespace assets
