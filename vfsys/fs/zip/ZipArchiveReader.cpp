#include "zip/ZipArchiveReader.h"

#include <new>

#include "vfsys/fs/File.h"

namespace fs::detail {

CZipArchiveReader::CZipArchiveReader(fs::ifile* reader) : m_Reader(reader)
{
    const uint64_t n = reader != nullptr ? reader->length() : INVALID_SIZE;
    m_Size = n == INVALID_SIZE ? 0 : n;
}

CZipArchiveReader::~CZipArchiveReader()
{
    for (uint32_t i = 0; i < m_KeptCount; ++i)
        FreeWork(m_Kept[i]);
    delete m_Reader;
}

void CZipArchiveReader::FreeWork(SZipWork* work)
{
    if (work == nullptr)
        return;
    if (work->m_InflateReady)
        inflateEnd(&work->m_Stream);
    delete work;
}

SZipWork* CZipArchiveReader::TakeWork()
{
    {
        std::lock_guard<std::mutex> lock(m_WorkLock);
        if (m_KeptCount > 0)
            return m_Kept[--m_KeptCount];
    }
    SZipWork* work = new (std::nothrow) SZipWork;
    if (work != nullptr)
        work->m_Stream = z_stream{};
    return work;
}

void CZipArchiveReader::GiveBack(SZipWork* work)
{
    if (work == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_WorkLock);
        if (m_KeptCount < KEPT_WORK) {
            m_Kept[m_KeptCount++] = work;
            return;
        }
    }
    FreeWork(work);
}

void CZipArchiveReader::Release()
{
    if (m_Refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

bool CZipArchiveReader::ReadAtLocked(uint64_t offset, void* buffer, uint64_t size)
{
    if (m_Reader == nullptr || offset > m_Size || size > m_Size - offset)
        return false;
    if (size == 0)
        return true;
    if (!m_Reader->seek(int64_t(offset), EFSSeek::BEGIN))
        return false;
    return m_Reader->read(buffer, size) == size;
}

bool CZipArchiveReader::ReadAt(uint64_t offset, void* buffer, uint64_t size)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return ReadAtLocked(offset, buffer, size);
}

} // namespace fs::detail
