#include "vfsys/fs/CachedFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "FsLog.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Open.h"

namespace fs {

namespace {
constexpr size_t kAlignment = 4096;

// A handle that cannot tell its length is read until it yields nothing.
int64_t length_of(SFsFile* handle)
{
    if (handle == nullptr)
        return -1;
    const uint64_t n = handle->Length();
    if (n == INVALID_SIZE || n > uint64_t(std::numeric_limits<int64_t>::max()))
        return std::numeric_limits<int64_t>::max();
    return int64_t(n);
}
} // namespace

cachedrdfile::cachedrdfile(uint32_t bufferSize) : m_BufferSize(bufferSize != 0 ? bufferSize : 4096) { reallocate(); }

cachedrdfile::~cachedrdfile()
{
    file::close();
    releasebuffer();
}

void cachedrdfile::reallocate()
{
    releasebuffer();
    // aligned_alloc wants a size that is a multiple of the alignment.
    const size_t rounded = (size_t(m_BufferSize) + kAlignment - 1) / kAlignment * kAlignment;
    m_Buffer = static_cast<uint8_t*>(std::aligned_alloc(kAlignment, rounded));
    if (m_Buffer == nullptr)
        FS_LOG_ERRR("fs::cachedrdfile::reallocate", "Cannot allocate a read buffer of %u bytes.\n", m_BufferSize);
}

void cachedrdfile::releasebuffer()
{
    std::free(m_Buffer);
    m_Buffer = nullptr;
}

bool cachedrdfile::fetch()
{
    if (m_BufferOffset == m_Length) {
        m_Valid = 0;
        return true;
    }
    m_Valid = -1;
    if (m_Handle == nullptr || m_Buffer == nullptr || m_BufferOffset < 0)
        return false;
    // A failed seek would read the wrong bytes: it fails the fetch.
    if (!m_Handle->Seek(m_BufferOffset, EFSSeek::BEGIN))
        return false;
    const uint64_t got = m_Handle->Read(m_Buffer, m_BufferSize);
    if (got == INVALID_SIZE || got > m_BufferSize)
        return false;
    m_Valid = int64_t(got);
    return true;
}

bool cachedrdfile::open(const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags)
{
    close();
    if (mode != EFSMode::READ)
        return false;
    m_Handle = fs::open(name, EFSMode::READ, flags);
    if (m_Handle == nullptr)
        return false;
    m_BufferPos = 0;
    m_BufferOffset = 0;
    m_Length = length_of(m_Handle);
    fetch();
    return true;
}

bool cachedrdfile::open_from_handle(SFsFile* handle)
{
    file::open_from_handle(handle);
    m_BufferPos = 0;
    m_BufferOffset = 0;
    m_Length = length_of(handle);
    if (handle == nullptr) {
        m_Length = 0;
        m_Valid = 0;
        return true;
    }
    return fetch();
}

void cachedrdfile::close()
{
    file::close();
    m_BufferPos = 0;
    m_BufferOffset = 0;
    m_Length = 0;
    m_Valid = 0;
}

uint64_t cachedrdfile::tell() { return uint64_t(m_BufferOffset + m_BufferPos); }

bool cachedrdfile::seek(int64_t offset, EFSSeek::TYPE origin)
{
    int64_t target = m_BufferOffset;
    switch (origin) {
    case EFSSeek::BEGIN:
        if (offset >= m_BufferOffset && m_Valid > 0 && offset < m_BufferOffset + m_Valid) {
            m_BufferPos = offset - m_BufferOffset;
            return true;
        }
        target = offset;
        break;
    case EFSSeek::CURRENT: {
        // Offsets beyond any file size are refused rather than overflowing.
        if (offset > std::numeric_limits<int64_t>::max() / 2 || offset < std::numeric_limits<int64_t>::min() / 2)
            return false;
        const int64_t inBuffer = m_BufferPos + offset;
        if (inBuffer >= 0 && inBuffer < m_Valid) {
            m_BufferPos = inBuffer;
            return true;
        }
        target = m_BufferOffset + m_BufferPos + offset;
        break;
    }
    case EFSSeek::END: {
        if (offset == std::numeric_limits<int64_t>::min())
            return false;
        const int64_t back = offset < 0 ? -offset : offset;
        target = m_Length - back;
        break;
    }
    default: break;
    }
    m_BufferPos = 0;
    if (target < 0) {
        // Nothing lies before the start; parked at the end, reads give
        // nothing until a seek succeeds.
        m_BufferOffset = m_Length;
        m_Valid = 0;
        return false;
    }
    m_BufferOffset = target;
    if (target >= m_Length) {
        m_Valid = 0;
        return false;
    }
    fetch();
    return true;
}

uint64_t cachedrdfile::read(void* buffer, uint64_t size)
{
    const int64_t pos = m_BufferOffset + m_BufferPos;
    if (pos >= m_Length || size == 0)
        return 0;
    const uint64_t left = uint64_t(m_Length - pos);
    if (size > left)
        size = left;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t copied = 0;
    bool failed = false;
    while (copied < size) {
        if (m_Valid > 0 && m_BufferPos < m_Valid) {
            uint64_t n = uint64_t(m_Valid - m_BufferPos);
            if (n > size - copied)
                n = size - copied;
            std::memcpy(out + copied, m_Buffer + m_BufferPos, size_t(n));
            copied += n;
            m_BufferPos += int64_t(n);
            continue;
        }
        // The buffer is used up: the next block starts where it ended.
        if (m_Valid > 0) {
            m_BufferOffset += m_Valid;
            m_BufferPos = 0;
        }
        if (m_BufferOffset >= m_Length) {
            m_Valid = 0;
            break;
        }
        if (!fetch()) {
            failed = true;
            break;
        }
        if (m_Valid == 0)
            break; // the handle yields nothing before the length
    }
    if (copied == 0 && failed)
        return INVALID_SIZE;
    return copied;
}

} // namespace fs
