#pragma once
// IGame: the game library's game object as the engine and the executable
// see it. Its engine-side partner is the CGame.
#include "enginecore/Export.h"
#include "enginecore/gamescript/GSObject.h"

class CGame;

class ENGINE_API IGame : public IGSObject {
public:
    ~IGame() override;
    /// The engine's game object paired with this one; null while unpaired.
    CGame* GetGame() const;
    /// One engine frame (the executable calls it whenever its message queue
    /// is empty); logged and skipped while unpaired or before the services.
    void OnPaint();
    /// One frame; returns the keep-running value (0 when no frame could run).
    int32_t Main();
};
