#include "vfsys/fs/CachedFile.h"

#include <cstdlib>
#include <cstring>

#include "FsLog.h"
#include "vfsys/fs/FsFile.h"

namespace fs {

cachedwrnoseekfile::cachedwrnoseekfile(uint32_t bufferSize) : m_BufferSize(bufferSize != 0 ? bufferSize : 4096)
{
    reallocate();
}

cachedwrnoseekfile::~cachedwrnoseekfile()
{
    close();
    releasebuffer();
}

void cachedwrnoseekfile::reallocate()
{
    releasebuffer();
    m_Buffer = static_cast<uint8_t*>(std::malloc(m_BufferSize));
    if (m_Buffer == nullptr)
        FS_LOG_ERRR("fs::cachedwrnoseekfile::reallocate", "Cannot allocate a write buffer of %u bytes.\n",
                    m_BufferSize);
}

void cachedwrnoseekfile::releasebuffer()
{
    std::free(m_Buffer);
    m_Buffer = nullptr;
}

void cachedwrnoseekfile::flush()
{
    if (m_Held == 0)
        return;
    if (m_Handle == nullptr) {
        m_Dropped = true;
    }
    else {
        const uint64_t put = m_Handle->Write(m_Buffer, m_Held);
        if (put != m_Held)
            m_WriteFailed = true;
    }
    m_Held = 0;
}

void cachedwrnoseekfile::report_failure(const char* func)
{
    if (m_WriteFailed)
        fail(func, "Buffered data could not be written whole");
    else if (m_Dropped)
        fail(func, "Data written without an open file was dropped");
    m_WriteFailed = false;
    m_Dropped = false;
}

void cachedwrnoseekfile::close()
{
    flush();
    report_failure("fs::cachedwrnoseekfile::close");
    file::close();
}

uint64_t cachedwrnoseekfile::tell()
{
    const uint64_t at = file::tell();
    return at == INVALID_SIZE ? INVALID_SIZE : at + m_Held;
}

bool cachedwrnoseekfile::seek(int64_t, EFSSeek::TYPE) { return false; }

uint64_t cachedwrnoseekfile::write(const void* buffer, uint64_t size)
{
    if (m_Buffer == nullptr) {
        // No room to hold anything: straight through.
        if (m_Handle == nullptr) {
            m_Dropped = m_Dropped || size > 0;
            return size;
        }
        if (m_Handle->Write(buffer, size) != size)
            m_WriteFailed = true;
        return size;
    }
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    uint64_t left = size;
    while (left > 0) {
        uint64_t n = m_BufferSize - m_Held;
        if (n > left)
            n = left;
        std::memcpy(m_Buffer + m_Held, in, size_t(n));
        m_Held += uint32_t(n);
        in += n;
        left -= n;
        if (m_Held == m_BufferSize)
            flush();
    }
    return size;
}

} // namespace fs
