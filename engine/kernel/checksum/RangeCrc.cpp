// Range checksums over memory blocks and C streams.
#include "RangeCrc.h"

#include <cstring>

namespace {

class memory_source {
public:
    memory_source(const void* data, std::size_t length)
        : m_Data(static_cast<const unsigned char*>(data)), m_Length(data ? length : 0)
    {
    }
    int64_t length() const { return m_Length > INT64_MAX ? INT64_MAX : static_cast<int64_t>(m_Length); }
    bool seek(int64_t offset)
    {
        if (offset < 0 || static_cast<uint64_t>(offset) > m_Length)
            return false;
        m_Pos = static_cast<std::size_t>(offset);
        return true;
    }
    std::size_t read(void* out, std::size_t count)
    {
        const std::size_t n = count < m_Length - m_Pos ? count : m_Length - m_Pos;
        if (n)
            std::memcpy(out, m_Data + m_Pos, n);
        m_Pos += n;
        return n;
    }

private:
    const unsigned char* m_Data;
    std::size_t m_Length;
    std::size_t m_Pos = 0;
};

class stdio_source {
public:
    explicit stdio_source(std::FILE* f) : m_File(f) {}
    int64_t length()
    {
        if (std::fseek(m_File, 0, SEEK_END) != 0)
            return -1;
        const long end = std::ftell(m_File);
        return end < 0 ? -1 : static_cast<int64_t>(end);
    }
    bool seek(int64_t offset) { return std::fseek(m_File, static_cast<long>(offset), SEEK_SET) == 0; }
    std::size_t read(void* out, std::size_t count) { return std::fread(out, 1, count, m_File); }

private:
    std::FILE* m_File;
};

} // namespace

bool MemoryRangeCrc32(const void* data, std::size_t length, int32_t start, int32_t end, uint32_t* result)
{
    memory_source src(data, length);
    return checksum::range_crc<checksum::crc32_kind>(src, start, end, result);
}

bool MemoryRangeCrc64(const void* data, std::size_t length, int32_t start, int32_t end, uint64_t* result)
{
    memory_source src(data, length);
    return checksum::range_crc<checksum::crc64_kind>(src, start, end, result);
}

bool StdioRangeCrc32(std::FILE* stream, int32_t start, int32_t end, uint32_t* result)
{
    if (stream == nullptr)
        return false;
    stdio_source src(stream);
    return checksum::range_crc<checksum::crc32_kind>(src, start, end, result);
}
