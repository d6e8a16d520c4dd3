// The memory stream under save chunks; see SGChunkStreamMem.h.
#include "enginecore/gamescript/savechunks/SGChunkStreamMem.h"

#include "vfsys/Log.h"
#include "vfsys/fs/NativeFile.h"

#include <cstdlib>
#include <cstring>

CSGChunkStreamMem::CSGChunkStreamMem(int32_t size, bool compress)
{
    m_Capacity = size > 0 ? size : 0;
    m_Block = static_cast<uint8_t*>(std::calloc(size_t(m_Capacity) + 1, 1));
    if (m_Block == nullptr) {
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CSGChunkStreamMem", "Cannot allocate %d bytes\n", m_Capacity);
        m_Capacity = 0;
        m_Failed = true;
        return;
    }
    m_Compress = compress;
    m_Opened = open_from_memory(EFSMode::WRITE, m_Block, uint64_t(m_Capacity), compress);
    seek(0, EFSSeek::BEGIN);
}

CSGChunkStreamMem::CSGChunkStreamMem(void* buffer, int32_t size, bool forWriting, bool compress)
{
    m_CallersBuffer = true;
    m_Block = static_cast<uint8_t*>(buffer);
    m_Capacity = buffer != nullptr && size > 0 ? size : 0;
    if (forWriting) {
        if (m_Capacity > 0)
            std::memset(m_Block, 0, size_t(m_Capacity));
        m_Opened = open_from_memory(EFSMode::WRITE, m_Block, uint64_t(m_Capacity), compress);
    }
    else {
        m_Opened = open_from_memory(EFSMode::READ, m_Block, uint64_t(m_Capacity), compress);
        m_ReadSize = m_Capacity;
        // The gzip trailer ends with the size of the plain data (modulo 2^32).
        if (compress && m_Capacity >= 18) {
            const uint8_t* t = m_Block + m_Capacity - 4;
            m_ReadSize = int64_t(uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24);
        }
        else if (compress) {
            m_ReadSize = 0;
        }
    }
    m_Compress = compress;
    seek(0, EFSSeek::BEGIN);
}

CSGChunkStreamMem::~CSGChunkStreamMem()
{
    close();
    // The memory file must let go of the block before an owned one is freed.
    open_from_memory(EFSMode::READ, nullptr, 0, false);
    if (!m_CallersBuffer)
        std::free(m_Block);
}

void CSGChunkStreamMem::RaiseHighWater()
{
    const uint64_t pos = fs::izipped_buffer_file::tell();
    if (pos == fs::INVALID_SIZE)
        return;
    // A plain stream never stores past its block, so its mark never runs past it either.
    const uint64_t limit = is_zipped() ? uint64_t(INT32_MAX) : uint64_t(m_Capacity);
    const uint64_t mark = pos < limit ? pos : limit;
    if (int64_t(mark) > m_HighWater)
        m_HighWater = int32_t(mark);
}

uint64_t CSGChunkStreamMem::length() { return uint64_t(m_HighWater); }

uint64_t CSGChunkStreamMem::read(void* buffer, uint64_t size)
{
    const uint64_t n = fs::memfile::read(buffer, size);
    RaiseHighWater();
    return n;
}

uint64_t CSGChunkStreamMem::write(const void* buffer, uint64_t size)
{
    const uint64_t n = fs::memfile::write(buffer, size);
    if (n != size) {
        LOG_FUNC(Log::ELevel::DEBG, "CLOG", "CSGChunkStreamMem::write", "Buffer full during trial of writting data!\n");
        m_Failed = true;
    }
    RaiseHighWater();
    return n;
}

void CSGChunkStreamMem::set_eof()
{
    const uint64_t pos = fs::izipped_buffer_file::tell();
    if (pos != fs::INVALID_SIZE && pos <= uint64_t(INT32_MAX))
        m_HighWater = int32_t(pos);
}

void CSGChunkStreamMem::Rewind()
{
    seek(0, EFSSeek::BEGIN);
    m_HighWater = 0;
}

void CSGChunkStreamMem::Restart()
{
    if (is_zipped())
        open_from_memory(EFSMode::WRITE, m_Block, uint64_t(m_Capacity), m_Compress);
    Rewind();
    m_Failed = false;
}

bool CSGChunkStreamMem::Settle(const char* func)
{
    RaiseHighWater();
    if (is_zipped() && !finish())
        m_Failed = true;
    if (m_Failed) {
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", func, "The stream lost data (it did not fit); nothing is handed out\n");
        return false;
    }
    return true;
}

uint64_t CSGChunkStreamMem::StoredLength()
{
    const uint64_t n = is_zipped() ? length_zipped() : uint64_t(m_HighWater);
    return n < uint64_t(m_Capacity) ? n : uint64_t(m_Capacity);
}

uint64_t CSGChunkStreamMem::WriteTo(fs::ifile* file)
{
    if (!Settle("CSGChunkStreamMem::WriteTo") || file == nullptr)
        return 0;
    return file->write(m_Block, uint64_t(m_HighWater));
}

bool CSGChunkStreamMem::WriteToFile(const char* nativeName)
{
    if (!Settle("CSGChunkStreamMem::WriteToFile"))
        return false;
    fs::file_native out;
    if (!out.open(nativeName, EFSMode::WRITE, FFSOpenFlags::CREATE)) {
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CSGChunkStreamMem::WriteToFile", "Cannot create '%s'\n",
                 nativeName != nullptr ? nativeName : "");
        return false;
    }
    const uint64_t n = StoredLength();
    const bool ok = out.write(m_Block, n) == n;
    out.close();
    return ok;
}

bool CSGChunkStreamMem::GetDataCopy(void** data, int32_t* size)
{
    if (data != nullptr)
        *data = nullptr;
    if (size != nullptr)
        *size = 0;
    if (!Settle("CSGChunkStreamMem::GetDataCopy") || data == nullptr || size == nullptr)
        return false;
    const uint64_t n = StoredLength();
    void* copy = std::malloc(n > 0 ? n : 1);
    if (copy == nullptr)
        return false;
    std::memcpy(copy, m_Block, n);
    *data = copy;
    *size = int32_t(n);
    return true;
}

bool CSGChunkStreamMem::GetData(void** data, int32_t* size)
{
    if (data != nullptr)
        *data = nullptr;
    if (size != nullptr)
        *size = 0;
    if (!Settle("CSGChunkStreamMem::GetData") || data == nullptr || size == nullptr)
        return false;
    *data = m_Block;
    *size = int32_t(StoredLength());
    return true;
}
