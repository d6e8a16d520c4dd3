#pragma once
// Display modes as the renderer offers them: the back end's list filtered
// and sorted, the closest mode to a request and its refresh rate, the
// engine's pixel-format names and the video-memory class.
#include "enginecore/Export.h"
#include "enginecore/render/RendererApi.h"

#include <cstdint>
#include <vector>

/// The mode a caller asks ApplyVideoSettings for (in/out).
struct SVideoMode {
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_ColourBits = 0;
    uint8_t m_Fullscreen = 0;
    uint8_t m_Extra = 0;
};

/// numerator / denominator Hz; numerator 0 (or denominator 0) is unknown.
struct SRefreshRate {
    uint32_t m_Numerator = 0;
    uint32_t m_Denominator = 1;
};

/// -1, 0 or 1 as a is below, equal to or above b (cross products in 64 bits;
/// a denominator of 0 counts as an unknown rate, below every known one).
ENGINE_API int CompareRefreshRates(uint32_t aNum, uint32_t aDen, uint32_t bNum, uint32_t bDen);
/// The engine's name of a texture format code ("?" without one, "UNKNOWN" for 255).
ENGINE_API const char* PixelFormatName(uint32_t code);
/// 0 below 2048 MB, 1 up to 2304 MB, 2 above.
ENGINE_API uint32_t VideoMemoryClass(uint32_t megabytes);
/// The back-buffer format of a colour-bit request; `current` for other values.
ENGINE_API uint32_t BackBufferFormatForBits(uint32_t colourBits, uint32_t current);

class ENGINE_API CDisplayModes {
public:
    /// Filters the back end's modes (at least 640x480, 29 Hz and 15 colour
    /// bits) and sorts them.
    void Build(const SDisplayMode* modes, uint32_t count);
    void Sort();
    /// The last mode no farther from the request in width, height and bits
    /// than the best so far; null when there are no modes.
    const SDisplayMode* FindClosest(const SVideoMode& request) const;
    SRefreshRate PickHighestRefreshRateHz(const SVideoMode* request) const;
    SRefreshRate PickLowestRefreshRateHz(const SVideoMode* request) const;
    const SDisplayMode* GetModes() const { return m_Modes.empty() ? nullptr : m_Modes.data(); }
    uint32_t GetCount() const { return uint32_t(m_Modes.size()); }

private:
    void ScanRefreshRates(const SVideoMode* request, SRefreshRate& lowest, SRefreshRate& highest) const;
    std::vector<SDisplayMode> m_Modes;
};
