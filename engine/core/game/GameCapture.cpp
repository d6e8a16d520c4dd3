#include "enginecore/game/GameCapture.h"

#include "enginecore/game/FrameLoop.h"

#include "vfsys/Log.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr uint32_t AVI_BYTES_PER_PIXEL = 3;

uint8_t PackChannel(float value)
{
    const float scaled = std::floor(value * 255.5f);
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : uint8_t(scaled);
}
} // namespace

void CGameCapture::SetFileName(const char* fileName)
{
    m_Request.m_CustomFileName = fileName != nullptr ? fileName : "";
    if (m_Request.m_CustomFileName.size() > MAX_FILE_NAME)
        m_Request.m_CustomFileName.resize(MAX_FILE_NAME);
}

void CGameCapture::SetScreenshotParams(int32_t outputFactor, int32_t supersampling)
{
    m_Request.m_OutputFactor = outputFactor;
    m_Request.m_Supersampling = supersampling;
}

void CGameCapture::TakeScreenshot() { m_Request.m_Screenshot = true; }

void CGameCapture::TakeScreenshot(const char* fileName)
{
    m_Request.m_Screenshot = true;
    SetFileName(fileName);
}

void CGameCapture::TakeScreenshot(const char* fileName, float width, float height)
{
    SetFileName(fileName);
    m_Request.m_Screenshot = true;
    m_Request.m_Scaled = true;
    m_Request.m_ScaledWidth = width;
    m_Request.m_ScaledHeight = height;
}

uint32_t CGameCapture::FixedStepForFrames(uint32_t framesPerSecond)
{
    if (framesPerSecond == 0) {
        LOG_LINE(Log::ELevel::ERRR, "Game", "A capture rate of 0 frames per second is refused\n");
        return 0;
    }
    return 1000u / framesPerSecond;
}

uint32_t CGameCapture::StartScreenshotSequence(bool keepCounter, const char* folderPrefix, const char* baseName,
                                               uint32_t framesPerSecond, bool rotateFolders, uint32_t folderCount)
{
    if (!keepCounter) {
        m_Sequence.SetFrameCounter(0);
        m_Sequence.SetFolderPrefix(folderPrefix != nullptr ? folderPrefix : "");
        m_Sequence.SetBaseName(baseName != nullptr ? baseName : "");
        m_Sequence.SetRotation(rotateFolders, folderCount);
        m_SequenceRecording = true;
    }
    return FixedStepForFrames(framesPerSecond);
}

uint32_t CGameCapture::StopScreenshotSequence()
{
    m_SequenceRecording = false;
    return 0;
}

uint32_t CGameCapture::EnableContinuousScreenshots(const char* name, uint32_t framesPerSecond, const std::tm& now)
{
    char pattern[512];
    std::snprintf(pattern, sizeof(pattern), "out\\css\\%04d%02d%02d_%02d%02d_%ufps\\movie%%03d\\%s_%%06i.tga",
                  now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, framesPerSecond,
                  name != nullptr ? name : "");
    m_ContinuousEnabled = true;
    m_Request.m_SequencePattern = pattern;
    m_Request.m_SequenceCounter = 0;
    m_Request.m_Continuous = IsContinuousRunning();
    return FixedStepForFrames(framesPerSecond);
}

uint32_t CGameCapture::DisableContinuousScreenshots()
{
    m_ContinuousEnabled = false;
    m_Request.m_Continuous = false;
    return 0;
}

void CGameCapture::PauseContinuousScreenshots(bool paused)
{
    m_ContinuousPaused = paused;
    if (!paused) {
        ++m_Request.m_SequenceCounter;
        m_Request.m_SequenceValue = -1;
    }
    m_Request.m_Continuous = IsContinuousRunning();
}

uint32_t CGameCapture::SetAviFrameCapture(bool on, float aviFrameRate)
{
    m_Request.m_AviCapture = on;
    m_Request.m_OutputFactor = 1;
    return on ? CFrameLoop::FixedStepForRate(aviFrameRate) : 0;
}

uint8_t* CGameCapture::GetAviFrameBuffer(uint32_t width, uint32_t height)
{
    if (width == m_AviFrameWidth && height == m_AviFrameHeight && !m_AviFrameBuffer.empty())
        return m_AviFrameBuffer.data();
    if (width == 0 || height == 0 || width > MAX_FRAME_SIDE || height > MAX_FRAME_SIDE) {
        LOG_LINE(Log::ELevel::ERRR, "Game", "AVI frame of %u x %u pixels refused\n", width, height);
        return nullptr;
    }
    // 64-bit: the largest accepted frame (16384^2 x 3) does not fit 32 bits.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * AVI_BYTES_PER_PIXEL;
    std::vector<uint8_t>().swap(m_AviFrameBuffer);
    m_AviFrameBuffer.resize(size_t(bytes));
    m_AviFrameWidth = width;
    m_AviFrameHeight = height;
    return m_AviFrameBuffer.data();
}

void CGameCapture::PackColorBytes(float r, float g, float b, float a, uint8_t out[4])
{
    out[0] = PackChannel(r);
    out[1] = PackChannel(g);
    out[2] = PackChannel(b);
    out[3] = PackChannel(a);
}
