#pragma once
// The game object's capture requests: screenshots (plain, named, scaled), the
// numbered screenshot sequence, continuous screenshots, the AVI frame capture
// switch and the frame buffer handed to the AVI writer. Requests are written
// into the simulation side's capture record; the render side takes them from
// its copy. Operations that pace the simulation return the fixed step they
// ask for, in ms (0: one variable step per frame).
#include "enginecore/Export.h"
#include "enginecore/capture/FrameCapture.h"
#include "enginecore/capture/Screenshots.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class ENGINE_API CGameCapture {
public:
    /// The largest frame the renderer makes, in pixels per side.
    static constexpr uint32_t MAX_FRAME_SIDE = 16384;
    /// Longest custom file name kept, in characters.
    static constexpr size_t MAX_FILE_NAME = 254;

    SFrameCaptureRequest& GetRequest() { return m_Request; }
    const CScreenshotSequence& GetSequence() const { return m_Sequence; }

    void SetScreenshotParams(int32_t outputFactor, int32_t supersampling);
    void TakeScreenshot();
    void TakeScreenshot(const char* fileName);
    void TakeScreenshot(const char* fileName, float width, float height);

    /// Starts the numbered sequence; with `keepCounter` the frame numbers and
    /// names go on from the last sequence.
    uint32_t StartScreenshotSequence(bool keepCounter, const char* folderPrefix, const char* baseName,
                                     uint32_t framesPerSecond, bool rotateFolders, uint32_t folderCount);
    uint32_t StopScreenshotSequence();
    bool IsSequenceRecording() const { return m_SequenceRecording; }

    /// Continuous screenshots into a folder named after `now` and the rate.
    uint32_t EnableContinuousScreenshots(const char* name, uint32_t framesPerSecond, const std::tm& now);
    uint32_t DisableContinuousScreenshots();
    /// Resuming starts the next movie: the counter advances and the sequence
    /// value is cleared.
    void PauseContinuousScreenshots(bool paused);
    bool IsContinuousRunning() const { return m_ContinuousEnabled && !m_ContinuousPaused; }

    /// AVI frames are captured one per step at `aviFrameRate`.
    uint32_t SetAviFrameCapture(bool on, float aviFrameRate);

    /// A buffer of width x height pixels of 3 bytes, kept while the size
    /// stays; null (logged) for an empty size or one beyond the renderer.
    uint8_t* GetAviFrameBuffer(uint32_t width, uint32_t height);

    /// Each channel (0..1) becomes floor(value x 255.5), limited to a byte.
    static void PackColorBytes(float r, float g, float b, float a, uint8_t out[4]);
    /// 1000 / rate; 0 (logged) for a rate of 0.
    static uint32_t FixedStepForFrames(uint32_t framesPerSecond);

private:
    void SetFileName(const char* fileName);

    SFrameCaptureRequest m_Request;
    CScreenshotSequence m_Sequence;
    bool m_SequenceRecording = false;
    bool m_ContinuousEnabled = false;
    bool m_ContinuousPaused = false;
    std::vector<uint8_t> m_AviFrameBuffer;
    uint32_t m_AviFrameWidth = 0;
    uint32_t m_AviFrameHeight = 0;
};
