// Load-time texts, numbers, statistics variables and start-up values.
#include "enginecore/globals/EngineConstants.h"

#include "enginecore/console/Variable.h"

#include "vfsys/CommandLine.h"

#include <cmath>
#include <iterator>

namespace {

struct SConstants {
    EngineConstants::STexts m_Texts;
    CVariable m_StatVariables[ENGINE_STAT_VARIABLE_COUNT];
};

SConstants* g_Constants = nullptr;
bool g_AssetBuild = true;

// What the load-time sequence should also build but whose owning area does
// not exist yet; each area builds its items in its own registration function
// and removes them here.
const SEngineWaitingItem kWaiting[] = {
    {"UI object-id pool with the empty id as the default id", "UI script base"},
    {"UIBoundingBox::EMPTY (both corners at 0,0,0)", "UI elements"},
    {"dtNavMesh::RADIUS_OF_DEBUG_NAVMESH_RENDERING / RADIUS2_ (values in EngineConstants)", "navigation mesh"},
    {"collision-tree lane vectors and masks (values in EngineConstants)", "packed collision tree"},
    {"tiny-object sign vector pairs", "scene tiny objects"},
    {"OffsetHelper bone-name hash (LowerCaseNameHash)", "animation bind"},
    {"type names of the 13 property-provider value types", "physics property provider"},
    {"62 telemetry event definitions and the loading thread's record", "telemetry"},
    {"socket error and network message name tables", "network module"},
    {"sound monitor panel, audio settings and second audio object, bank index table", "audio"},
    {"game object's tools object", "game object"},
    {"two animation-side single objects", "animation"},
    {"window handle, device context and lock holder", "game"},
    {"game-script console", "game-script console"},
    {"UI script base 25-entry table", "UI script base"},
    {"renderer cameras (3 single, 16 with (1,1,1,1), one CCamera) and the dynamic cube map", "level and renderer"},
    {"preloaded physics scripts, user-geom class table, physics flag", "physics"},
    {"asset manager (its build flag is EngineAssetBuildEnabled)", "asset manager"},
    {"telemetry console variables", "telemetry"},
    {"UI font table and markup-text tag and attribute tables", "UI fonts and markup text"},
    {"per-thread-context placeholders of level, render and light frame data", "level and renderer"},
    {"expression code 256-entry table", "expression parser"},
    {"level tables, light defaults, UI rectangle table, markup colour table and lists, UI image flag, "
     "physics and renderer single objects, renderer 21-entry table",
     "level, lights, UI, physics, renderer"},
};

} // namespace

namespace EngineConstants {

uint32_t PackDebugColor(float r, float g, float b, float a)
{
    auto channel = [](float v) -> uint32_t {
        float scaled = v * 255.0f;
        if (!(scaled > 0.0f))
            return 0;
        if (scaled >= 255.0f)
            return 255;
        return static_cast<uint32_t>(scaled);
    };
    return channel(r) | (channel(g) << 8) | (channel(b) << 16) | (channel(a) << 24);
}

uint32_t LowerCaseNameHash(const char* text)
{
    uint32_t hash = 0;
    if (text == nullptr)
        return hash;
    for (; *text != '\0'; ++text) {
        char c = *text;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        hash = hash * 41u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    }
    return hash;
}

} // namespace EngineConstants

void EngineConstantsCreate()
{
    if (g_Constants != nullptr)
        return;
    g_Constants = new SConstants();
    const char* commandLine = CommandLine::Get();
    g_AssetBuild = !CommandLine::HasSwitch(commandLine, "nobuild");
}

void EngineConstantsDestroy()
{
    delete g_Constants;
    g_Constants = nullptr;
    g_AssetBuild = true;
}

const EngineConstants::STexts* EngineTexts() { return g_Constants != nullptr ? &g_Constants->m_Texts : nullptr; }

CVariable* EngineStatVariable(int32_t index)
{
    if (g_Constants == nullptr || index < 0 || index >= ENGINE_STAT_VARIABLE_COUNT)
        return nullptr;
    return &g_Constants->m_StatVariables[index];
}

bool EngineAssetBuildEnabled() { return g_AssetBuild; }

const SEngineWaitingItem* EngineWaitingItems(int32_t& count)
{
    count = static_cast<int32_t>(std::size(kWaiting));
    return kWaiting;
}
