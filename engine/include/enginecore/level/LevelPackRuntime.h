#pragma once
// The pack operations a level needs, behind one small interface: the game's
// resource loading runtime and renderer answer them in the game, a recording
// stand-in in tests. A level without its own uses the process's default.
#include "enginecore/Export.h"

#include "ksl/string.h"

#include <cstdint>

class CResourceDataPack;

class ENGINE_API ILevelPackRuntime {
public:
    virtual ~ILevelPackRuntime();
    /// Loads "<name>_pc.rpack": cross-level (flags 0x302), or a level pack
    /// read indirectly (0x102) or directly (0x100). Null when it failed (the
    /// loader logs why) or is loaded already.
    virtual CResourceDataPack* Load(const char* name, uint32_t flags) = 0;
    /// Drops the pack's on-demand resources.
    virtual void EvictOnDemand(CResourceDataPack* pack) = 0;
    /// Unloads the pack, telling the game.
    virtual void Unload(CResourceDataPack* pack) = 0;
    /// The pack's open flags (bit 9: stays loaded when a level lets it go).
    virtual uint32_t GetFlags(const CResourceDataPack* pack) const = 0;
    /// The pack's file name without folder and extension.
    virtual ksl::string GetFileName(const CResourceDataPack* pack) const = 0;
    /// The renderer's level-exit work: cancel pending texture streams, then
    /// drop per-level textures, materials and meshes.
    virtual void CancelPendingTextureStreams() = 0;
    virtual void OnLevelExit() = 0;
};

/// Flag words a level loads its packs with.
namespace FLevelPack {
enum FLAGS : uint32_t {
    CROSS_LEVEL = 0x302,
    LEVEL_INDIRECT = 0x102,
    LEVEL_DIRECT = 0x100,
    /// A pack with this bit stays loaded when a level releases it.
    STAYS_LOADED = 0x200,
};
} // namespace FLevelPack

/// The runtime levels use when none is given: the game's loading runtime and
/// renderer. Never null.
ENGINE_API ILevelPackRuntime* GetDefaultLevelPackRuntime();
/// Replaces the default (null restores the built-in one); for tests and tools.
ENGINE_API void SetDefaultLevelPackRuntime(ILevelPackRuntime* runtime);
