#pragma once
// IScriptManager: what the engine asks of the game library's script
// manager. The library hands its one manager out through
// InitializeGameScriptDLL; the engine initialises it once, and the factory
// asks it to create, delete and forget game-library objects.
#include "enginecore/Export.h"

class CRTTI;
class CRTTIManager;
class CRTTIObject;
class IFactory;
class IGame;
class IGSObject;
class ITools;

class ENGINE_API IScriptManager {
public:
    virtual ~IScriptManager();
    /// Registers the library's classes and script functions.
    virtual void Initialize(ITools* tools, IFactory* factory, CRTTIManager* registry, bool editor,
                            bool loadSymbolsNow) = 0;
    virtual void Shutdown() = 0;
    /// The game library's game object, or null when it is destroyed.
    virtual void SetGame(IGame* game) = 0;
    /// The game-library object of a class, or null.
    virtual CRTTIObject* CreateObject(const CRTTI* cls) = 0;
    virtual void DestroyObject(IGSObject* object) = 0;
    /// The engine object is destroyed: drop the manager's bookkeeping.
    virtual void OnObjectDestroyed(IGSObject* object) = 0;
};

/// The game library's two entry points.
using TInitializeGameScriptDLL = IScriptManager* (*)();
using TShutdownGameScriptDLL = void (*)();
