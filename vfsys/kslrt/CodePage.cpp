// Windows-1252 <-> UTF-16: one fixed table for 0x80..0x9F (the only range
// where 1252 differs from Latin-1), so conversion never depends on the
// process locale.
#include "ksl/codepage.h"

namespace ksl {
namespace {

// 0x81, 0x8D, 0x8F, 0x90 and 0x9D are undefined in 1252 and map to the C1
// control of the same value.
const char16_t k_High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

char16_t cp1252_to_utf16(unsigned char c) { return (c >= 0x80 && c <= 0x9F) ? k_High[c - 0x80] : char16_t(c); }

char utf16_to_cp1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (unsigned i = 0; i < 32; ++i)
        if (k_High[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

void cp1252_to_utf16(const char* src, uint32_t n, char16_t* dst)
{
    for (uint32_t i = 0; i < n; ++i)
        dst[i] = cp1252_to_utf16(static_cast<unsigned char>(src[i]));
}

uint32_t utf16_to_cp1252(const char16_t* src, uint32_t n, char* dst)
{
    uint32_t out = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (is_high_surrogate(src[i]) && i + 1 < n && is_low_surrogate(src[i + 1])) {
            dst[out++] = '?';
            ++i;
            continue;
        }
        dst[out++] = utf16_to_cp1252(src[i]);
    }
    return out;
}

} // namespace ksl
