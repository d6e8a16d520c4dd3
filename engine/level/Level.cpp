// The level object as a whole: construction in its steps, teardown, debug
// names and the class description with its reflected fields.
#include "enginecore/level/Level.h"

#include "LevelLogScope.h"

#include "enginecore/factory/Factory.h"
#include "enginecore/game/FrameLoop.h"
#include "enginecore/game/Game.h"
#include "enginecore/gamescript/GSSerializer.h"
#include "enginecore/level/ILevel.h"
#include "enginecore/level/LevelPackRuntime.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIFieldStorage.h"
#include "enginecore/rtti/RTTIFieldString.h"

#include "vfsys/Log.h"

#include <cstdio>
#include <cstring>

namespace {

CRTTI* s_RTTI = nullptr;

constexpr const char* GRASS_SCRIPT_DEFAULT = "DynamicGrassParams.scr";

/// Offset of a member from the object's reflection base.
template <class M>
uint32_t FieldOffset(M CLevel::*member)
{
    // The offset is taken on a never-constructed storage block: only the
    // address arithmetic of the member pointer is used.
    alignas(CLevel) static unsigned char probe[sizeof(CLevel)];
    const CLevel* object = reinterpret_cast<const CLevel*>(probe);
    const char* base = reinterpret_cast<const char*>(static_cast<const CRTTIObject*>(object));
    return static_cast<uint32_t>(reinterpret_cast<const char*>(&(object->*member)) - base);
}

template <class F>
void AddLevelField(CRTTI& cls, F* field, const char* name, const char* descriptor)
{
    if (!field->Initialize(name, descriptor, 0)) {
        LOG_LINE(Log::ELevel::FATL, "EXIT", "RTTI FATAL ERROR %s.%s: %s\n", cls.GetClassNameA(), name,
                 "field registration failed");
        delete field;
        return;
    }
    cls.AddField(field);
}

void RegisterLevelFields(CRTTI& cls)
{
    AddLevelField(cls, new CRTTIFieldFloatNative(FieldOffset(&CLevel::m_fNetPhysicsFixedStep)),
                  "m_fNetPhysicsFixedStep",
                  "F:EDIT;E:EDIT|SHOW_DESCRIPTION;C:SIMULATION;D:Time handlers fixed timestep;");
    AddLevelField(cls, new CRTTIFieldStringNative(FieldOffset(&CLevel::m_tempGrassScriptPath)), "m_tempGrassScriptPath",
                  "F:EDIT|DONT_SERIALIZE;E:BROWSE_FILE|SHOW_DESCRIPTION;A:.scr;D:Grass params script;");
    AddLevelField(cls, new CRTTIFieldStringNative(FieldOffset(&CLevel::m_tempTinyObjectsScriptPath)),
                  "m_tempTinyObjectsScriptPath",
                  "F:EDIT;E:BROWSE_FILE|SHOW_DESCRIPTION|RTTI_EDIT_FNAME_EXT_ONLY;A:.scr;D:Script containing tiny "
                  "objects configuration;");
}

bool InEditor()
{
    const CGame* game = CGame::GetGame();
    return game != nullptr && game->m_EditorMode != 0;
}

} // namespace

// ---- class description ---------------------------------------------------------------------

const CRTTI* CLevel::GetRTTI() const { return m_Class != nullptr ? m_Class : s_RTTI; }
const CRTTI* CLevel::GetEngineRTTI() const { return s_RTTI; }
const CRTTI* CLevel::GetStaticRTTI() { return s_RTTI; }
void CLevel::SetStaticRTTI(CRTTI* rtti) { s_RTTI = rtti; }

CRTTI* CLevel::CreateRTTI(const CRTTI* base)
{
    return new CRTTI("CLevel", CLASS_ID, &RegisterLevelFields, base, nullptr, nullptr, false, false,
                     static_cast<int32_t>(sizeof(CLevel)), EMem::RTTI);
}

// ---- construction --------------------------------------------------------------------------

CLevel::CLevel(ILevel* levelObject) : CLevel(levelObject, nullptr) {}

CLevel::CLevel(ILevel* levelObject, ILevelPackRuntime* packs) : CGSObject(levelObject)
{
    Construct(levelObject, packs);
}

void CLevel::Construct(ILevel* levelObject, ILevelPackRuntime* packs)
{
    CLevelLogScope scope("CLevel::CLevel");
    CreateObjectServices();
    m_PackRuntime = packs != nullptr ? packs : GetDefaultLevelPackRuntime();
    m_GameObjects.reserve(GAME_OBJECTS_RESERVE);

    // Identity: the game-side object learns its engine level.
    m_LevelObject = levelObject;
    if (levelObject != nullptr)
        levelObject->SetLevel(this);

    CGame* game = CGame::GetGame();
    const bool editor = InEditor();
    m_Timer.SetStopped(!editor && (game == nullptr || game->m_TimersDefaultFrozen));

    // Frame-data switches: the first two on, the third only in the editor,
    // the fourth off only in the editor, six on, then on, on, off, on.
    SLevelFrameData& frame = m_FrameData.Edit();
    static constexpr uint8_t SWITCHES[SLevelFrameData::SWITCH_COUNT] = {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
    std::memcpy(frame.m_Switches, SWITCHES, sizeof(SWITCHES));
    frame.m_Switches[2] = editor ? 1 : 0;
    frame.m_Switches[3] = editor ? 0 : 1;

    BindEngineVariables();

    const char* loadingPath = game != nullptr ? game->m_LevelPath : "";
    const bool hasPath = loadingPath[0] != '\0';
    if (hasPath) {
        SetLevelFolder(loadingPath);
        SetLevelPath(loadingPath);
    }

    m_fNetPhysicsFixedStep = 0.02f;
    frame.m_LastUpdateFrame = 0xFFFFFFFFu;
    m_RenderData.Edit().m_LastRenderFrame = 0xFFFFFFFFu;
    m_tempGrassScriptPath = GRASS_SCRIPT_DEFAULT;
    m_tempTinyObjectsScriptPath = "";

    frame.m_Wind.Reset();

    if (hasPath) {
        LoadLevelVariableScript();
        if (game != nullptr && !game->m_SkipLevelPacks)
            LoadPacks();
    }
    CopyRenderSettingsToVariables();
    m_RangeScale = 1.0f;
    m_RangeClamp = 1e20f;
}

// ---- destruction ---------------------------------------------------------------------------

void CLevel::DestroyEngineSide() { DestroyObject(); }

void CLevel::DestroyObject()
{
    if (m_Destroyed)
        return;
    m_Destroyed = true;
    CLevelLogScope scope("CLevel::DestroyObject");
    CGame* game = CGame::GetGame();
    CFrameLoop* loop = game != nullptr ? game->GetFrameLoop() : nullptr;
    if (loop != nullptr && m_LevelObject != nullptr)
        loop->GetLevels().Remove(m_LevelObject);

    const uint32_t savedContext = CThreadContextManager::GetContextIndex();
    CThreadContextManager::SetContextIndex(CThreadContextManager::CONTEXT_NEUTRAL);

    // Loaded groups go with the level.
    while (!m_Serializers.empty())
        GSSerializerReleaseObjects(m_Serializers.back());

    if (CFactoryBind* factory = GetFactory())
        factory->DestroyAllObjectsOnLevel(this);
    if (m_LevelObject != nullptr) {
        if (InEditor())
            m_LevelObject->OnDestroyedAllObjectsEditor();
        else
            m_LevelObject->OnDestroyedAllObjects();
    }

    UnloadLevelVariableScript();
    if (loop != nullptr && m_LevelObject != nullptr)
        loop->GetLevels().Remove(m_LevelObject);

    if (LOG_ENABLED(Log::ELevel::DEBG, "CLOG")) {
        const CRTTI* cls = GetRTTI();
        LOG_LINE(Log::ELevel::DEBG, "CLOG", "Level %s (%s) deleted\n", GetName() != nullptr ? GetName() : "",
                 cls != nullptr ? cls->GetClassNameA() : "");
    }
    ReleasePacks();
    CThreadContextManager::SetContextIndex(savedContext);
}

CLevel::~CLevel()
{
    CLevelLogScope scope("CLevel::~CLevel");
    if (!m_Destroyed) {
        // Deleted without the factory's teardown: release what would leak.
        while (!m_Serializers.empty())
            GSSerializerReleaseObjects(m_Serializers.back());
        ReleasePacks();
    }
    ReleaseEngineVariables();
    ReleaseObjectServices();
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_IdMap.clear();
    }
    CGame* game = CGame::GetGame();
    if (game != nullptr) {
        CLevel* self = this;
        game->m_LoadingLevel.compare_exchange_strong(self, nullptr);
    }
    if (m_LevelObject != nullptr && m_LevelObject->GetLevel() == this)
        m_LevelObject->SetLevel(nullptr);
}

ksl::string CLevel::GetDebugName(bool classFirst) const
{
    const CRTTI* cls = GetRTTI();
    const char* className = cls != nullptr ? cls->GetClassNameA() : "";
    char text[1024];
    if (classFirst)
        std::snprintf(text, sizeof(text), "LEVEL: [%s](%d)", className, GetID());
    else
        std::snprintf(text, sizeof(text), "LEVEL: (%d)[%s]", GetID(), className);
    return ksl::string(text);
}

void CLevel::PreCompileMap()
{
    if (m_LevelObject != nullptr)
        m_LevelObject->PreCompileMap();
}

void CLevel::PostCompileMap()
{
    if (m_LevelObject != nullptr)
        m_LevelObject->PostCompileMap();
}

// ---- game-side level -----------------------------------------------------------------------

ILevel::~ILevel()
{
    // The factory may free the game side first: the level must not reach it.
    if (m_Level != nullptr && m_Level->GetLevelObject() == this)
        m_Level->ForgetLevelObject();
}
bool ILevel::CanLoadCommonAnimsPack() { return true; }
bool ILevel::CanLoadMeshesPack() { return true; }
void ILevel::OnDestroyedAllObjects() {}
void ILevel::OnDestroyedAllObjectsEditor() {}
void ILevel::PreCompileMap() {}
void ILevel::PostCompileMap() {}
