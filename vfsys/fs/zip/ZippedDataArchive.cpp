#include "vfsys/fs/ZippedDataArchive.h"

#include <cstring>
#include <limits>

#include <zlib.h>

#include "FsLog.h"

namespace fs {

using Lock = std::lock_guard<std::recursive_mutex>;

ZippedDataArchive::ZippedDataArchive() : m_Entries(EMem::FILESYSTEM) {}

ZippedDataArchive::~ZippedDataArchive() { ResetEntryMap(); }

ZippedDataArchive::ZippedDataArchive(const ZippedDataArchive& other) : m_Entries(EMem::FILESYSTEM)
{
    Lock lock(other.m_Lock);
    m_Entries = other.m_Entries;
    m_Block = other.m_Block;
    m_Size = other.m_Size;
    m_Append = other.m_Append;
}

ZippedDataArchive& ZippedDataArchive::operator=(const ZippedDataArchive& other)
{
    if (this == &other)
        return *this;
    std::scoped_lock lock(m_Lock, other.m_Lock);
    m_Entries = other.m_Entries;
    m_Block = other.m_Block;
    m_Size = other.m_Size;
    m_Append = other.m_Append;
    return *this;
}

ksl::string_base<char> ZippedDataArchive::Lower(const char* name)
{
    ksl::string_base<char> text(name != nullptr ? name : "");
    for (uint32_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z')
            text[i] = char(c - 'A' + 'a');
    }
    return text;
}

void ZippedDataArchive::ResetEntryMap()
{
    Lock lock(m_Lock);
    m_Entries.clear();
}

bool ZippedDataArchive::BindArchiveToMemory(void* block, uint64_t size)
{
    if (block == nullptr || size == 0 || IsMemoryBound())
        return false;
    m_Block = static_cast<uint8_t*>(block);
    m_Size = size;
    return true;
}

bool ZippedDataArchive::UnbindArchiveFromMemory()
{
    if (!IsMemoryBound())
        return false;
    ResetEntryMap();
    m_Block = nullptr;
    m_Size = 0;
    return true;
}

bool ZippedDataArchive::AddEntry(const char* name, const void* zipped, uint64_t zippedLength, uint64_t unzippedLength)
{
    const ksl::string_base<char> key = Lower(name);
    Lock lock(m_Lock);
    if (EntryExists(key.c_str()))
        return false;
    if (!IsMemoryBound() || (zipped == nullptr && zippedLength != 0))
        return false;
    // Strictly below the end, as the block has always been used.
    if (m_Append >= m_Size || zippedLength >= m_Size - m_Append)
        return false;
    if (zippedLength != 0)
        std::memcpy(m_Block + m_Append, zipped, size_t(zippedLength));
    m_Entries.insert(key, SEntry{m_Append, zippedLength, unzippedLength});
    m_Append += zippedLength;
    return true;
}

bool ZippedDataArchive::GetEntry(const char* name, void** data, uint64_t* zippedLength)
{
    const ksl::string_base<char> key = Lower(name);
    Lock lock(m_Lock);
    const SEntry* e = m_Entries.find_value(key);
    if (e == nullptr || m_Block == nullptr)
        return false;
    if (data != nullptr)
        *data = m_Block + e->m_Offset;
    if (zippedLength != nullptr)
        *zippedLength = e->m_Zipped;
    return true;
}

uint64_t ZippedDataArchive::GetEntryUnzippedLength(const char* name)
{
    const ksl::string_base<char> key = Lower(name);
    Lock lock(m_Lock);
    const SEntry* e = m_Entries.find_value(key);
    return e != nullptr ? e->m_Unzipped : 0;
}

bool ZippedDataArchive::ReadEntryAsZippedData(const char* name, void* destination, uint64_t destinationSize,
                                              uint32_t* length)
{
    if (length != nullptr)
        *length = 0;
    const ksl::string_base<char> key = Lower(name);
    Lock lock(m_Lock);
    const SEntry* e = m_Entries.find_value(key);
    if (e == nullptr || m_Block == nullptr)
        return false;
    // zlib counts in 32 bits; larger entries or destinations cannot be one call.
    if (e->m_Zipped > std::numeric_limits<uInt>::max() || destinationSize > std::numeric_limits<uInt>::max() ||
        (destination == nullptr && destinationSize != 0)) {
        FS_LOG_ERRR("fs::ZippedDataArchive::ReadEntryAsZippedData", "Entry '%s' is too large to unpack.\n",
                    key.c_str());
        return false;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = m_Block + e->m_Offset;
    stream.avail_in = uInt(e->m_Zipped);
    stream.next_out = static_cast<Bytef*>(destination);
    stream.avail_out = uInt(destinationSize);
    const int rc = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (rc != Z_STREAM_END)
        return false;
    if (length != nullptr)
        *length = uint32_t(produced);
    return true;
}

bool ZippedDataArchive::RemoveEntry(const char* name)
{
    const ksl::string_base<char> key = Lower(name);
    Lock lock(m_Lock);
    const SEntry* found = m_Entries.find_value(key);
    if (found == nullptr)
        return false;
    const SEntry gone = *found;
    const uint64_t end = gone.m_Offset + gone.m_Zipped;
    if (m_Block != nullptr && end < m_Append)
        std::memmove(m_Block + gone.m_Offset, m_Block + end, size_t(m_Append - end));
    m_Entries.erase(key);
    for (auto& entry : m_Entries)
        if (entry.second.m_Offset > gone.m_Offset)
            entry.second.m_Offset -= gone.m_Zipped;
    m_Append -= gone.m_Zipped;
    return true;
}

bool ZippedDataArchive::EntryExists(const char* name)
{
    const ksl::string_base<char> key = Lower(name);
    Lock lock(m_Lock);
    return m_Entries.contains(key);
}

void ZippedDataArchive::GetAllFilenames(ksl::list<ksl::string_base<char>>& names)
{
    Lock lock(m_Lock);
    names.clear();
    for (const auto& entry : m_Entries)
        names.push_back(entry.first);
}

} // namespace fs
