// The game object's capture and display services as the facade reaches them.
#include "enginecore/game/FrameLoop.h"
#include "enginecore/game/Game.h"
#include "enginecore/game/IGame.h"
#include "enginecore/settings/VideoSettings.h"

#include <algorithm>
#include <ctime>

void CGame::SetFixedStepMs(uint32_t ms)
{
    if (m_FrameLoop != nullptr)
        m_FrameLoop->SetFixedStepMs(ms);
}

void CGame::SetVisibilityFactors(float first, float second)
{
    if (m_VideoSettings == nullptr)
        return;
    m_VideoSettings->m_VisRange[0] = first;
    m_VideoSettings->m_VisRange[1] = second;
}

bool CGame::IsValidLodRange(int32_t first, int32_t end) { return first <= end && first >= 0 && end <= 4; }

void IGame::SetScreenshotParams(int32_t outputFactor, int32_t supersampling)
{
    if (CGame* game = GetGame())
        game->m_Capture.SetScreenshotParams(outputFactor, supersampling);
}

void IGame::TakeScreenshot()
{
    if (CGame* game = GetGame())
        game->m_Capture.TakeScreenshot();
}

void IGame::TakeScreenshot(const char* fileName)
{
    if (CGame* game = GetGame())
        game->m_Capture.TakeScreenshot(fileName);
}

void IGame::TakeScreenshot(const char* fileName, float width, float height)
{
    if (CGame* game = GetGame())
        game->m_Capture.TakeScreenshot(fileName, width, height);
}

void IGame::EnableContinuousScreenshotRecording(const char* name, uint32_t framesPerSecond)
{
    CGame* game = GetGame();
    if (game == nullptr)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    game->SetFixedStepMs(game->m_Capture.EnableContinuousScreenshots(name, framesPerSecond, local));
}

void IGame::DisableContinuousScreenshotRecording()
{
    if (CGame* game = GetGame())
        game->SetFixedStepMs(game->m_Capture.DisableContinuousScreenshots());
}

void IGame::PauseContinuousScreenshotRecording(bool paused)
{
    if (CGame* game = GetGame())
        game->m_Capture.PauseContinuousScreenshots(paused);
}

void IGame::SetVisibilityFactors(float first, float second)
{
    if (CGame* game = GetGame())
        game->SetVisibilityFactors(first, second);
}

void IGame::GetVisibilityFactors(float* first, float* second) const
{
    CGame* game = GetGame();
    const bool known = game != nullptr;
    if (first != nullptr)
        *first = known ? game->GetVideoSettings().m_VisRange[0] : 0.0f;
    if (second != nullptr)
        *second = known ? game->GetVideoSettings().m_VisRange[1] : 0.0f;
}
