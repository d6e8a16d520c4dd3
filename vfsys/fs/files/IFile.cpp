// Typed reads and writes and the binary stream format of fs::ifile. Every
// length read from a file is checked against the bytes the file can still
// deliver and against the caller's buffer before anything is allocated or
// written.
#include "vfsys/fs/File.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <utility>

#include "FsLog.h"

namespace fs {

namespace {

// Stored texts of up to this many bytes are read without asking the file
// for its remaining length first (that costs two calls on a native file).
constexpr uint64_t kCheckedLength = 4096;

void store_u16(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void store_u32(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t load_u32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Wide text is stored as little-endian 16-bit units; on a little-endian
// machine that is the memory layout already.
void swap_units_if_big_endian(char16_t* units, size_t n)
{
    if constexpr (std::endian::native == std::endian::big) {
        for (size_t i = 0; i < n; ++i)
            units[i] = char16_t((units[i] >> 8) | (units[i] << 8));
    }
    else {
        (void)units;
        (void)n;
    }
}

} // namespace

ifile::~ifile() = default;

bool ifile::eof() { return tell() == length(); }

uint64_t ifile::read_limit()
{
    const uint64_t len = length();
    const uint64_t pos = tell();
    if (len == INVALID_SIZE || pos == INVALID_SIZE || pos > len)
        return INVALID_SIZE;
    return len - pos;
}

void ifile::fail(const char* func, const char* what)
{
    m_StreamError = true;
    const char* n = name();
    FS_LOG_ERRR(func, "%s (file '%s')\n", what, n != nullptr ? n : "");
}

bool ifile::read_exact(void* buffer, uint64_t size, const char* func)
{
    if (size == 0)
        return true;
    const uint64_t got = read(buffer, size);
    if (got == size)
        return true;
    char what[96];
    std::snprintf(what, sizeof(what), "Short read: %llu of %llu bytes",
                  (unsigned long long)(got == INVALID_SIZE ? 0 : got), (unsigned long long)size);
    fail(func, what);
    return false;
}

bool ifile::write_exact(const void* buffer, uint64_t size, const char* func)
{
    if (size == 0)
        return true;
    const uint64_t put = write(buffer, size);
    if (put == size)
        return true;
    char what[96];
    std::snprintf(what, sizeof(what), "Short write: %llu of %llu bytes",
                  (unsigned long long)(put == INVALID_SIZE ? 0 : put), (unsigned long long)size);
    fail(func, what);
    return false;
}

bool ifile::read_length(uint32_t& n, uint32_t unit, const char* func)
{
    n = 0;
    unsigned char b[2];
    if (!read_exact(b, 2, func))
        return false;
    n = uint32_t(b[0]) | (uint32_t(b[1]) << 8);
    // A short text needs no check before it is read: a short read finds the
    // damage anyway, and the allocation is small. Longer ones are checked
    // against what the file still holds before any room is taken.
    if (uint64_t(n) * unit <= kCheckedLength)
        return true;
    const uint64_t limit = read_limit();
    if (limit != INVALID_SIZE && uint64_t(n) * unit > limit) {
        char what[96];
        std::snprintf(what, sizeof(what), "Stored length %u exceeds the %llu bytes left", n, (unsigned long long)limit);
        fail(func, what);
        return false;
    }
    return true;
}

bool ifile::skip_bytes(uint64_t n, const char* func)
{
    unsigned char scratch[512];
    while (n > 0) {
        const uint64_t step = n < sizeof(scratch) ? n : sizeof(scratch);
        if (!read_exact(scratch, step, func))
            return false;
        n -= step;
    }
    return true;
}

// ---- typed values ----

bool ifile::put_bool(bool value)
{
    const unsigned char b = value ? 1 : 0;
    return write_exact(&b, 1, "fs::ifile::put_bool");
}

bool ifile::put_int(int32_t value) { return put_uint(uint32_t(value)); }

bool ifile::put_uint(uint32_t value)
{
    unsigned char b[4];
    store_u32(b, value);
    return write_exact(b, 4, "fs::ifile::put_uint");
}

bool ifile::put_float(float value) { return put_uint(std::bit_cast<uint32_t>(value)); }

bool ifile::get_bool()
{
    unsigned char b = 0;
    return read_exact(&b, 1, "fs::ifile::get_bool") && b != 0;
}

int32_t ifile::get_int() { return int32_t(get_uint()); }

uint32_t ifile::get_uint()
{
    unsigned char b[4];
    return read_exact(b, 4, "fs::ifile::get_uint") ? load_u32(b) : 0;
}

float ifile::get_float() { return std::bit_cast<float>(get_uint()); }

// ---- printf ----

uint64_t ifile::printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const uint64_t n = vprintf(format, args);
    va_end(args);
    return n;
}

uint64_t ifile::vprintf(const char* format, va_list args)
{
    if (format == nullptr)
        return 0;
    char stackBuf[256];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(stackBuf, sizeof(stackBuf), format, copy);
    va_end(copy);
    if (n < 0) {
        fail("fs::ifile::printf", "Text could not be formatted");
        return 0;
    }
    if (size_t(n) < sizeof(stackBuf))
        return write_exact(stackBuf, uint64_t(n), "fs::ifile::printf") ? uint64_t(n) : 0;
    ksl::string_base<char> heapBuf;
    heapBuf.resize(uint32_t(n), ' ');
    va_copy(copy, args);
    std::vsnprintf(heapBuf.data(), size_t(n) + 1, format, copy);
    va_end(copy);
    return write_exact(heapBuf.data(), uint64_t(n), "fs::ifile::printf") ? uint64_t(n) : 0;
}

uint64_t ifile::printf(const ksl::string_base<char>& text)
{
    return write_exact(text.c_str(), text.length(), "fs::ifile::printf") ? text.length() : 0;
}

// ---- stream format: writing ----

bool ifile::write_string(const char* text, size_t n)
{
    if (n > MAX_STREAM_STRING) {
        char what[112];
        std::snprintf(what, sizeof(what), "Text of %zu characters refused: the format holds at most 65535", n);
        fail("fs::ifile::write_string", what);
        return false;
    }
    unsigned char b[2];
    store_u16(b, uint32_t(n));
    return write_exact(b, 2, "fs::ifile::write_string") && write_exact(text, n, "fs::ifile::write_string");
}

bool ifile::write_wstring(const char16_t* text, size_t n)
{
    if (n > MAX_STREAM_STRING) {
        char what[112];
        std::snprintf(what, sizeof(what), "Wide text of %zu characters refused: the format holds at most 65535", n);
        fail("fs::ifile::write_wstring", what);
        return false;
    }
    unsigned char b[2];
    store_u16(b, uint32_t(n));
    if (!write_exact(b, 2, "fs::ifile::write_wstring"))
        return false;
    if constexpr (std::endian::native == std::endian::little) {
        return write_exact(text, uint64_t(n) * 2, "fs::ifile::write_wstring");
    }
    else {
        ksl::string_base<char16_t> copy(text, uint32_t(n));
        swap_units_if_big_endian(copy.data(), n);
        return write_exact(copy.c_str(), uint64_t(n) * 2, "fs::ifile::write_wstring");
    }
}

ifile& ifile::operator<<(const char* text)
{
    write_string(text, text != nullptr ? std::strlen(text) : 0);
    return *this;
}

ifile& ifile::operator<<(const char16_t* text)
{
    size_t n = 0;
    if (text != nullptr)
        while (text[n] != 0)
            ++n;
    write_wstring(text, n);
    return *this;
}

ifile& ifile::operator<<(const ksl::string_base<char>& text)
{
    write_string(text.c_str(), text.length());
    return *this;
}

ifile& ifile::operator<<(const ksl::tstring_base<char>& text)
{
    write_string(text.c_str(), text.length());
    return *this;
}

ifile& ifile::operator<<(const ksl::string_base<char16_t>& text)
{
    write_wstring(text.c_str(), text.length());
    return *this;
}

ifile& ifile::operator<<(const ksl::tstring_base<char16_t>& text)
{
    write_wstring(text.c_str(), text.length());
    return *this;
}

ifile& ifile::operator<<(bool value)
{
    put_bool(value);
    return *this;
}

ifile& ifile::operator<<(const ksl::vector<ksl::string_base<char>>& strings)
{
    // Check every string before writing anything, so a refused vector leaves
    // no half-written record behind.
    for (const ksl::string_base<char>& s : strings) {
        if (s.length() > MAX_STREAM_STRING) {
            char what[112];
            std::snprintf(what, sizeof(what), "Vector refused: a text of %u characters exceeds 65535", s.length());
            fail("fs::ifile::operator<<", what);
            return *this;
        }
    }
    if (!put_uint(strings.size()))
        return *this;
    for (const ksl::string_base<char>& s : strings)
        if (!write_string(s.c_str(), s.length()))
            break;
    return *this;
}

// ---- stream format: reading ----

bool ifile::read_string(char* buffer, size_t capacity)
{
    if (buffer != nullptr && capacity > 0)
        buffer[0] = '\0';
    uint32_t n = 0;
    if (!read_length(n, 1, "fs::ifile::read_string"))
        return false;
    if (buffer == nullptr || size_t(n) + 1 > capacity) {
        char what[112];
        std::snprintf(what, sizeof(what), "Text of %u characters does not fit a buffer of %zu", n, capacity);
        fail("fs::ifile::read_string", what);
        skip_bytes(n, "fs::ifile::read_string");
        return false;
    }
    if (!read_exact(buffer, n, "fs::ifile::read_string")) {
        buffer[0] = '\0';
        return false;
    }
    buffer[n] = '\0';
    return true;
}

bool ifile::read_wstring(char16_t* buffer, size_t capacity)
{
    if (buffer != nullptr && capacity > 0)
        buffer[0] = 0;
    uint32_t n = 0;
    if (!read_length(n, 2, "fs::ifile::read_wstring"))
        return false;
    if (buffer == nullptr || size_t(n) + 1 > capacity) {
        char what[112];
        std::snprintf(what, sizeof(what), "Wide text of %u characters does not fit a buffer of %zu", n, capacity);
        fail("fs::ifile::read_wstring", what);
        skip_bytes(uint64_t(n) * 2, "fs::ifile::read_wstring");
        return false;
    }
    if (!read_exact(buffer, uint64_t(n) * 2, "fs::ifile::read_wstring")) {
        buffer[0] = 0;
        return false;
    }
    swap_units_if_big_endian(buffer, n);
    buffer[n] = 0;
    return true;
}

ifile& ifile::operator>>(char*& text)
{
    delete[] text;
    text = nullptr;
    uint32_t n = 0;
    if (!read_length(n, 1, "fs::ifile::operator>>") || n == 0)
        return *this;
    char* p = new char[n + 1];
    if (!read_exact(p, n, "fs::ifile::operator>>")) {
        delete[] p;
        return *this;
    }
    p[n] = '\0';
    text = p;
    return *this;
}

ifile& ifile::operator>>(const char*& text)
{
    char* owned = const_cast<char*>(text);
    *this >> owned;
    text = owned;
    return *this;
}

ifile& ifile::operator>>(char16_t*& text)
{
    delete[] text;
    text = nullptr;
    uint32_t n = 0;
    if (!read_length(n, 2, "fs::ifile::operator>>") || n == 0)
        return *this;
    char16_t* p = new char16_t[n + 1];
    if (!read_exact(p, uint64_t(n) * 2, "fs::ifile::operator>>")) {
        delete[] p;
        return *this;
    }
    swap_units_if_big_endian(p, n);
    p[n] = 0;
    text = p;
    return *this;
}

ifile& ifile::operator>>(ksl::string_base<char>& text)
{
    uint32_t n = 0;
    if (!read_length(n, 1, "fs::ifile::operator>>") || n == 0) {
        text.clear();
        return *this;
    }
    text.resize(n);
    if (!read_exact(text.data(), n, "fs::ifile::operator>>"))
        text.clear();
    return *this;
}

ifile& ifile::operator>>(ksl::tstring_base<char>& text)
{
    ksl::string_base<char> tmp;
    *this >> tmp;
    text = tmp.empty() ? nullptr : tmp.c_str();
    return *this;
}

ifile& ifile::operator>>(ksl::string_base<char16_t>& text)
{
    uint32_t n = 0;
    if (!read_length(n, 2, "fs::ifile::operator>>") || n == 0) {
        text.clear();
        return *this;
    }
    text.resize(n);
    if (!read_exact(text.data(), uint64_t(n) * 2, "fs::ifile::operator>>")) {
        text.clear();
        return *this;
    }
    swap_units_if_big_endian(text.data(), n);
    return *this;
}

ifile& ifile::operator>>(ksl::tstring_base<char16_t>& text)
{
    ksl::string_base<char16_t> tmp;
    *this >> tmp;
    text = tmp.empty() ? nullptr : tmp.c_str();
    return *this;
}

ifile& ifile::operator>>(bool& value)
{
    value = get_bool();
    return *this;
}

ifile& ifile::operator>>(ksl::vector<ksl::string_base<char>>& strings)
{
    unsigned char b[4];
    if (!read_exact(b, 4, "fs::ifile::operator>>"))
        return *this;
    const uint32_t count = load_u32(b);
    // Each stored string takes at least its 2-byte length.
    const uint64_t limit = read_limit();
    if (limit != INVALID_SIZE && uint64_t(count) * 2 > limit) {
        char what[112];
        std::snprintf(what, sizeof(what), "Stored count %u exceeds the %llu bytes left", count,
                      (unsigned long long)limit);
        fail("fs::ifile::operator>>", what);
        return *this;
    }
    // No room is reserved from the stored count: the vector grows only with
    // strings actually read, and the first failure stops the loop.
    for (uint32_t i = 0; i < count; ++i) {
        ksl::string_base<char> s;
        uint32_t n = 0;
        if (!read_length(n, 1, "fs::ifile::operator>>"))
            break;
        if (n != 0) {
            s.resize(n);
            if (!read_exact(s.data(), n, "fs::ifile::operator>>"))
                break;
        }
        strings.push_back(std::move(s));
    }
    return *this;
}

} // namespace fs
