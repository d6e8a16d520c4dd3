// The game library's script manager: registers the game classes with the
// engine's registry and makes and deletes their objects.
#include "gamelogic/GameScriptEntry.h"
#include "gamelogic/ScriptClass.h"

#include "enginecore/game/Game.h"
#include "enginecore/game/IGame.h"
#include "enginecore/gamescript/ScriptManager.h"

namespace {
/// The game library's game object.
class Game : public IGame {
public:
    explicit Game(const CRTTI* cls) : m_Class(cls) {}
    const CRTTI* GetRTTI() const override { return m_Class; }

private:
    const CRTTI* m_Class;
};

class CEngineScriptManager : public IScriptManager {
public:
    void Initialize(ITools* tools, IFactory* factory, CRTTIManager* registry, bool editor, bool loadSymbolsNow) override
    {
        (void)editor;
        (void)loadSymbolsNow;
        m_Tools = tools;
        m_Factory = factory;
        m_Registry = registry;
        if (m_GameClass == nullptr)
            m_GameClass = new CScriptClassRTTI<Game>("Game", nullptr, CGame::GetStaticRTTI(), this);
    }
    void Shutdown() override
    {
        delete m_GameClass;
        m_GameClass = nullptr;
        m_Tools = nullptr;
        m_Factory = nullptr;
        m_Registry = nullptr;
        m_Game = nullptr;
    }
    void SetGame(IGame* game) override { m_Game = game; }
    CRTTIObject* CreateObject(const CRTTI* cls) override { return cls != nullptr ? cls->CreateInstance() : nullptr; }
    void DestroyObject(IGSObject* object) override { delete object; }
    void OnObjectDestroyed(IGSObject* object) override { (void)object; }

private:
    ITools* m_Tools = nullptr;
    IFactory* m_Factory = nullptr;
    CRTTIManager* m_Registry = nullptr;
    IGame* m_Game = nullptr;
    CRTTI* m_GameClass = nullptr;
};

CEngineScriptManager& Manager()
{
    static CEngineScriptManager s_Manager;
    return s_Manager;
}
} // namespace

IScriptManager* InitializeGameScriptDLL() { return &Manager(); }

void ShutdownGameScriptDLL() { Manager().Shutdown(); }
