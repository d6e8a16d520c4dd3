#pragma once
// What a resource pack needs of the resource loading runtime: the platform
// letter its packs carry, data memory by type, the list of live packs and the
// notifications after a load. The runtime installs itself with
// SetResourcePackRuntime; until one is installed (tools that load the engine
// library without starting it) packs use a plain heap implementation that
// allocates aligned memory and keeps no registry.
//
// Calls come from the thread that opens or loads a pack.
#include "enginecore/Export.h"

#include <cstdint>

class CResourceDataPack;

class ENGINE_API IResourcePackRuntime {
public:
    virtual ~IResourcePackRuntime();

    /// The platform letter packs must carry ('L' on PC).
    virtual char GetPlatformLetter() = 0;
    /// Memory for data of a type; null when none is given (a per-part load
    /// then skips the part, a per-type load fails with -4).
    virtual void* AllocateResourceMemory(uint32_t typeId, uint64_t size, uint32_t alignment, const char* name,
                                         bool memoryFlag) = 0;
    virtual void FreeResourceMemory(uint32_t typeId, void* memory, bool memoryFlag) = 0;
    /// Every pack object registers here while it exists.
    virtual void AddPack(CResourceDataPack* pack) = 0;
    virtual void RemovePack(CResourceDataPack* pack) = 0;
    /// After a successful LoadData with notification: registers the resources.
    virtual void OnPackLoaded(CResourceDataPack* pack) = 0;
    /// A LoadData with notification failed with the code.
    virtual void OnPackLoadFailed(CResourceDataPack* pack, int32_t code) = 0;
};

/// Installs the runtime (null goes back to the plain heap implementation).
ENGINE_API void SetResourcePackRuntime(IResourcePackRuntime* runtime);
/// The installed runtime, or the plain heap implementation.
ENGINE_API IResourcePackRuntime& GetResourcePackRuntime();
