#include "vfsys/fs/MemFile.h"

#include <cstring>
#include <utility>

namespace fs {

memfile::memfile(memfile&& other) noexcept
    : izipped_buffer_file(std::move(other)), m_Buffer(other.m_Buffer), m_Size(other.m_Size),
      m_Capacity(other.m_Capacity), m_Pos(other.m_Pos)
{
    other.m_Buffer = nullptr;
    other.m_Size = other.m_Capacity = other.m_Pos = 0;
}

memfile& memfile::operator=(memfile&& other) noexcept
{
    if (this != &other) {
        close();
        izipped_buffer_file::operator=(std::move(other));
        m_Buffer = other.m_Buffer;
        m_Size = other.m_Size;
        m_Capacity = other.m_Capacity;
        m_Pos = other.m_Pos;
        other.m_Buffer = nullptr;
        other.m_Size = other.m_Capacity = other.m_Pos = 0;
    }
    return *this;
}

// The stream is finished here, while the block is still bound.
memfile::~memfile() { close(); }

bool memfile::open_from_memory(EFSMode::TYPE mode, void* buffer, uint64_t size, bool zip)
{
    close();
    m_Buffer = static_cast<uint8_t*>(buffer);
    m_Capacity = buffer != nullptr ? size : 0;
    m_Size = mode == EFSMode::WRITE ? 0 : m_Capacity;
    m_Pos = 0;
    return init(mode, zip);
}

uint64_t memfile::read_data(void* data, uint64_t size)
{
    if (size == 0 || m_Pos >= m_Size)
        return 0;
    const uint64_t n = size < m_Size - m_Pos ? size : m_Size - m_Pos;
    std::memcpy(data, m_Buffer + m_Pos, n);
    m_Pos += n;
    return n;
}

uint64_t memfile::write_data(const void* data, uint64_t size)
{
    if (size == 0 || m_Pos >= m_Capacity)
        return 0;
    const uint64_t n = size < m_Capacity - m_Pos ? size : m_Capacity - m_Pos;
    std::memcpy(m_Buffer + m_Pos, data, n);
    m_Pos += n;
    if (m_Pos > m_Size)
        m_Size = m_Pos;
    return n;
}

bool memfile::set_size(uint64_t size)
{
    m_Size = size < m_Capacity ? size : m_Capacity;
    if (m_Pos > m_Size)
        m_Pos = m_Size;
    return true;
}

const uint8_t* memfile::lend_data(uint64_t size, uint64_t& lent)
{
    lent = 0;
    if (size == 0 || m_Buffer == nullptr || m_Pos >= m_Size)
        return nullptr;
    const uint8_t* at = m_Buffer + m_Pos;
    lent = size < m_Size - m_Pos ? size : m_Size - m_Pos;
    m_Pos += lent;
    return at;
}

bool memfile::set_current_pos(int64_t pos)
{
    if (pos < 0 || uint64_t(pos) > m_Size)
        return false;
    m_Pos = uint64_t(pos);
    return true;
}

} // namespace fs
