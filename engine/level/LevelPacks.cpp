// The packs a level loads at construction and gives back when it goes, and
// the process-wide list of cross-level packs that levels share.
#include "LevelLogScope.h"

#include "enginecore/game/Game.h"
#include "enginecore/level/ILevel.h"
#include "enginecore/level/Level.h"
#include "enginecore/level/LevelPackRuntime.h"
#include "enginecore/rtti/RTTI.h"

#include "vfsys/Log.h"

#include <cstdio>

namespace {

struct SGlobalPacks {
    ksl::vector<ksl::string> m_Names;
    ksl::vector<CResourceDataPack*> m_Packs;
};

SGlobalPacks& GlobalPacks()
{
    static SGlobalPacks packs;
    return packs;
}

/// The name a content pack is known by: "DLC<id>".
void ContentPackName(char* out, size_t size, uint32_t id) { std::snprintf(out, size, "DLC%u", id); }

constexpr uint32_t POSTFIXED_NAME_SIZE = 255;
constexpr uint32_t CONTENT_PACK_NAME_SIZE = 64;

/// Formats a pack name; an over-long name is refused (a cut name can open
/// another pack).
bool FormatPackName(char* out, size_t size, const char* format, const char* value)
{
    const int n = std::snprintf(out, size, format, value);
    if (n < 0 || size_t(n) >= size) {
        LOG_LINE(Log::ELevel::ERRR, "Level", "Pack name \"%s\" with \"%s\" is longer than %u characters, skipped\n",
                 format, value, unsigned(size - 1));
        return false;
    }
    return true;
}

} // namespace

void CLevel::SetGlobalPackNames(const ksl::vector<ksl::string>& names) { GlobalPacks().m_Names = names; }
const ksl::vector<ksl::string>& CLevel::GetGlobalPackNames() { return GlobalPacks().m_Names; }
const ksl::vector<CResourceDataPack*>& CLevel::GetGlobalPacks() { return GlobalPacks().m_Packs; }

void CLevel::ReleaseGlobalPacks(ILevelPackRuntime* runtime)
{
    SGlobalPacks& globals = GlobalPacks();
    for (CResourceDataPack* pack : globals.m_Packs)
        if (runtime != nullptr && (runtime->GetFlags(pack) & FLevelPack::STAYS_LOADED) != 0)
            runtime->Unload(pack);
    globals.m_Packs.clear();
}

void CLevel::ReleaseStaleGlobalPacks(ILevelPackRuntime* runtime)
{
    SGlobalPacks& globals = GlobalPacks();
    uint32_t kept = 0;
    for (uint32_t i = 0; i < globals.m_Packs.size(); ++i) {
        CResourceDataPack* pack = globals.m_Packs[i];
        bool named = false;
        const ksl::string fileName = runtime != nullptr ? runtime->GetFileName(pack) : ksl::string();
        for (const ksl::string& name : globals.m_Names)
            named = named || fileName == name;
        if (named || runtime == nullptr || (runtime->GetFlags(pack) & FLevelPack::STAYS_LOADED) == 0) {
            globals.m_Packs[kept++] = pack;
            continue;
        }
        runtime->Unload(pack);
    }
    while (globals.m_Packs.size() > kept)
        globals.m_Packs.pop_back();
}

void CLevel::AddGlobalPack(CResourceDataPack* pack) { GlobalPacks().m_Packs.push_back(pack); }

void CLevel::AddPack(CResourceDataPack* pack)
{
    if (pack == nullptr)
        return;
    if (LOG_ENABLED(Log::ELevel::DEBG, "Level")) {
        const CRTTI* cls = GetRTTI();
        const ksl::string packName = m_PackRuntime != nullptr ? m_PackRuntime->GetFileName(pack) : ksl::string();
        LOG_LINE(Log::ELevel::DEBG, "Level", "[%s] Level %s(%s), pack added %s\n", "CLevel::AddPack",
                 GetName() != nullptr ? GetName() : "", cls != nullptr ? cls->GetClassNameA() : "", packName.c_str());
    }
    if (m_Packs.find(pack) != ksl::vector<CResourceDataPack*>::npos)
        return;
    m_Packs.push_back(pack);
}

void CLevel::LoadLevelPack(const char* name, uint32_t flags)
{
    if (CResourceDataPack* pack = m_PackRuntime->Load(name, flags))
        AddPack(pack);
}

void CLevel::LoadPacks()
{
    if (m_PackRuntime == nullptr)
        return;
    CGame* game = CGame::GetGame();
    if (game != nullptr && game->m_DropCrossLevelPacks) {
        ReleaseGlobalPacks(m_PackRuntime);
        game->m_DropCrossLevelPacks = false;
    }
    ReleaseStaleGlobalPacks(m_PackRuntime);
    // A copy: the names may be replaced while packs load.
    const ksl::vector<ksl::string> names = GlobalPacks().m_Names;
    for (const ksl::string& name : names)
        if (CResourceDataPack* pack = m_PackRuntime->Load(name.c_str(), FLevelPack::CROSS_LEVEL))
            AddGlobalPack(pack);

    if (m_LevelObject == nullptr || m_LevelObject->CanLoadCommonAnimsPack())
        LoadLevelPack("common_anims_sp", FLevelPack::LEVEL_INDIRECT);
    char name[POSTFIXED_NAME_SIZE];
    if (FormatPackName(name, sizeof(name), "%s_cod", m_LevelName.c_str()))
        LoadLevelPack(name, FLevelPack::LEVEL_INDIRECT);
    LoadLevelPack(m_LevelName.c_str(), FLevelPack::LEVEL_DIRECT);
    if (m_LevelObject == nullptr || m_LevelObject->CanLoadMeshesPack())
        LoadLevelPack("meshes", FLevelPack::LEVEL_DIRECT);
    for (uint32_t id = 0; id < CONTENT_PACK_COUNT; ++id) {
        char contentName[CONTENT_PACK_NAME_SIZE];
        ContentPackName(contentName, sizeof(contentName), id);
        char packName[CONTENT_PACK_NAME_SIZE];
        if (FormatPackName(packName, sizeof(packName), "weapons_common_%s", contentName))
            LoadLevelPack(packName, FLevelPack::LEVEL_DIRECT);
    }
}

void CLevel::ReleasePacks()
{
    CLevelLogScope scope("CLevel::ReleasePacks");
    if (m_PackRuntime == nullptr)
        return;
    m_PackRuntime->CancelPendingTextureStreams();
    if (!m_Packs.empty()) {
        for (uint32_t i = m_Packs.size(); i-- > 0;)
            m_PackRuntime->EvictOnDemand(m_Packs[i]);
        for (uint32_t i = m_Packs.size(); i-- > 0;)
            if ((m_PackRuntime->GetFlags(m_Packs[i]) & FLevelPack::STAYS_LOADED) == 0)
                m_PackRuntime->Unload(m_Packs[i]);
        m_Packs.clear();
    }
    m_PackRuntime->OnLevelExit();
}
