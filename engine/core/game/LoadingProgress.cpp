#include "enginecore/game/LoadingProgress.h"

#include "enginecore/game/IGame.h"

#include "vfsys/fs/File.h"

#include <algorithm>

CLoadingProgress::CLoadingProgress(IGame* game, fs::ifile* file, uint32_t fileLength)
    : m_Game(game), m_File(file), m_FileLength(fileLength)
{
}

float CLoadingProgress::Update()
{
    if (m_Tracking && m_File != nullptr && m_FileLength != 0)
        m_FilePart = float(m_File->tell()) / float(m_FileLength);
    float fraction =
        GAME_WEIGHT * m_GamePart + LEVEL_WEIGHT * m_LevelPart + (1.0f - LEVEL_WEIGHT - GAME_WEIGHT) * m_FilePart;
    if ((fraction - m_LastReported) * float(m_FileLength) > 0.01f || fraction == 0.0f) {
        fraction = std::min(fraction, 1.0f);
        if (m_Game != nullptr)
            m_Game->OnLoadingProgress(fraction);
        m_LastReported = fraction;
    }
    return fraction;
}

void CLoadingProgress::FinishFile()
{
    m_Tracking = false;
    m_FilePart = 1.0f;
}

void CLoadingProgress::AddLevelPart(float amount) { m_LevelPart = std::clamp(m_LevelPart + amount, 0.0f, 1.0f); }

void CLoadingProgress::AddGamePart(float amount) { m_GamePart = std::clamp(m_GamePart + amount, 0.0f, 1.0f); }
