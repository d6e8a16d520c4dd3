// A game library for the tests only: the game class "Game" paired with the
// engine's game object, and two classes paired with game-script objects,
// one with a fixed id and one left for the engine to number.
#include "gamelogic/ScriptClass.h"

#include "enginecore/game/Game.h"
#include "enginecore/game/IGame.h"
#include "enginecore/gamescript/ScriptManager.h"

#include <atomic>

extern "C" {
__attribute__((visibility("default"))) IScriptManager* InitializeGameScriptDLL();
__attribute__((visibility("default"))) void ShutdownGameScriptDLL();
__attribute__((visibility("default"))) int TestGameLiveObjects();
__attribute__((visibility("default"))) int TestGameStartupCalls(int hook);
}

namespace {
std::atomic<int> s_Live{0};

template <class Base>
class CCounted : public Base {
public:
    explicit CCounted(const CRTTI* cls) : m_Class(cls) { ++s_Live; }
    ~CCounted() override { --s_Live; }
    const CRTTI* GetRTTI() const override { return m_Class; }

private:
    const CRTTI* m_Class;
};

// Counts of the start-up hooks, in the order initialisation calls them.
std::atomic<int> s_StartupCalls[6];

class CTestGame : public CCounted<IGame> {
public:
    using CCounted<IGame>::CCounted;
    void OnPreInitialize(const char* const*, int32_t) override { ++s_StartupCalls[0]; }
    void OnCreateOVQ() override { ++s_StartupCalls[1]; }
    void OnInitializeOVQ() override { ++s_StartupCalls[2]; }
    void OnValidateSettings() override { ++s_StartupCalls[3]; }
    void OnRendererInitialized() override { ++s_StartupCalls[4]; }
    void OnInitialize() override { ++s_StartupCalls[5]; }
};

class CTestGameManager : public IScriptManager {
public:
    void Initialize(ITools*, IFactory*, CRTTIManager*, bool, bool) override
    {
        m_Game = new CScriptClassRTTI<CTestGame>("Game", nullptr, CGame::GetStaticRTTI(), this);
        m_Actor =
            new CScriptClassRTTI<CCounted<IGSObject>>("TestActor", nullptr, CGSObject::GetStaticRTTI(), this, 0x20100);
        m_Prop = new CScriptClassRTTI<CCounted<IGSObject>>("TestProp", m_Actor, nullptr, this);
    }
    void Shutdown() override
    {
        delete m_Prop;
        delete m_Actor;
        delete m_Game;
        m_Prop = m_Actor = m_Game = nullptr;
    }
    void SetGame(IGame*) override {}
    CRTTIObject* CreateObject(const CRTTI* cls) override { return cls->CreateInstance(); }
    void DestroyObject(IGSObject* object) override { delete object; }
    void OnObjectDestroyed(IGSObject*) override {}

private:
    CRTTI* m_Game = nullptr;
    CRTTI* m_Actor = nullptr;
    CRTTI* m_Prop = nullptr;
};

CTestGameManager s_Manager;
} // namespace

IScriptManager* InitializeGameScriptDLL() { return &s_Manager; }
void ShutdownGameScriptDLL() { s_Manager.Shutdown(); }
int TestGameLiveObjects() { return s_Live.load(); }
int TestGameStartupCalls(int hook) { return hook >= 0 && hook < 6 ? s_StartupCalls[hook].load() : -1; }
