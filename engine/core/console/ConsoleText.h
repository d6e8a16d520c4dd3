#pragma once
// Small text helpers of the console area.
#include <cstdint>
#include <cstring>

namespace console {

/// ASCII letters folded to lower case; other bytes unchanged.
inline char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

/// Equal ignoring the case of ASCII letters.
inline bool EqualNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (FoldAscii(*a) != FoldAscii(*b))
            return false;
        if (*a == '\0')
            return true;
    }
}

/// Copies at most size - 1 bytes and always terminates (null gives "").
inline void CopyBounded(char* dst, const char* src, uint32_t size)
{
    if (size == 0)
        return;
    uint32_t n = 0;
    if (src != nullptr)
        for (; n + 1 < size && src[n] != '\0'; ++n)
            dst[n] = src[n];
    dst[n] = '\0';
}

/// Widens `text` (Windows-1252) into `buffer`; returns the characters written.
uint32_t WidenInto(const char* text, char16_t* buffer, uint32_t capacity);

/// True while the engine console has statistics frozen.
bool StatisticsFrozen();

} // namespace console
