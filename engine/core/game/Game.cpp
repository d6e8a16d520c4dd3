// The engine's game object: pairing and the settings it keeps so far.
#include "enginecore/game/Game.h"

#include "enginecore/game/IGame.h"
#include "enginecore/rtti/RTTI.h"

namespace {
CGame* s_Game = nullptr;
CRTTI* s_RTTI = nullptr;
} // namespace

IGame::~IGame() = default;

CGame* IGame::GetGame() const { return static_cast<CGame*>(GetEngineObject()); }

CGame::CGame(IGame* gameObject) : CGSObject(gameObject), m_GameObject(gameObject) { s_Game = this; }

CGame::~CGame()
{
    if (s_Game == this)
        s_Game = nullptr;
}

const CRTTI* CGame::GetRTTI() const { return m_Class != nullptr ? m_Class : s_RTTI; }
const CRTTI* CGame::GetEngineRTTI() const { return s_RTTI; }

CGame* CGame::GetGame() { return s_Game; }

void CGame::SetGameFolder(const char* name)
{
    m_HasGameFolder = name != nullptr;
    m_GameFolder = name != nullptr ? name : "";
}

void CGame::WaitForRenderThreads()
{
    // The renderer's lock and the levels' render-thread releases join here
    // once a renderer exists; without one no render work can be in flight.
}

const CRTTI* CGame::GetStaticRTTI() { return s_RTTI; }
void CGame::SetStaticRTTI(CRTTI* rtti) { s_RTTI = rtti; }
