// The texture format table: texture code, bit counts and image code per row.
#include "enginecore/render/textures/TextureManager.h"

#include <array>

namespace {

constexpr uint32_t ROWS = 98;

constexpr uint32_t TextureOfImage(uint32_t i)
{
    return i <= 17 ? i : i == 18 ? 19 : i == 19 ? 21 : i <= 53 ? i + 2 : i + 8;
}

constexpr bool In(uint32_t t, uint32_t a, uint32_t b) { return t >= a && t <= b; }

constexpr uint32_t Bits(uint32_t t)
{
    if (t == 17)
        return 4;
    if (t == 13 || t == 14 || t == 16 || t == 19 || t == 21 || In(t, 93, 96))
        return 8;
    if (In(t, 8, 12) || t == 15 || t == 22 || t == 23 || t == 27 || t == 30 || t == 36 || t == 40 || t == 105 ||
        In(t, 85, 92))
        return 16;
    if (t <= 1)
        return 24;
    if (t == 29 || t == 32 || t == 34 || t == 66 || t == 98 || t == 99 || t == 101 || In(t, 70, 74))
        return 64;
    if (t == 35 || t == 68 || t == 69)
        return 128;
    if (In(t, 47, 55) || t == 97 || In(t, 102, 104))
        return 0;
    return 32;
}

constexpr uint8_t Alpha(uint32_t t)
{
    if (t == 10 || t == 17)
        return 1;
    if (t == 64 || t == 65 || t == 75 || t == 76)
        return 2;
    if (t == 11 || t == 16 || t == 19 || t == 21)
        return 4;
    if (t == 2 || t == 5 || t == 6 || t == 13 || t == 15 || t == 62 || t == 63 || In(t, 77, 79))
        return 8;
    if (t == 29 || In(t, 70, 72))
        return 16;
    if (t == 35 || t == 68 || t == 69)
        return 32;
    return 0;
}

constexpr uint8_t Depth(uint32_t t)
{
    switch (t) {
    case 36:
    case 40:
    case 105: return 16;
    case 37:
    case 38:
    case 41:
    case 42: return 24;
    case 39:
    case 98:
    case 101: return 32;
    default: return 0;
    }
}

constexpr uint8_t Stencil(uint32_t t)
{
    return t == 37 || t == 42 || t == 99 || t == 100 || t == 101 || t == 105 ? 8 : 0;
}

constexpr uint8_t Colour(uint32_t t)
{
    if (t <= 7)
        return 24;
    if (t == 8)
        return 16;
    if (t == 9 || t == 10)
        return 15;
    if (t == 11 || t == 12)
        return 12;
    if (Depth(t) != 0 || Stencil(t) != 0)
        return 0;
    const uint32_t rest = Bits(t) - Alpha(t);
    return uint8_t(rest > 255 ? 255 : rest);
}

constexpr std::array<STextureFormatRow, ROWS + 1> MakeRows()
{
    std::array<STextureFormatRow, ROWS + 1> rows{};
    for (uint32_t i = 0; i < ROWS; ++i) {
        const uint32_t t = TextureOfImage(i);
        rows[i] = STextureFormatRow{t, Bits(t), Colour(t), Alpha(t), Depth(t), Stencil(t), i};
    }
    rows[ROWS] = STextureFormatRow{255, 0, 0, 0, 0, 0, 255};
    return rows;
}

constexpr std::array<STextureFormatRow, ROWS + 1> s_Rows = MakeRows();

} // namespace

const STextureFormatRow& TextureFormatRow(uint32_t textureFormat)
{
    for (uint32_t i = 0; i < ROWS; ++i)
        if (s_Rows[i].m_TextureFormat == textureFormat)
            return s_Rows[i];
    return s_Rows[ROWS];
}

uint32_t TextureFormatOfImage(uint32_t imageFormat)
{
    for (uint32_t i = 0; i < ROWS; ++i)
        if (s_Rows[i].m_ImageFormat == imageFormat)
            return s_Rows[i].m_TextureFormat;
    return 255;
}

uint32_t NullModeTextureFormat(uint32_t i)
{
    if (i == 0 || i == 2 || i == 3 || (i >= 6 && i <= 15) || i == 17)
        return i;
    if (i == 18)
        return 19;
    if (i == 19)
        return 21;
    if ((i >= 20 && i <= 23) || (i >= 25 && i <= 39))
        return i + 2;
    if (i >= 54 && i <= 57)
        return i + 8;
    if (i == 97)
        return 105;
    return 255;
}
