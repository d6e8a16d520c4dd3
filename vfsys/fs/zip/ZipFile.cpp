#include "zip/ZipFile.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "FsLog.h"
#include "zip/ZipArchiveReader.h"

namespace fs::detail {

namespace {
constexpr uint32_t INPUT_SIZE = SZipWork::INPUT_SIZE;
constexpr uint32_t WINDOW_SIZE = SZipWork::WINDOW_SIZE;
} // namespace

SZipFile::SZipFile(CZipArchiveReader* archive, const SZipEntryInfo& entry) : m_Archive(archive), m_Entry(entry)
{
    m_Archive->AddRef();
    m_Work = m_Archive->TakeWork();
    if (m_Work == nullptr)
        return;
    m_Windows[0].m_Data = m_Work->m_Windows[0];
    m_Windows[1].m_Data = m_Work->m_Windows[1];
    m_Windows[0].m_Block = -1;
    m_Windows[1].m_Block = -1;
}

// The working memory goes back to the archive, its inflate stream still set
// up: the next file only resets it.
SZipFile::~SZipFile()
{
    m_Archive->GiveBack(m_Work);
    m_Archive->Release();
}

void SZipFile::Fail(const char* what)
{
    FS_LOG_ERRR("SZipFile::Read", "%s in '%s'.\n", what, m_Name.c_str());
    m_Broken = true;
}

bool SZipFile::Start()
{
    if (m_Entry.m_Method != 0 && !m_Work->m_InflateReady) {
        m_Work->m_Stream = z_stream{};
        if (inflateInit2(&m_Work->m_Stream, -MAX_WBITS) != Z_OK) {
            Fail("Inflate cannot start");
            return false;
        }
        m_Work->m_InflateReady = true;
    }
    m_Started = true;
    return Restart();
}

bool SZipFile::Restart()
{
    z_stream& stream = m_Work->m_Stream;
    if (m_Entry.m_Method != 0 && inflateReset(&stream) != Z_OK) {
        Fail("Inflate cannot restart");
        return false;
    }
    stream.next_in = m_Work->m_Input;
    stream.avail_in = 0;
    m_Consumed = 0;
    m_StreamEnded = false;
    m_Broken = false;
    m_Windows[0].m_Block = 0;
    m_Windows[0].m_Fill = 0;
    m_Windows[1].m_Block = -1;
    m_Windows[1].m_Fill = 0;
    m_Newest = 0;
    ++m_Restarts;
    return true;
}

// Fetches the next piece of compressed data under the archive's lock. A
// failed read is a failure, never zeros passed off as data.
bool SZipFile::Refill()
{
    const uint32_t left = m_Entry.m_Compressed - m_Consumed;
    const uint32_t n = left < INPUT_SIZE ? left : INPUT_SIZE;
    if (!m_Archive->ReadAt(m_Entry.m_Data + m_Consumed, m_Work->m_Input, n)) {
        Fail("Compressed data cannot be read");
        return false;
    }
    m_Consumed += n;
    m_Work->m_Stream.next_in = m_Work->m_Input;
    m_Work->m_Stream.avail_in = n;
    return true;
}

// Adds at least one byte to the window, which has room. False (logged) when
// the data is damaged or ends before the entry's size.
bool SZipFile::Produce(SWindow& window)
{
    z_stream& stream = m_Work->m_Stream;
    for (;;) {
        if (stream.avail_in == 0 && m_Consumed < m_Entry.m_Compressed && !Refill())
            return false;
        const uint32_t room = WINDOW_SIZE - window.m_Fill;
        if (m_Entry.m_Method == 0) {
            if (stream.avail_in == 0) {
                Fail("Stored data ends early");
                return false;
            }
            const uint32_t n = stream.avail_in < room ? stream.avail_in : room;
            std::memcpy(window.m_Data + window.m_Fill, stream.next_in, n);
            stream.next_in += n;
            stream.avail_in -= n;
            window.m_Fill += n;
            return true;
        }
        if (m_StreamEnded) {
            Fail("Deflated data ends before the entry's size");
            return false;
        }
        stream.next_out = window.m_Data + window.m_Fill;
        stream.avail_out = room;
        const int rc = inflate(&stream, Z_SYNC_FLUSH);
        const uint32_t produced = room - stream.avail_out;
        window.m_Fill += produced;
        if (rc == Z_STREAM_END)
            m_StreamEnded = true;
        if (produced > 0)
            return true;
        if (rc == Z_OK)
            continue; // input taken, output to come
        if (rc == Z_BUF_ERROR && stream.avail_in == 0 && m_Consumed < m_Entry.m_Compressed)
            continue;
        if (rc == Z_STREAM_END || rc == Z_BUF_ERROR)
            Fail("Deflated data ends before the entry's size");
        else
            Fail(stream.msg != nullptr ? stream.msg : "Deflated data is damaged");
        return false;
    }
}

uint64_t SZipFile::Read(void* buffer, uint64_t size)
{
    if (m_Work == nullptr)
        return INVALID_SIZE;
    const uint64_t total = m_Entry.m_Uncompressed;
    if (m_Position >= total || size == 0)
        return 0;
    if (size > total - m_Position)
        size = total - m_Position;
    if ((!m_Started && !Start()) || (m_Broken && !Restart()))
        return INVALID_SIZE;

    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < size) {
        const int64_t block = int64_t(m_Position / WINDOW_SIZE);
        const uint32_t at = uint32_t(m_Position % WINDOW_SIZE);
        SWindow* hit = nullptr;
        for (SWindow& w : m_Windows)
            if (w.m_Block == block && at < w.m_Fill)
                hit = &w;
        if (hit != nullptr) {
            uint64_t n = hit->m_Fill - at;
            if (n > size - done)
                n = size - done;
            if (out != nullptr)
                std::memcpy(out + done, hit->m_Data + at, size_t(n));
            done += n;
            m_Position += n;
            continue;
        }
        SWindow* newest = &m_Windows[m_Newest];
        if (block < newest->m_Block) {
            // Behind both windows: only a new pass reaches it.
            if (!Restart())
                return INVALID_SIZE;
            continue;
        }
        // A large read at the stream's frontier, on a block boundary, inflates
        // straight into the caller's memory: zlib then works on long runs, as
        // a whole-file read would.
        const uint64_t frontier = uint64_t(newest->m_Block) * WINDOW_SIZE + newest->m_Fill;
        if (out != nullptr && m_Entry.m_Method != 0 && m_Position == frontier && frontier % WINDOW_SIZE == 0 &&
            size - done >= WINDOW_SIZE) {
            if (!ReadDirect(out + done, size - done))
                return INVALID_SIZE;
            done = size;
            continue;
        }
        if (newest->m_Fill == WINDOW_SIZE) {
            m_Newest ^= 1;
            SWindow& next = m_Windows[m_Newest];
            next.m_Block = newest->m_Block + 1;
            next.m_Fill = 0;
            newest = &next;
        }
        if (!Produce(*newest))
            return INVALID_SIZE;
    }
    return done;
}

bool SZipFile::ReadDirect(uint8_t* dest, uint64_t want)
{
    z_stream& stream = m_Work->m_Stream;
    const uint64_t frontier = m_Position;
    uint64_t got = 0;
    while (got < want) {
        if (stream.avail_in == 0 && m_Consumed < m_Entry.m_Compressed && !Refill())
            return false;
        if (m_StreamEnded) {
            Fail("Deflated data ends before the entry's size");
            return false;
        }
        const uInt room = want - got > 0x40000000u ? 0x40000000u : uInt(want - got);
        stream.next_out = dest + got;
        stream.avail_out = room;
        const int rc = inflate(&stream, Z_SYNC_FLUSH);
        got += room - stream.avail_out;
        if (rc == Z_STREAM_END) {
            m_StreamEnded = true;
            continue;
        }
        if (rc == Z_OK || (rc == Z_BUF_ERROR && stream.avail_in == 0 && m_Consumed < m_Entry.m_Compressed))
            continue;
        Fail(rc == Z_BUF_ERROR ? "Deflated data ends before the entry's size"
                               : (stream.msg != nullptr ? stream.msg : "Deflated data is damaged"));
        return false;
    }

    // The windows take the last two blocks, as if the data had passed
    // through them. The block before the last may lie before this read; it
    // is then the full window of the old frontier, or nowhere.
    const uint64_t end = frontier + got;
    const int64_t last = int64_t((end - 1) / WINDOW_SIZE);
    auto take = [&](SWindow& w, int64_t block) {
        const uint64_t start = uint64_t(block) * WINDOW_SIZE;
        const uint64_t stop = start + WINDOW_SIZE < end ? start + WINDOW_SIZE : end;
        std::memcpy(w.m_Data, dest + (start - frontier), size_t(stop - start));
        w.m_Block = block;
        w.m_Fill = uint32_t(stop - start);
    };
    const bool previousInDest = last >= 1 && uint64_t(last - 1) * WINDOW_SIZE >= frontier;
    uint32_t kept = 2;
    if (last >= 1 && !previousInDest)
        for (uint32_t i = 0; i < 2; ++i)
            if (m_Windows[i].m_Block == last - 1 && m_Windows[i].m_Fill == WINDOW_SIZE)
                kept = i;
    const uint32_t newest = kept == 0 ? 1 : 0;
    take(m_Windows[newest], last);
    if (kept == 2) {
        SWindow& other = m_Windows[newest ^ 1];
        if (previousInDest) {
            take(other, last - 1);
        }
        else {
            other.m_Block = -1;
            other.m_Fill = 0;
        }
    }
    m_Newest = newest;
    m_Position = end;
    return true;
}

uint64_t SZipFile::Write(const void*, uint64_t) { return INVALID_SIZE; }

bool SZipFile::Seek(int64_t offset, EFSSeek::TYPE origin)
{
    int64_t base = 0;
    if (origin == EFSSeek::CURRENT)
        base = int64_t(m_Position);
    else if (origin == EFSSeek::END)
        base = int64_t(m_Entry.m_Uncompressed);
    else if (origin != EFSSeek::BEGIN)
        return false;
    // Positions stay far from the 64-bit limits: an entry is below 4 GiB.
    constexpr int64_t kLimit = int64_t(1) << 62;
    if (offset > kLimit || offset < -kLimit || base + offset < 0) {
        FS_LOG_ERRR("SZipFile::Seek", "Seek to %lld refused in '%s'.\n", (long long)(base + offset), m_Name.c_str());
        return false;
    }
    m_Position = uint64_t(base + offset);
    return true;
}

} // namespace fs::detail
