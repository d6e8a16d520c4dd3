#include "vfsys/fs/VectorFile.h"

#include <cstring>
#include <utility>

#include "FsLog.h"

namespace fs {

namespace {
// The vector counts its elements in 32 bits.
constexpr uint64_t kMaxVectorSize = 0xFFFFFFFFull;
} // namespace

vectorfile::vectorfile(vectorfile&& other) noexcept
    : izipped_buffer_file(std::move(other)), m_Vector(other.m_Vector), m_Pos(other.m_Pos)
{
    other.m_Vector = nullptr;
    other.m_Pos = 0;
}

vectorfile& vectorfile::operator=(vectorfile&& other) noexcept
{
    if (this != &other) {
        close();
        izipped_buffer_file::operator=(std::move(other));
        m_Vector = other.m_Vector;
        m_Pos = other.m_Pos;
        other.m_Vector = nullptr;
        other.m_Pos = 0;
    }
    return *this;
}

// The stream is finished here, while the vector is still bound.
vectorfile::~vectorfile() { close(); }

bool vectorfile::open_from_memory(EFSMode::TYPE mode, ksl::vector<uint8_t>& vector, bool zip)
{
    close();
    m_Vector = &vector;
    m_Pos = 0;
    return init(mode, zip);
}

uint64_t vectorfile::read_data(void* data, uint64_t size)
{
    const uint64_t count = get_size();
    if (size == 0 || m_Pos >= count)
        return 0;
    const uint64_t n = size < count - m_Pos ? size : count - m_Pos;
    std::memcpy(data, m_Vector->data() + m_Pos, n);
    m_Pos += n;
    return n;
}

uint64_t vectorfile::write_data(const void* data, uint64_t size)
{
    if (size == 0 || m_Vector == nullptr)
        return 0;
    if (m_Pos + size > kMaxVectorSize) {
        FS_LOG_ERRR("fs::vectorfile::write_data", "Write of %llu bytes at %llu passes the 4 GiB limit of a vector.\n",
                    (unsigned long long)size, (unsigned long long)m_Pos);
        return 0;
    }
    if (m_Pos + size > m_Vector->size())
        m_Vector->resize(uint32_t(m_Pos + size));
    std::memcpy(m_Vector->data() + m_Pos, data, size);
    m_Pos += size;
    return size;
}

bool vectorfile::set_size(uint64_t size)
{
    if (m_Vector == nullptr || size > kMaxVectorSize)
        return false;
    m_Vector->resize(uint32_t(size));
    if (m_Pos > size)
        m_Pos = size;
    return true;
}

bool vectorfile::set_current_pos(int64_t pos)
{
    if (pos < 0)
        return false;
    if (uint64_t(pos) > get_size() && !set_size(uint64_t(pos)))
        return false;
    m_Pos = uint64_t(pos);
    return true;
}

} // namespace fs
