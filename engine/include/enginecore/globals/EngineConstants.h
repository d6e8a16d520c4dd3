#pragma once
// Engine-wide constant texts, numbers and start-up values, built by
// EngineRegisterAll and freed by EngineUnregisterAll. Each belongs to the
// area named beside it; an area not built yet reads them from here until it
// takes them over (EngineWaitingItems lists what still waits).
#include "enginecore/Export.h"

#include "ksl/string.h"

#include <cstdint>

class CVariable;

namespace EngineConstants {

// Game-script console panel colours (ARGB): normal, alternate, normal-only part.
inline constexpr uint32_t CONSOLE_PANEL_COLOR = 0xB0222222u;
inline constexpr uint32_t CONSOLE_PANEL_ALT_COLOR = 0x40222222u;
inline constexpr uint32_t CONSOLE_PANEL_NORMAL_ONLY_COLOR = 0xE0222222u;
// Text panel colour and masks.
inline constexpr uint32_t TEXT_PANEL_BLACK = 0xFF000000u;
inline constexpr uint32_t TEXT_PANEL_WHITE = 0xFFFFFFFFu;
inline constexpr uint32_t TEXT_PANEL_RGB_MASK = 0x00FFFFFFu;
// Navigation-mesh debug drawing: radius and its square.
inline constexpr float NAVMESH_DEBUG_RADIUS = 80.0f;
inline constexpr float NAVMESH_DEBUG_RADIUS2 = NAVMESH_DEBUG_RADIUS * NAVMESH_DEBUG_RADIUS;
// Tiny-objects manager distance (16 * sqrt 2).
inline constexpr float TINY_OBJECTS_DISTANCE = 22.627417f;
// Packed collision tree: sqrt 2 and the 2^-15 scale as bit patterns, lane masks.
inline constexpr uint32_t SQRT2_BITS = 0x3FB504F3u;
inline constexpr uint32_t SCALE_2_POW_MINUS_15_BITS = 0x38000000u;
inline constexpr uint32_t LANE_ABS_MASK = 0x7FFFFFFFu;
inline constexpr uint32_t LANE_SIGN_MASK = 0x80000000u;

/// A debug-primitive colour from (r, g, b, a) in 0..1: channels scaled to
/// bytes and clamped, packed as 0xAABBGGRR.
ENGINE_API uint32_t PackDebugColor(float r, float g, float b, float a);
/// h = h * 41 + c over the lower-cased text, 32-bit wrapping.
ENGINE_API uint32_t LowerCaseNameHash(const char* text);

/// The constant texts, in the areas' own words.
struct STexts {
    ksl::string m_ScopeSeparator{"::"};
    ksl::string m_ScopeSeparatorInFileName{"__"};
    ksl::string m_NoDebugInfo{"(no debug info)"};
    ksl::string m_LaunchMovies{"launch_movies"};
    ksl::string m_InstallChunks{"InstallChunks"};
    ksl::string m_TerrainNewClass{"CTerrainNew"};
    ksl::string m_TerrainConstData{"mtt_const_game.data"};
    ksl::string m_TerrainDefaultTexture{"t2m_default.dds"};
    ksl::string m_TerrainBlocksPath{"terrain/patches/"};
    ksl::string m_UnknownTag{"UNKNOWN"};
    ksl::string m_UnknownAttribute{"UNKNOWN"};
    ksl::string m_StyleColor{"red"};
    ksl::string m_StyleMaterial{"sprite.mat"};
    ksl::string m_StyleFont{"TextSmall"};
    ksl::string m_DefaultFontColor{"_default_font_color"};
    ksl::string m_PlatformSuffixes[6]{"_XBOX", "_PS3", "_PC", "_DURANGO", "_ORBIS", "_CONSOLE"};
    ksl::string m_CompiledUIExtension{".binui"};
    ksl::string m_SkinSuffix{"_Skn"};
    ksl::string m_ScreenSuffix{"_Scr"};
    ksl::string m_PlatformNames[3]{"Windows", "Linux", "Mac OS X"};
    ksl::string m_ProfileFolder{"out/profiles/"};
    ksl::string m_ProfileFile{"out/profiles/default.pro"};
    ksl::string m_CountryKey{"country"};
    ksl::string m_ProfileKeys[4]{"Property", "Id", "Type", "Val"};
    ksl::string m_NoMesh{"nomesh.msh"};
    ksl::string m_KnockDownEvent{"SEventPlayerKnockDown"};
    // Filled later by their owners: network settings and address resolution, UI.
    ksl::string m_NetworkEmpty[2];
    ksl::string m_UIEmpty[3];
};

} // namespace EngineConstants

/// Builds the texts, the statistics variables and the start-up values (the
/// asset build flag from "/nobuild" or "-nobuild", any letter case, on the
/// command line); a second call does nothing.
ENGINE_API void EngineConstantsCreate();
ENGINE_API void EngineConstantsDestroy();
/// The texts; null before EngineConstantsCreate and after EngineConstantsDestroy.
ENGINE_API const EngineConstants::STexts* EngineTexts();
/// The 18 statistics variables (17 of the time-handler manager, then the
/// simple objects' one) in their default state until their owners name them.
ENGINE_API CVariable* EngineStatVariable(int32_t index);
inline constexpr int32_t ENGINE_STAT_VARIABLE_COUNT = 18;
/// Whether the asset manager may build assets (cleared by "nobuild").
ENGINE_API bool EngineAssetBuildEnabled();

/// One load-time item still waiting for the area that owns it.
struct SEngineWaitingItem {
    const char* m_Item;
    const char* m_Owner;
};
ENGINE_API const SEngineWaitingItem* EngineWaitingItems(int32_t& count);
