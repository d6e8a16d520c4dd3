// Shared helpers of the keyword script reader (see ScriptInternal.h).
#include "ScriptInternal.h"

#include "ksl/codepage.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace TCParseDetail {

bool LogEnabled(Log::ELevel::TYPE level) { return Log::IsEnabled(level, LOG_CATEGORY); }

void LogLine(Log::ELevel::TYPE level, const char* source, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    _CLogV(level, LOG_CATEGORY, source, line, _CLFilter(Log::LevelLabel(level)), CLLineMode::NEW_ENTRY, format, args);
    va_end(args);
}

void AnsiToWide(const char* in, uint32_t count, char16_t* out)
{
    // Scripts are nearly all ASCII, which is its own UTF-16 value.
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        out[i] = c < 0x80 ? char16_t(c) : ksl::cp1252_to_utf16(c);
    }
}

char16_t* AnsiToWideDup(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t n = std::strlen(text);
    char16_t* out = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
    if (out == nullptr)
        return nullptr;
    ksl::cp1252_to_utf16(text, static_cast<uint32_t>(n), out);
    out[n] = 0;
    return out;
}

char* WideToAnsiDup(const char16_t* text)
{
    if (text == nullptr)
        return nullptr;
    const uint32_t n = WideLength(text);
    char* out = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (out == nullptr)
        return nullptr;
    // ASCII is its own code; from the first other character on, the code
    // page table decides (it also folds surrogate pairs).
    uint32_t i = 0;
    for (; i < n && text[i] < 0x80; ++i)
        out[i] = static_cast<char>(text[i]);
    const uint32_t written = i + ksl::utf16_to_cp1252(text + i, n - i, out + i);
    out[written] = '\0';
    return out;
}

char* StrDup(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* out = static_cast<char*>(std::malloc(n));
    if (out != nullptr)
        std::memcpy(out, text, n);
    return out;
}

char16_t* WideDup(const char16_t* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t n = static_cast<size_t>(WideLength(text)) + 1;
    char16_t* out = static_cast<char16_t*>(std::malloc(n * sizeof(char16_t)));
    if (out != nullptr)
        std::memcpy(out, text, n * sizeof(char16_t));
    return out;
}

uint32_t WideLength(const char16_t* text)
{
    uint32_t n = 0;
    if (text != nullptr)
        while (text[n] != 0)
            ++n;
    return n;
}

void LowerAscii(char* text)
{
    for (; *text != '\0'; ++text)
        if (*text >= 'A' && *text <= 'Z')
            *text = static_cast<char>(*text - 'A' + 'a');
}

} // namespace TCParseDetail
