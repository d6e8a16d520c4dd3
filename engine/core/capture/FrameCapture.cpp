// Supersampled capture: P x P offset renders summed into 16-bit channels
// and divided by S x S, so S averages and F interleaves.
#include "enginecore/capture/FrameCapture.h"

#include "enginecore/capture/AviRecorder.h"
#include "enginecore/capture/Screenshots.h"
#include "vfsys/Log.h"

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>

bool CaptureFrame(IFrameCaptureRenderer& renderer, const SFrameCaptureRequest& request, uint32_t width, uint32_t height,
                  uint8_t* readBack, SFrameCaptureResult* result)
{
    const int32_t S = request.m_Supersampling, F = request.m_OutputFactor;
    if (!readBack || S < 1 || F < 1 || width == 0 || height == 0)
        return false;
    const uint64_t P = uint64_t(S) * uint64_t(F);
    const uint64_t outW = uint64_t(width) * F, outH = uint64_t(height) * F;
    // Sizes in 64 bits; a capture beyond the limit is refused, never wrapped.
    // The sums are 16-bit, so at most 256 samples may fall on one pixel.
    if (P > 256 || outW * outH * 3 * sizeof(uint16_t) > FRAME_CAPTURE_MAX_BYTES || uint64_t(S) * S > 256) {
        LOG_LINE(Log::ELevel::ERRR, "Game", "Capture of %ux%u with S=%d F=%d refused: too large\n", width, height, S,
                 F);
        return false;
    }

    renderer.SetLodBias(-std::log2(static_cast<float>(P)));
    // Out of memory ends the capture without an image (no exceptions here).
    const size_t count = static_cast<size_t>(outW * outH * 3);
    std::unique_ptr<uint16_t, void (*)(void*)> sums(nullptr, &std::free);
    if (P >= 2) {
        sums.reset(static_cast<uint16_t*>(std::calloc(count, sizeof(uint16_t))));
        if (!sums) {
            renderer.SetLodBias(0.0f);
            return false;
        }
    }
    const float c = (static_cast<float>(P) - 1.0f) * 0.5f;
    const float fp = static_cast<float>(P);
    uint32_t passes = 0;
    for (uint64_t r = 0; r < P; ++r) {
        bool done = false;
        for (uint64_t k = 0; k < P; ++k) {
            renderer.SetCameraOffset(vec3((static_cast<float>(k) - c) * -2.0f / (fp * static_cast<float>(width)),
                                          (static_cast<float>(r) - c) * 2.0f / (fp * static_cast<float>(height)),
                                          0.0f));
            renderer.DrawAndPresent(6);
            renderer.ReadBackBuffer(readBack, width, height);
            ++passes;
            if (P < 2) {
                done = true;
                break;
            }
            const uint64_t oy = r / S, ox = k / S;
            for (uint32_t i = 0; i < height; ++i) {
                const uint8_t* src = readBack + size_t(i) * width * 3;
                uint16_t* dstRow = sums.get() + static_cast<size_t>(((i * F + oy) * outW) * 3);
                for (uint32_t j = 0; j < width; ++j) {
                    uint16_t* d = dstRow + static_cast<size_t>((uint64_t(j) * F + ox) * 3);
                    d[0] = static_cast<uint16_t>(d[0] + src[j * 3 + 0]);
                    d[1] = static_cast<uint16_t>(d[1] + src[j * 3 + 1]);
                    d[2] = static_cast<uint16_t>(d[2] + src[j * 3 + 2]);
                }
            }
            renderer.RestoreCameras();
        }
        if (done)
            break;
    }
    renderer.SetCameraOffset(vec3());
    renderer.SetLodBias(0.0f);

    std::unique_ptr<uint8_t, void (*)(void*)> image(nullptr, &std::free);
    const uint8_t* pixels = readBack;
    if (P >= 2) {
        image.reset(static_cast<uint8_t*>(std::malloc(count)));
        if (!image)
            return false;
        const uint32_t div = static_cast<uint32_t>(S) * static_cast<uint32_t>(S);
        const uint16_t* sum = sums.get();
        for (size_t i = 0; i < count; ++i)
            image.get()[i] = static_cast<uint8_t>(sum[i] / div);
        sums.reset();
        pixels = image.get();
    }
    const uint32_t w = static_cast<uint32_t>(outW), h = static_cast<uint32_t>(outH);

    SFrameCaptureResult local;
    SFrameCaptureResult& out = result ? *result : local;
    out.m_Passes = passes;
    out.m_Width = w;
    out.m_Height = h;
    out.m_WrittenFile.clear();
    out.m_SentToAvi = false;
    if (request.m_Screenshot) {
        out.m_WrittenFile = ScreenshotFileName(request.m_Time, request.m_CustomFileName.c_str());
        WriteScreenshotTga(out.m_WrittenFile, pixels, w, h, request.m_Scaled, request.m_ScaledWidth,
                           request.m_ScaledHeight);
    }
    else if (request.m_Continuous) {
        out.m_WrittenFile =
            FormatSequenceName(request.m_SequencePattern.c_str(), request.m_SequenceValue, request.m_SequenceCounter);
        if (!out.m_WrittenFile.empty())
            WriteScreenshotTga(out.m_WrittenFile, pixels, w, h, false, 0.0f, 0.0f);
    }
    else if (request.m_AviCapture && GetAviFrameBuffer()) {
        // A frame that does not match the recorder is dropped there.
        AddAviFrame(pixels, w, h, 24);
        out.m_SentToAvi = true;
    }
    if (result)
        out.m_Image.assign(pixels, pixels + size_t(w) * h * 3);
    return true;
}
