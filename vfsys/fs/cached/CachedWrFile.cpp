#include "vfsys/fs/CachedFile.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "FsLog.h"
#include "vfsys/fs/FsFile.h"

namespace fs {

namespace {
// Largest block the writer grows to: positions stay representable as int64_t.
constexpr uint64_t kMaxCapacity = uint64_t(std::numeric_limits<int64_t>::max()) / 2;
} // namespace

cachedwrfile::cachedwrfile(uint64_t growthStep) : m_Step(growthStep != 0 ? growthStep : 4096) { reallocate(1); }

cachedwrfile::~cachedwrfile()
{
    close();
    releasebuffer();
}

// Grows the block in whole steps until it holds at least `minimum` bytes (at
// least one step when there is no block). Bytes the block gains are zero, so
// a skipped range never carries old heap contents into the file.
bool cachedwrfile::reallocate(uint64_t minimum)
{
    if (m_Block != nullptr && minimum <= m_Capacity)
        return true;
    const uint64_t old = m_Block != nullptr ? m_Capacity : 0;
    uint64_t steps = minimum > old ? (minimum - old + m_Step - 1) / m_Step : 0;
    if (steps == 0)
        steps = 1;
    if (minimum > kMaxCapacity || steps > (kMaxCapacity - old) / m_Step) {
        FS_LOG_ERRR("fs::cachedwrfile::reallocate", "A block of %llu bytes is beyond the writer's range.\n",
                    (unsigned long long)minimum);
        return false;
    }
    const uint64_t capacity = old + steps * m_Step;
    uint8_t* grown = static_cast<uint8_t*>(std::realloc(m_Block, size_t(capacity)));
    if (grown == nullptr) {
        FS_LOG_ERRR("fs::cachedwrfile::reallocate", "Cannot grow the write block to %llu bytes.\n",
                    (unsigned long long)capacity);
        return false;
    }
    std::memset(grown + old, 0, size_t(capacity - old));
    m_Block = grown;
    m_Capacity = capacity;
    return true;
}

void cachedwrfile::releasebuffer()
{
    std::free(m_Block);
    m_Block = nullptr;
    m_Capacity = 0;
    m_Position = 0;
}

bool cachedwrfile::flush()
{
    if (m_Position == 0)
        return true;
    if (m_Handle == nullptr) {
        m_Dropped = true;
        return false;
    }
    return m_Handle->Write(m_Block, m_Position) == m_Position;
}

void cachedwrfile::close()
{
    if (!flush())
        fail("fs::cachedwrfile::close",
             m_Dropped ? "Data written without an open file was dropped" : "The block could not be written whole");
    m_Dropped = false;
    m_Position = 0;
    file::close();
}

uint64_t cachedwrfile::tell() { return m_Position; }

bool cachedwrfile::seek(int64_t offset, EFSSeek::TYPE origin)
{
    int64_t target;
    switch (origin) {
    case EFSSeek::BEGIN: target = offset; break;
    case EFSSeek::CURRENT:
        if (offset > 0 && uint64_t(offset) > kMaxCapacity)
            return false;
        target = int64_t(m_Position) + (offset < -int64_t(kMaxCapacity) ? -int64_t(kMaxCapacity) : offset);
        break;
    case EFSSeek::END:
        if (offset > 0 && uint64_t(offset) > kMaxCapacity)
            return false;
        target = int64_t(m_Capacity) + (offset < -int64_t(kMaxCapacity) ? -int64_t(kMaxCapacity) : offset);
        break;
    default: return true;
    }
    if (target < 0) {
        FS_LOG_ERRR("fs::cachedwrfile::seek", "Seek to %lld, before the start of the file, refused.\n",
                    (long long)target);
        return false;
    }
    if (!reallocate(uint64_t(target)))
        return false;
    m_Position = uint64_t(target);
    return true;
}

uint64_t cachedwrfile::write(const void* buffer, uint64_t size)
{
    if (size == 0)
        return 0;
    // As the block fills up to its end it grows by a step: it always keeps
    // room beyond the position.
    if (size >= kMaxCapacity - m_Position || !reallocate(m_Position + size + 1))
        return INVALID_SIZE;
    std::memcpy(m_Block + m_Position, buffer, size_t(size));
    m_Position += size;
    return size;
}

} // namespace fs
