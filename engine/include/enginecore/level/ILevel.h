#pragma once
// ILevel: the game library's level object. The engine pairs it with a
// CLevel, which stores itself here; the hooks let the game decide what a
// level loads and hear when its objects are gone. The defaults are the
// engine's answers for a game that does not override them.
#include "enginecore/Export.h"
#include "enginecore/gamescript/GSObject.h"

class CLevel;

class ENGINE_API ILevel : public IGSObject {
public:
    ~ILevel() override;

    /// The engine level paired with this one; null while unpaired.
    CLevel* GetLevel() const { return m_Level; }
    /// Called by the engine level while it is built and when it goes.
    void SetLevel(CLevel* level) { m_Level = level; }

    /// Whether the level loads the shared animation pack; true.
    virtual bool CanLoadCommonAnimsPack();
    /// Whether the level loads the shared mesh pack; true.
    virtual bool CanLoadMeshesPack();
    /// The level destroyed all its objects (game / editor); empty.
    virtual void OnDestroyedAllObjects();
    virtual void OnDestroyedAllObjectsEditor();
    /// Map compilation brackets; empty.
    virtual void PreCompileMap();
    virtual void PostCompileMap();

protected:
    CLevel* m_Level = nullptr;
};
