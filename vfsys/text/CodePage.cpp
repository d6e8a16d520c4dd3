// String-level narrow/wide conversion through the ANSI code page
// (Windows-1252), on the fixed table of ksl/codepage.h.
#include "vfsys/StringUtil.h"

#include "ksl/codepage.h"

namespace ksl {
namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

wstring to_wide(const char* text, uint32_t n)
{
    wstring result;
    n = detail::str_nlength(text, n);
    if (n == 0)
        return result;
    result.resize(n);
    cp1252_to_utf16(text, n, result.data());
    return result;
}

wstring to_wide(const char* text) { return to_wide(text, detail::str_length(text)); }

wstring to_wide(const string& text) { return to_wide(text.c_str(), text.length()); }

string to_narrow(const char16_t* text, uint32_t n)
{
    string result;
    n = detail::str_nlength(text, n);
    if (n == 0)
        return result;
    // A surrogate pair becomes one byte: count first, so that the string is
    // allocated exactly.
    uint32_t pairs = 0;
    for (uint32_t i = 0; i + 1 < n; ++i)
        if (IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1])) {
            ++pairs;
            ++i;
        }
    if (pairs == 0) {
        result.resize(n);
        utf16_to_cp1252(text, n, result.data());
        return result;
    }
    // The converter needs room for n bytes.
    string scratch;
    scratch.resize(n);
    const uint32_t written = utf16_to_cp1252(text, n, scratch.data());
    result.assign(scratch.c_str(), written);
    return result;
}

string to_narrow(const char16_t* text) { return to_narrow(text, detail::str_length(text)); }

string to_narrow(const wstring& text) { return to_narrow(text.c_str(), text.length()); }

} // namespace ksl
