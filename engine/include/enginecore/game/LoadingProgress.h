#pragma once
// How far a level load has come, as one fraction for the loading screen. Three
// parts feed it: the read position in the level file, the level's own
// resource preparation and what the game library reports. A new report goes
// to the game object only when the fraction moved enough to be seen.
#include "enginecore/Export.h"

#include <cstdint>

class IGame;
namespace fs {
class ifile;
}

class ENGINE_API CLoadingProgress {
public:
    static constexpr float LEVEL_WEIGHT = 0.2f;
    static constexpr float GAME_WEIGHT = 0.3f;

    /// `file` (may be null) is asked for its read position while tracking.
    CLoadingProgress(IGame* game, fs::ifile* file, uint32_t fileLength);

    /// Recomputes the fraction and reports it when it moved by more than
    /// 0.01 / file length or is 0; returns it (capped at 1 when reported).
    float Update();
    /// The file has been read: the file part becomes 1 and stops following it.
    void FinishFile();
    /// Adds to the level's or the game's part (each kept within 0..1).
    void AddLevelPart(float amount);
    void AddGamePart(float amount);
    /// Sets the file part directly (used when no file is tracked).
    void SetFilePart(float part) { m_FilePart = part; }

    float GetLastReported() const { return m_LastReported; }

private:
    IGame* m_Game;
    fs::ifile* m_File;
    uint32_t m_FileLength;
    float m_LastReported = 0.0f;
    float m_FilePart = 0.0f;
    float m_LevelPart = 0.0f;
    float m_GamePart = 0.0f;
    bool m_Tracking = true;
};
