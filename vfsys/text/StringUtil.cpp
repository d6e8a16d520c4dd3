// Number and truth-value texts, the case-insensitive search and the decimal
// parser.
#include "vfsys/StringUtil.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace ksl {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

string to_string(int32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%" PRId32, value);
    return string(buffer);
}

string to_string(int64_t value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof(buffer), "%" PRId64, value);
    return string(buffer);
}

string to_string(float value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.4f", static_cast<double>(value));
    return string(buffer);
}

string to_string(bool value) { return string(value ? "true" : "false"); }

const char* find_nocase(const char* text, const char* word)
{
    if (text == nullptr || word == nullptr)
        return nullptr;
    const size_t textLen = std::strlen(text);
    const size_t wordLen = std::strlen(word);
    if (textLen < wordLen)
        return nullptr;
    for (size_t start = 0; start <= textLen - wordLen; ++start) {
        size_t i = 0;
        while (i < wordLen && LowerAscii(text[start + i]) == LowerAscii(word[i]))
            ++i;
        if (i == wordLen)
            return text + start;
    }
    return nullptr;
}

uint64_t string_to_u64(const char* text)
{
    if (text == nullptr)
        return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    uint64_t value = 0;
    bool overflow = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const uint64_t digit = static_cast<uint64_t>(*text - '0');
        // Tested before the step: "result below the previous value" misses
        // most wrap-arounds of the multiplication.
        if (overflow || value > (UINT64_MAX - digit) / 10) {
            overflow = true;
            continue;
        }
        value = value * 10 + digit;
    }
    return overflow ? UINT64_MAX : value;
}

} // namespace ksl
