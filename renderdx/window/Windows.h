#pragma once
// Module-wide window state: the main swap-chain description and target, the
// additional window records, the sync interval, the device-change callback
// lists and the present-failure report.
#include "enginecore/render/RendererApi.h"
#include "window/SwapTarget.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace rdx {

/// The main swap chain's description.
struct SSwapDesc {
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_RefreshNumerator = 0;
    uint32_t m_RefreshDenominator = 0;
    RWindowHandle m_OutputWindow = nullptr;
    bool m_Windowed = true;
};

/// An additional output window.
struct SRenderWindow {
    RWindowHandle m_Handle = nullptr;
    uint32_t m_Width = 1;
    uint32_t m_Height = 1;
    SSwapTarget* m_Swap = nullptr; ///< null for an offscreen window record
    RVkImage* m_Texture = nullptr; ///< offscreen target of a shared window
};

/// An offscreen window's target and the copy handed to the caller.
struct SSharedWindowTexture {
    SRenderWindow* m_Window;
    RVkImage* m_Shared;
};

typedef std::pair<RDeviceChangeCallback, uint64_t> SDeviceChangeEntry;

struct SWindowState {
    SSwapDesc m_Desc;
    SSwapTarget* m_Main = nullptr;
    RVkImage m_Depth;
    bool m_ViewsReleased = false;
    uint32_t m_SyncInterval = 0;
    bool m_Fullscreen = false;
    std::vector<SRenderWindow*> m_Windows;
    std::vector<SSharedWindowTexture> m_SharedTextures;
    std::vector<SDeviceChangeEntry> m_StartCallbacks;
    std::vector<SDeviceChangeEntry> m_EndCallbacks;
    /// A present failed (surface lost, device lost, no image in time): RPresent
    /// answers false until a device restore succeeds.
    std::atomic<bool> m_PresentFailed{false};
};

SWindowState& Windows();

/// Window record of a handle, or null.
SRenderWindow* FindWindow(RWindowHandle handle);

/// Releases every window object (main target, depth, window records).
void DestroyWindowObjects();

/// Size of an SDL window (its outer size), false when unknown.
bool WindowSize(RWindowHandle window, uint32_t& width, uint32_t& height);

/// Runs a callback list over a copy, so callbacks may add or remove entries.
void RunDeviceChangeCallbacks(const std::vector<SDeviceChangeEntry>& list);

} // namespace rdx
