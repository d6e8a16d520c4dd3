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
};
