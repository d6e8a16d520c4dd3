// Splitting of wide texts and upper-casing of UTF-16 characters.
#include "enginecore/kernel/TextHelpers.h"

namespace {

bool IsSeparator(char16_t c, const char16_t* separators)
{
    for (const char16_t* s = separators; *s != 0; ++s)
        if (*s == c)
            return true;
    return false;
}

uint32_t Length(const char16_t* text)
{
    uint32_t n = 0;
    if (text != nullptr)
        while (text[n] != 0)
            ++n;
    return n;
}

bool InRange(uint32_t c, uint32_t first, uint32_t last) { return c >= first && c <= last; }

// c lies in [first, last] and has the parity of `first`.
bool InStepRange(uint32_t c, uint32_t first, uint32_t last)
{
    return c >= first && c <= last && ((c - first) & 1u) == 0;
}

} // namespace

void SplitWideText(const char16_t* text, const char16_t* separators, bool keepSeparators, bool singleSeparators,
                   ksl::vector<ksl::wstring>& out)
{
    out.clear();
    const uint32_t length = Length(text);
    if (length == 0)
        return;
    const char16_t* set = separators != nullptr ? separators : u"";
    const uint32_t setLength = Length(set);

    if (singleSeparators) {
        // A cut skips as many characters as the set holds, never past the end.
        const uint32_t skip = setLength != 0 ? setLength : 1;
        uint32_t start = 0;
        for (uint32_t i = 0; i < length;) {
            if (!IsSeparator(text[i], set)) {
                ++i;
                continue;
            }
            const uint32_t after = i + skip < length ? i + skip : length;
            if (keepSeparators)
                out.push_back(ksl::wstring(text + start, after - start));
            else
                out.push_back(ksl::wstring(text + start, i - start));
            start = after;
            i = after;
        }
        if (start < length || !keepSeparators)
            out.push_back(ksl::wstring(text + start, length - start));
        return;
    }

    uint32_t i = 0;
    while (i < length) {
        const uint32_t start = i;
        const bool separatorRun = IsSeparator(text[i], set);
        while (i < length && IsSeparator(text[i], set) == separatorRun)
            ++i;
        if (!separatorRun || keepSeparators)
            out.push_back(ksl::wstring(text + start, i - start));
    }
}

char16_t WideToUpper(char16_t ch)
{
    const uint32_t c = ch;
    if (c < 0x80)
        return InRange(c, 0x61, 0x7A) ? static_cast<char16_t>(c - 0x20) : ch;
    if (InRange(c, 0xE0, 0xF6) || InRange(c, 0xF8, 0xFE))
        return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF)
        return 0x178;
    if (c == 0x131)
        return 0x49;
    if (InStepRange(c, 0x101, 0x12F) || InStepRange(c, 0x133, 0x137) || InStepRange(c, 0x13A, 0x148) ||
        InStepRange(c, 0x14B, 0x177) || c == 0x17A || c == 0x17C || c == 0x17E)
        return static_cast<char16_t>(c - 1);

    static const uint16_t s_ExtBMinusOne[] = {0x183, 0x185, 0x188, 0x18C, 0x192, 0x199, 0x1A1, 0x1A3, 0x1A5,
                                              0x1A8, 0x1AD, 0x1B0, 0x1B4, 0x1B6, 0x1B9, 0x1BD, 0x1F5};
    for (uint16_t code : s_ExtBMinusOne)
        if (c == code)
            return static_cast<char16_t>(c - 1);
    if (InStepRange(c, 0x1CE, 0x1DC) || InStepRange(c, 0x1DF, 0x1EF) || InStepRange(c, 0x1FB, 0x217))
        return static_cast<char16_t>(c - 1);
    if (c == 0x1C6 || c == 0x1C9 || c == 0x1CC || c == 0x1F3)
        return static_cast<char16_t>(c - 2);

    static const uint16_t s_Ipa[][2] = {{0x253, 0x181}, {0x254, 0x186}, {0x257, 0x18A}, {0x258, 0x18E}, {0x259, 0x18F},
                                        {0x25B, 0x190}, {0x260, 0x193}, {0x263, 0x194}, {0x268, 0x197}, {0x269, 0x196},
                                        {0x26F, 0x19C}, {0x272, 0x19D}, {0x275, 0x19F}, {0x283, 0x1A9}, {0x288, 0x1AE},
                                        {0x28A, 0x1B1}, {0x28B, 0x1B2}, {0x292, 0x1B7}};
    for (const auto& pair : s_Ipa)
        if (c == pair[0])
            return pair[1];

    if (c == 0x3AC)
        return 0x386;
    if (InRange(c, 0x3AD, 0x3AF))
        return static_cast<char16_t>(c - 37);
    if (c == 0x3C2)
        return 0x3A3;
    if (InRange(c, 0x3B1, 0x3CB))
        return static_cast<char16_t>(c - 0x20);
    if (c == 0x3CC)
        return 0x38C;
    if (c == 0x3CD || c == 0x3CE)
        return static_cast<char16_t>(c - 63);
    if (InStepRange(c, 0x3E3, 0x3EF))
        return static_cast<char16_t>(c - 1);

    if (InRange(c, 0x430, 0x44F))
        return static_cast<char16_t>(c - 0x20);
    if (InRange(c, 0x451, 0x45C) || c == 0x45E || c == 0x45F)
        return static_cast<char16_t>(c - 0x50);
    if (InStepRange(c, 0x461, 0x481) || InStepRange(c, 0x491, 0x4BF) || c == 0x4C2 || c == 0x4C4 || c == 0x4C8 ||
        c == 0x4CC || InStepRange(c, 0x4D1, 0x4EB) || InStepRange(c, 0x4EF, 0x4F5) || c == 0x4F9)
        return static_cast<char16_t>(c - 1);

    if (InRange(c, 0x561, 0x586) || InRange(c, 0x10D0, 0x10F5))
        return static_cast<char16_t>(c - 0x30);
    if (InStepRange(c, 0x1E01, 0x1E95) || InStepRange(c, 0x1EA1, 0x1EF9))
        return static_cast<char16_t>(c - 1);

    if (InRange(c, 0x1F00, 0x1F07) || InRange(c, 0x1F10, 0x1F15) || InRange(c, 0x1F20, 0x1F27) ||
        InRange(c, 0x1F30, 0x1F37) || InRange(c, 0x1F40, 0x1F45) || c == 0x1F51 || c == 0x1F53 || c == 0x1F55 ||
        c == 0x1F57 || InRange(c, 0x1F60, 0x1F67) || InRange(c, 0x1F80, 0x1F87) || InRange(c, 0x1F90, 0x1F97) ||
        InRange(c, 0x1FA0, 0x1FA7) || c == 0x1FB0 || c == 0x1FB1 || c == 0x1FD0 || c == 0x1FD1 || c == 0x1FE0 ||
        c == 0x1FE1)
        return static_cast<char16_t>(c + 8);

    if (InRange(c, 0x24D0, 0x24E9))
        return static_cast<char16_t>(c - 26);
    if (InRange(c, 0xFF41, 0xFF5A))
        return static_cast<char16_t>(c - 0x20);
    return ch;
}
