// The gzip layer of the buffer files: raw deflate/inflate through zlib with
// the RFC 1952 header and trailer written and checked here.
#include "vfsys/fs/ZippedBufferFile.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "FsLog.h"

namespace fs {

namespace {

constexpr uint32_t kBufSize = 4096;
// zlib counts each call's input and output in 32 bits; larger requests are
// handed over in pieces.
constexpr uint64_t kMaxPiece = 1u << 30;
constexpr int kEndOfInput = -1;

// Header flag bits (RFC 1952).
constexpr int kHeadCrc = 0x02;
constexpr int kExtraField = 0x04;
constexpr int kOrigName = 0x08;
constexpr int kComment = 0x10;
constexpr int kReserved = 0xE0;

} // namespace

const uint8_t izipped_buffer_file::gz_magic[2] = {0x1F, 0x8B};

struct izipped_buffer_file::SZipStream {
    z_stream z;
    int error;
    bool endOfInput;
    bool writing;
    bool zlibReady;
    uint8_t* inBuf;
    uint8_t* outBuf;
    uint32_t crc;
    int64_t start;
    bool lending; // the input points into the store, not into inBuf
};

izipped_buffer_file::izipped_buffer_file(izipped_buffer_file&& other) noexcept
    : ifile(std::move(other)), m_Compressed(other.m_Compressed), m_Finished(other.m_Finished), m_Stream(other.m_Stream)
{
    other.m_Stream = nullptr;
    other.m_Compressed = false;
    other.m_Finished = false;
}

izipped_buffer_file& izipped_buffer_file::operator=(izipped_buffer_file&& other) noexcept
{
    if (this != &other) {
        // The old stream is given up: its store is about to be rebound.
        destroy_zip_stream();
        ifile::operator=(std::move(other));
        m_Compressed = other.m_Compressed;
        m_Finished = other.m_Finished;
        m_Stream = other.m_Stream;
        other.m_Stream = nullptr;
        other.m_Compressed = false;
        other.m_Finished = false;
    }
    return *this;
}

izipped_buffer_file::~izipped_buffer_file()
{
    // No store calls here: the store is gone. Only release memory.
    if (m_Stream != nullptr) {
        if (m_Stream->zlibReady) {
            if (m_Stream->writing)
                deflateEnd(&m_Stream->z);
            else
                inflateEnd(&m_Stream->z);
        }
        std::free(m_Stream->inBuf);
        std::free(m_Stream->outBuf);
        std::free(m_Stream);
        m_Stream = nullptr;
    }
}

bool izipped_buffer_file::open(const char*, EFSMode::TYPE, FFSOpenFlags::FLAGS) { return false; }

int izipped_buffer_file::zip_error() const { return m_Stream != nullptr ? m_Stream->error : 0; }

bool izipped_buffer_file::init(EFSMode::TYPE mode, bool zip)
{
    if (mode != EFSMode::READ && mode != EFSMode::WRITE)
        return false;
    use_zip(zip);
    if (!zip)
        return true;
    if (init_zip_stream(mode))
        return true;
    use_zip(false);
    return init_zip_stream(mode);
}

bool izipped_buffer_file::init_zip_stream(EFSMode::TYPE mode)
{
    if (!m_Compressed)
        return false;
    const bool writing = mode == EFSMode::WRITE;
    if (m_Stream != nullptr)
        return m_Stream->writing == writing;

    m_Finished = false;
    m_Stream = static_cast<SZipStream*>(std::calloc(1, sizeof(SZipStream)));
    if (m_Stream == nullptr) {
        set_current_pos(0);
        return false;
    }
    SZipStream& s = *m_Stream;
    s.writing = writing;
    bool ok;
    if (writing) {
        ok = deflateInit2(&s.z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        s.zlibReady = ok;
        s.outBuf = static_cast<uint8_t*>(std::malloc(kBufSize));
        ok = ok && s.outBuf != nullptr;
        s.z.next_out = s.outBuf;
        s.z.avail_out = kBufSize;
    }
    else {
        s.inBuf = static_cast<uint8_t*>(std::malloc(kBufSize));
        ok = s.inBuf != nullptr && inflateInit2(&s.z, -MAX_WBITS) == Z_OK;
        s.zlibReady = ok;
        s.z.next_in = s.inBuf;
        s.z.avail_in = 0;
    }
    s.crc = uint32_t(crc32(0, Z_NULL, 0));
    if (!ok) {
        destroy_zip_stream();
        set_current_pos(0);
        return false;
    }

    if (writing) {
        // gzip magic, deflate, no flags, no time stamp, no extra flags, system 11.
        static const uint8_t header[10] = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x0B};
        for (uint8_t b : header) {
            if (write_data(&b, 1) != 1) {
                FS_LOG_ERRR("fs::izipped_buffer_file::init_zip_stream", "The store refused the gzip header.\n");
                destroy_zip_stream();
                set_current_pos(0);
                return false;
            }
        }
        s.start = 10;
        return true;
    }
    if (check_header()) {
        s.start = int64_t(get_current_pos()) - int64_t(s.z.avail_in);
        return true;
    }
    destroy_zip_stream();
    set_current_pos(0);
    return false;
}

bool izipped_buffer_file::destroy_zip_stream()
{
    if (m_Stream == nullptr)
        return false;
    SZipStream* s = m_Stream;
    int endResult = Z_OK;
    if (s->zlibReady)
        endResult = s->writing ? deflateEnd(&s->z) : inflateEnd(&s->z);
    const int stored = s->error;
    std::free(s->inBuf);
    std::free(s->outBuf);
    std::free(s);
    m_Stream = nullptr;
    use_zip(false);
    return stored >= 0 && endResult == Z_OK;
}

const uint8_t* izipped_buffer_file::lend_data(uint64_t, uint64_t& lent)
{
    lent = 0;
    return nullptr;
}

bool izipped_buffer_file::refill_input()
{
    SZipStream& s = *m_Stream;
    uint64_t lent = 0;
    if (const uint8_t* at = lend_data(kMaxPiece, lent); at != nullptr && lent != 0) {
        s.lending = true;
        s.z.next_in = const_cast<Bytef*>(at);
        s.z.avail_in = uInt(lent);
        return true;
    }
    s.lending = false;
    const uint64_t n = read_data(s.inBuf, kBufSize);
    if (n == 0 || n == INVALID_SIZE) {
        s.endOfInput = true;
        s.error = Z_ERRNO;
        return false;
    }
    s.z.avail_in = uInt(n);
    s.z.next_in = s.inBuf;
    return true;
}

int izipped_buffer_file::get_byte()
{
    SZipStream& s = *m_Stream;
    if (s.endOfInput)
        return kEndOfInput;
    if (s.z.avail_in == 0 && !refill_input())
        return kEndOfInput;
    s.z.avail_in--;
    return *s.z.next_in++;
}

uint32_t izipped_buffer_file::get_long()
{
    uint32_t x = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
        const int c = get_byte();
        if (c == kEndOfInput)
            ended = true;
        else
            x |= uint32_t(c) << (8 * i);
    }
    if (ended && m_Stream->error == Z_ERRNO)
        m_Stream->error = Z_DATA_ERROR;
    return x;
}

bool izipped_buffer_file::put_long(uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = uint8_t(value >> (8 * i));
        if (write_data(&b, 1) != 1) {
            m_Stream->error = Z_ERRNO;
            return false;
        }
    }
    return true;
}

bool izipped_buffer_file::check_header()
{
    SZipStream& s = *m_Stream;
    for (uint8_t magic : gz_magic) {
        if (get_byte() != magic)
            return false;
    }
    const int method = get_byte();
    const int flags = get_byte();
    if (method != Z_DEFLATED || flags < 0 || (flags & kReserved) != 0) {
        s.error = Z_DATA_ERROR;
        return false;
    }
    for (int i = 0; i < 6; ++i) // time, extra flags, operating system
        get_byte();
    if (flags & kExtraField) {
        int len = get_byte();
        len += get_byte() << 8;
        while (len-- > 0 && get_byte() != kEndOfInput) {
        }
    }
    if (flags & kOrigName) {
        int c;
        while ((c = get_byte()) != 0 && c != kEndOfInput) {
        }
    }
    if (flags & kComment) {
        int c;
        while ((c = get_byte()) != 0 && c != kEndOfInput) {
        }
    }
    if (flags & kHeadCrc) {
        get_byte();
        get_byte();
    }
    s.error = s.endOfInput ? Z_DATA_ERROR : Z_OK;
    return s.error == Z_OK;
}

uint64_t izipped_buffer_file::read_zipped(void* buffer, uint64_t size)
{
    if (!init_zip_stream(EFSMode::READ))
        return 0;
    SZipStream& s = *m_Stream;
    if (s.error == Z_STREAM_END || s.error == Z_ERRNO || s.error == Z_DATA_ERROR)
        return 0;

    uint8_t* const dest = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < size && s.error == Z_OK) {
        const uint64_t piece = (size - done) < kMaxPiece ? (size - done) : kMaxPiece;
        uint8_t* start = dest + done;
        s.z.next_out = start;
        s.z.avail_out = uInt(piece);
        while (s.z.avail_out != 0) {
            if (s.z.avail_in == 0 && !s.endOfInput)
                refill_input();
            const bool inputEnded = s.endOfInput && s.z.avail_in == 0;
            s.error = inflate(&s.z, Z_NO_FLUSH);
            if (s.error == Z_STREAM_END) {
                s.crc = uint32_t(crc32(s.crc, start, uInt(s.z.next_out - start)));
                start = s.z.next_out;
                if (get_long() != s.crc) {
                    s.error = Z_DATA_ERROR;
                }
                else {
                    get_long(); // the length; a CRC match vouches for the data
                    if (s.error == Z_ERRNO || s.error == Z_DATA_ERROR)
                        s.error = Z_DATA_ERROR; // truncated trailer
                    else
                        s.error = Z_STREAM_END;
                }
            }
            else if (s.error == Z_BUF_ERROR && inputEnded) {
                // The store ended inside the deflate data.
                s.error = Z_DATA_ERROR;
            }
            if (s.error != Z_OK || inputEnded)
                break;
        }
        s.crc = uint32_t(crc32(s.crc, start, uInt(s.z.next_out - start)));
        done += piece - s.z.avail_out;
        if (s.z.avail_out != 0)
            break;
    }
    if (s.error == Z_DATA_ERROR || s.error < 0) {
        FS_LOG_ERRR("fs::izipped_buffer_file::read",
                    "Compressed data is corrupt or truncated (zlib error %d); the read fails.\n", s.error);
        s.error = Z_DATA_ERROR;
        return INVALID_SIZE;
    }
    return done;
}

uint64_t izipped_buffer_file::write_zipped(const void* buffer, uint64_t size)
{
    if (!init_zip_stream(EFSMode::WRITE))
        return 0;
    SZipStream& s = *m_Stream;
    const uint8_t* const src = static_cast<const uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < size) {
        const uint64_t piece = (size - done) < kMaxPiece ? (size - done) : kMaxPiece;
        s.z.next_in = const_cast<Bytef*>(src + done);
        s.z.avail_in = uInt(piece);
        while (s.z.avail_in != 0) {
            if (s.z.avail_out == 0) {
                if (write_data(s.outBuf, kBufSize) != kBufSize) {
                    s.error = Z_ERRNO;
                    break;
                }
                s.z.next_out = s.outBuf;
                s.z.avail_out = kBufSize;
            }
            s.error = deflate(&s.z, Z_NO_FLUSH);
            if (s.error != Z_OK)
                break;
        }
        const uint64_t consumed = piece - s.z.avail_in;
        s.crc = uint32_t(crc32(s.crc, src + done, uInt(consumed)));
        done += consumed;
        if (consumed != piece)
            break;
    }
    s.z.avail_in = 0;
    return done;
}

bool izipped_buffer_file::flush_zip_stream()
{
    if (m_Stream == nullptr || !m_Stream->writing)
        return false;
    SZipStream& s = *m_Stream;
    s.z.avail_in = 0;
    bool done = false;
    for (;;) {
        const uint32_t len = kBufSize - s.z.avail_out;
        if (len != 0) {
            if (write_data(s.outBuf, len) != len) {
                s.error = Z_ERRNO;
                return false;
            }
            s.z.next_out = s.outBuf;
            s.z.avail_out = kBufSize;
        }
        if (done)
            break;
        s.error = deflate(&s.z, Z_FINISH);
        if (len == 0 && s.error == Z_BUF_ERROR)
            s.error = Z_OK;
        done = s.z.avail_out != 0 || s.error == Z_STREAM_END;
        if (s.error != Z_OK && s.error != Z_STREAM_END)
            break;
    }
    return s.error == Z_STREAM_END;
}

void izipped_buffer_file::flush()
{
    if (m_Compressed && m_Stream != nullptr && m_Stream->writing)
        flush_zip_stream();
}

bool izipped_buffer_file::finish()
{
    if (!m_Compressed)
        return false;
    if (m_Stream == nullptr || !m_Stream->writing || m_Finished)
        return true;
    if (!flush_zip_stream() || !put_long(m_Stream->crc) || !put_long(uint32_t(m_Stream->z.total_in))) {
        FS_LOG_ERRR("fs::izipped_buffer_file::finish", "The store refused the end of the compressed data.\n");
        return false;
    }
    m_Finished = true;
    return true;
}

void izipped_buffer_file::close()
{
    if (m_Compressed) {
        finish();
        destroy_zip_stream();
    }
    if (has_to_delete_buffer())
        delete_buffer();
}

uint64_t izipped_buffer_file::length() { return get_size(); }

uint64_t izipped_buffer_file::tell()
{
    if (!m_Compressed)
        return get_current_pos();
    const int64_t pos = tell_zipped();
    return pos < 0 ? INVALID_SIZE : uint64_t(pos);
}

bool izipped_buffer_file::seek(int64_t offset, EFSSeek::TYPE origin)
{
    if (m_Compressed)
        return seek_zipped(offset, origin) != -1;
    int64_t target;
    switch (origin) {
    case EFSSeek::BEGIN: target = offset; break;
    case EFSSeek::CURRENT: target = int64_t(get_current_pos()) + offset; break;
    case EFSSeek::END: target = int64_t(get_size()) + offset; break;
    default: return false;
    }
    return set_current_pos(target);
}

uint64_t izipped_buffer_file::read(void* buffer, uint64_t size)
{
    if (size == 0)
        return 0;
    return m_Compressed ? read_zipped(buffer, size) : read_data(buffer, size);
}

uint64_t izipped_buffer_file::write(const void* buffer, uint64_t size)
{
    if (size == 0)
        return 0;
    return m_Compressed ? write_zipped(buffer, size) : write_data(buffer, size);
}

void izipped_buffer_file::set_eof()
{
    if (!m_Compressed)
        set_size(get_current_pos());
}

uint64_t izipped_buffer_file::read_limit()
{
    // The store's size says nothing about the uncompressed bytes to come.
    return m_Compressed ? INVALID_SIZE : ifile::read_limit();
}

int64_t izipped_buffer_file::seek_zipped(int64_t offset, EFSSeek::TYPE origin)
{
    if (m_Stream == nullptr || origin == EFSSeek::END || m_Stream->error == Z_ERRNO || m_Stream->error == Z_DATA_ERROR)
        return -1;
    SZipStream& s = *m_Stream;
    if (s.writing) {
        if (origin == EFSSeek::BEGIN)
            offset -= int64_t(s.z.total_in);
        if (offset < 0)
            return -1;
        if (s.inBuf == nullptr) {
            s.inBuf = static_cast<uint8_t*>(std::calloc(1, kBufSize));
            if (s.inBuf == nullptr)
                return -1;
        }
        while (offset > 0) {
            const uint64_t piece = offset < int64_t(kBufSize) ? uint64_t(offset) : kBufSize;
            if (write_zipped(s.inBuf, piece) == 0)
                return -1;
            offset -= int64_t(piece);
        }
        return int64_t(s.z.total_in);
    }

    if (origin == EFSSeek::CURRENT)
        offset += int64_t(s.z.total_out);
    if (offset < 0)
        return -1;
    if (offset >= int64_t(s.z.total_out)) {
        offset -= int64_t(s.z.total_out);
    }
    else if (zip_rewind() < 0) {
        return -1;
    }
    if (offset != 0 && s.outBuf == nullptr) {
        s.outBuf = static_cast<uint8_t*>(std::malloc(kBufSize));
        if (s.outBuf == nullptr)
            return -1;
    }
    while (offset > 0) {
        const uint64_t piece = offset < int64_t(kBufSize) ? uint64_t(offset) : kBufSize;
        const uint64_t got = read_zipped(s.outBuf, piece);
        if (got == 0 || got == INVALID_SIZE)
            return -1;
        offset -= int64_t(got);
    }
    return int64_t(s.z.total_out);
}

int64_t izipped_buffer_file::tell_zipped() { return seek_zipped(0, EFSSeek::CURRENT); }

int64_t izipped_buffer_file::zip_rewind()
{
    if (m_Stream == nullptr || m_Stream->writing)
        return -1;
    SZipStream& s = *m_Stream;
    s.error = Z_OK;
    s.endOfInput = false;
    s.z.avail_in = 0;
    s.z.next_in = s.inBuf;
    s.lending = false;
    s.crc = uint32_t(crc32(0, Z_NULL, 0));
    inflateReset(&s.z);
    return set_current_pos(s.start) ? 0 : -1;
}

uint64_t izipped_buffer_file::length_zipped()
{
    if (!m_Compressed)
        return length();
    if (m_Stream == nullptr)
        return 0;
    // Lent input is passed once inflate has taken it, not when it was lent.
    const uint64_t pos = get_current_pos();
    return m_Stream->lending && m_Stream->z.avail_in <= pos ? pos - m_Stream->z.avail_in : pos;
}

bool izipped_buffer_file::check_zip_crc()
{
    if (m_Stream == nullptr || m_Stream->writing)
        return false;
    const uint64_t pos = tell();
    while (m_Stream != nullptr && m_Stream->error == Z_OK) {
        if (!seek(0x200000, EFSSeek::CURRENT))
            break;
    }
    const int ended = m_Stream != nullptr ? m_Stream->error : Z_DATA_ERROR;
    // Back to where the caller was, also after a failure: the data before the
    // damage stays readable, and reading on finds the damage again.
    if (m_Stream != nullptr && zip_rewind() == 0 && pos != INVALID_SIZE)
        seek(int64_t(pos), EFSSeek::BEGIN);
    return ended == Z_STREAM_END;
}

} // namespace fs
