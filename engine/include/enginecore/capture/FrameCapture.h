#pragma once
// The capture path of the render half of a frame: the scene is drawn P x P
// times (P = supersampling S x output factor F) with sub-pixel camera
// offsets, each read back and accumulated into an image of (F x W) x (F x H),
// which becomes a TGA, the next image of a sequence, or the next AVI frame.
#include "enginecore/Export.h"
#include "enginecore/math/Vec3.h"

#include <cstdint>
#include <string>
#include <vector>

/// What the capture needs of the renderer and the levels' cameras.
class ENGINE_API IFrameCaptureRenderer {
public:
    virtual ~IFrameCaptureRenderer() = default;
    virtual void SetLodBias(float bias) = 0;
    /// Gives every level's camera a projection offset and updates it.
    virtual void SetCameraOffset(const vec3& offset) = 0;
    virtual void RestoreCameras() = 0;
    /// Draws the frame (flags 6: pre-render and render with the interface pass)
    /// and presents it; a failed present marks the device lost.
    virtual void DrawAndPresent(uint32_t flags) = 0;
    /// Reads the back buffer (width x height, 24 bits) into `pixels`.
    virtual bool ReadBackBuffer(uint8_t* pixels, uint32_t width, uint32_t height) = 0;
};

struct SFrameCaptureRequest {
    int32_t m_OutputFactor = 1;  ///< F
    int32_t m_Supersampling = 1; ///< S
    bool m_Screenshot = false;
    bool m_Scaled = false;
    float m_ScaledWidth = 512.0f;
    float m_ScaledHeight = 256.0f;
    bool m_Continuous = false; ///< continuous screenshots active (enabled, not paused)
    int32_t m_SequenceValue = -1;
    uint32_t m_SequenceCounter = 0;
    std::string m_SequencePattern;
    std::string m_CustomFileName;
    bool m_AviCapture = false;
    int64_t m_Time = 0; ///< the local time stamp of a plain screenshot
};

struct SFrameCaptureResult {
    uint32_t m_Passes = 0;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    std::vector<uint8_t> m_Image; ///< the composed image (when P >= 2) or a copy of the read-back
    std::string m_WrittenFile;
    bool m_SentToAvi = false;
};

/// Largest image or accumulation buffer a capture may allocate.
constexpr uint64_t FRAME_CAPTURE_MAX_BYTES = 1ull << 31;

/// Runs the capture for a W x H screen into `readBack` (W x H x 3 bytes, the
/// AVI frame buffer when recording). False when there is no read-back
/// buffer, the factors are not positive, or a buffer would exceed the limit.
ENGINE_API bool CaptureFrame(IFrameCaptureRenderer& renderer, const SFrameCaptureRequest& request, uint32_t width,
                             uint32_t height, uint8_t* readBack, SFrameCaptureResult* result);
