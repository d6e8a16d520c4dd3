// Display modes: filtering, sorting, the closest mode and refresh rates.
#include "enginecore/render/device/DisplayModes.h"
#include "enginecore/render/textures/TextureManager.h"

#include "imagekit/ImageKit.h"
#include "vfsys/Log.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Codes without an image code of their own; the rest share the image
// library's names.
const char* const s_Unpaired[] = {
    "DXT2",   "DXT4",         "NV_NULL",           "A16B16G16R16F_EXPAND", "A2B10G10R10F_EDRAM",
    "A16L16", "G16R16_EDRAM", "A16B16G16R16_EDRAM"};

uint32_t Diff(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

} // namespace

int CompareRefreshRates(uint32_t aNum, uint32_t aDen, uint32_t bNum, uint32_t bDen)
{
    if (aDen == 0)
        aNum = 0, aDen = 1;
    if (bDen == 0)
        bNum = 0, bDen = 1;
    const uint64_t a = uint64_t(aNum) * bDen, b = uint64_t(bNum) * aDen;
    return a < b ? -1 : a > b ? 1 : 0;
}

const char* PixelFormatName(uint32_t code)
{
    if (code == 255)
        return "UNKNOWN";
    if (code == 18 || code == 20)
        return s_Unpaired[(code - 18) / 2];
    if (code >= 56 && code <= 61)
        return s_Unpaired[code - 54];
    const STextureFormatRow& row = TextureFormatRow(code);
    if (row.m_TextureFormat != code || code == 66 || code == 67)
        return "?";
    return IL_FormatStr(row.m_ImageFormat);
}

uint32_t VideoMemoryClass(uint32_t megabytes) { return megabytes < 2048 ? 0u : megabytes <= 2304 ? 1u : 2u; }

uint32_t BackBufferFormatForBits(uint32_t bits, uint32_t current)
{
    switch (bits) {
    case 0:
    case 32: return 3;
    case 16: return 8;
    case 24: return 0;
    default: return current;
    }
}

void CDisplayModes::Build(const SDisplayMode* modes, uint32_t count)
{
    m_Modes.clear();
    for (uint32_t i = 0; modes != nullptr && i < count; ++i) {
        const SDisplayMode& m = modes[i];
        if (m.m_Width < 640 || m.m_Height < 480)
            continue;
        if (m.m_RefreshNumerator != 0 && uint64_t(m.m_RefreshNumerator) < 29ull * m.m_RefreshDenominator)
            continue;
        const uint32_t bits = TextureFormatRow(m.m_Format).m_ColourBits;
        if (bits < 15)
            continue;
        SDisplayMode kept = m;
        kept.m_BitsPerPixel = bits;
        m_Modes.push_back(kept);
    }
    Sort();
}

void CDisplayModes::Sort()
{
    std::sort(m_Modes.begin(), m_Modes.end(), [](const SDisplayMode& a, const SDisplayMode& b) {
        if (a.m_Width != b.m_Width)
            return a.m_Width < b.m_Width;
        if (a.m_Height != b.m_Height)
            return a.m_Height < b.m_Height;
        if (a.m_BitsPerPixel != b.m_BitsPerPixel)
            return a.m_BitsPerPixel < b.m_BitsPerPixel;
        return CompareRefreshRates(a.m_RefreshNumerator, a.m_RefreshDenominator, b.m_RefreshNumerator,
                                   b.m_RefreshDenominator) > 0;
    });
    LOG_LINE(Log::ELevel::INFO, "Renderer", "Renderer: supported display modes:\n");
    for (const SDisplayMode& m : m_Modes)
        LOG_LINE(Log::ELevel::INFO, "Renderer", " %ix%i, bpp:%i, hz:%.2f, fmt: %s\n", int(m.m_Width), int(m.m_Height),
                 int(m.m_BitsPerPixel),
                 m.m_RefreshDenominator != 0 ? double(m.m_RefreshNumerator) / double(m.m_RefreshDenominator) : 0.0,
                 PixelFormatName(m.m_Format));
}

const SDisplayMode* CDisplayModes::FindClosest(const SVideoMode& r) const
{
    const SDisplayMode* best = m_Modes.empty() ? nullptr : &m_Modes[0];
    for (const SDisplayMode& m : m_Modes)
        if (Diff(m.m_Width, r.m_Width) <= Diff(best->m_Width, r.m_Width) &&
            Diff(m.m_Height, r.m_Height) <= Diff(best->m_Height, r.m_Height) &&
            Diff(m.m_BitsPerPixel, r.m_ColourBits) <= Diff(best->m_BitsPerPixel, r.m_ColourBits))
            best = &m;
    return best;
}

void CDisplayModes::ScanRefreshRates(const SVideoMode* r, SRefreshRate& lowest, SRefreshRate& highest) const
{
    lowest = SRefreshRate{1000, 1};
    highest = SRefreshRate{0, 1};
    for (const SDisplayMode& m : m_Modes) {
        if (r != nullptr &&
            (m.m_Width != r->m_Width || m.m_Height != r->m_Height || m.m_BitsPerPixel != r->m_ColourBits))
            continue;
        if (CompareRefreshRates(m.m_RefreshNumerator, m.m_RefreshDenominator, highest.m_Numerator,
                                highest.m_Denominator) > 0)
            highest = SRefreshRate{m.m_RefreshNumerator, m.m_RefreshDenominator};
        if (CompareRefreshRates(m.m_RefreshNumerator, m.m_RefreshDenominator, lowest.m_Numerator,
                                lowest.m_Denominator) < 0)
            lowest = SRefreshRate{m.m_RefreshNumerator, m.m_RefreshDenominator};
    }
}

SRefreshRate CDisplayModes::PickHighestRefreshRateHz(const SVideoMode* r) const
{
    SRefreshRate lowest, highest;
    ScanRefreshRates(r, lowest, highest);
    if (highest.m_Numerator != 0)
        return highest;
    if (lowest.m_Numerator == 0)
        LOG_FUNC(Log::ELevel::WARN, "Renderer", "CRenderer::PickHighestRefreshRateHz",
                 "Cannot pick highest refresh rate as requested display mode not available: %d x %d x %d bpp\n",
                 r != nullptr ? int(r->m_Width) : 0, r != nullptr ? int(r->m_Height) : 0,
                 r != nullptr ? int(r->m_ColourBits) : 0);
    return lowest;
}

SRefreshRate CDisplayModes::PickLowestRefreshRateHz(const SVideoMode* r) const
{
    SRefreshRate lowest, highest;
    ScanRefreshRates(r, lowest, highest);
    if (lowest.m_Numerator == 0)
        LOG_FUNC(Log::ELevel::WARN, "Renderer", "CRenderer::PickLowestRefreshRateHz",
                 "Cannot pick lowest refresh rate as requested display mode not available: %d x %d x %d bpp\n",
                 r != nullptr ? int(r->m_Width) : 0, r != nullptr ? int(r->m_Height) : 0,
                 r != nullptr ? int(r->m_ColourBits) : 0);
    return lowest;
}
