#pragma once
// Display and rendering configuration: screen size and placement, monitor,
// full screen, vsync, quality levels, view distances, gamma and the
// post-processing switches.
//
// What changes the display mode or forces a reload is kept as a pair: what
// runs now and what the next apply asks for. Reading a file sets both;
// ApplyChanges carries requested values to the renderer front end.
//
// The game object owns the one instance. Applying and accepting run under
// the renderer front end's lock on the main thread.
#include "enginecore/Export.h"

#include "ksl/string.h"

#include <cstdint>

namespace fs {
class ifile;
}

class ENGINE_API CVideoSettings {
public:
    template <class T>
    struct SPair {
        T m_Current;
        T m_Requested;
        bool Differs() const { return m_Current != m_Requested; }
        void Set(T value) { m_Current = m_Requested = value; }
    };

    /// Start values; the monitor comes from the process command line.
    CVideoSettings();
    /// The monitor a command line asks for: "-multimon"/"/multimon" 1,
    /// "-monitor=" and a digit that digit, else 0.
    static int32_t MonitorFromCommandLine(const char* commandLine);

    /// Reads the file, or takes the defaults of the hardware tier without
    /// one; never fails.
    void LoadSettings(const char* path);
    /// False (logged) when the file could not be written.
    bool SaveSettings(const char* path) const;
    void WriteSettings(fs::ifile& file, bool withPrototypes) const;
    ksl::string FormatSettings(bool withPrototypes) const;

    /// Starts the renderer with the requested mode; true on success.
    bool InitRenderer(bool chooseResolution, bool editorDefault);
    /// False when nothing was done (no renderer yet), true otherwise.
    bool ApplyChanges();
    /// Once per frame: follows the renderer's full-screen state and applies a
    /// requested change (saving the file after a successful one).
    bool Update();
    /// Takes the requested values as in effect without telling the renderer.
    void AcceptChanges();
    /// The texture streaming budget in MB for a texture quality.
    uint32_t GetTextureBudget(int32_t quality) const;
    /// The adapter's video memory in MB (0 without a real renderer).
    static uint32_t GetAdapterMemoryMB();

    SPair<int32_t> m_Width{0, 0};
    SPair<int32_t> m_Height{0, 0};
    SPair<int32_t> m_BitsPerPixel{0, 0};
    SPair<bool> m_Fullscreen{false, false};
    SPair<bool> m_VSync{false, false};
    SPair<int32_t> m_ShadowMapSize{1024, 1024};
    SPair<int32_t> m_SpotShadowMapSize{1024, 1024};
    SPair<int32_t> m_TextureQuality{5, 5};
    SPair<int32_t> m_FXQuality{3, 3};
    SPair<int32_t> m_FXFadeLevel{0, 0};
    SPair<int32_t> m_GrassQuality{0, 0};

    int32_t m_WindowX = 0;
    int32_t m_WindowY = 0;
    /// -1 the primary monitor.
    int32_t m_Monitor = 0;
    /// The monitor the command line asked for (0: none).
    int32_t m_CommandLineMonitor = 0;
    float m_VisRange[2] = {1.0f, 1.0f};
    float m_Gamma = 1.0f;
    uint8_t m_DisplayDeviceType = 0;
    float m_DisplayOutput[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    ksl::string m_Curves{"curves_def.dds"};
    float m_ExtraGameFov = 0.0f;
    bool m_OculusEnabled = false;
    bool m_AntiAliasing = true;
    bool m_MotionBlur = true;
    bool m_AmbientOcclusion = true;
    bool m_DisableDWM = false;
    bool m_NvidiaEffects[3] = {false, false, false};
    /// The two window-state flags the window procedure sets.
    bool m_WindowState[2] = {false, false};

    bool m_LoadedFromFile = false;
    bool m_RendererInitialized = false;
    bool m_Applying = false;
    bool m_ApplyRequested = false;
    bool m_ForceFullApply = false;
    uint8_t m_RendererOption = 0;
};
