#pragma once
// What the renderer asks of the asset manager: load a resource by path, give
// a pack reference back, swap a texture in its pack's list, tell whether a
// resource is out of date, and the current texture quality. The asset manager
// installs itself; while none is installed requests load nothing, nothing is
// out of date and packs are given back straight to their pack object.
#include "enginecore/Export.h"

#include <cstdint>

class CResourceDataPack;
class CTexture;

class ENGINE_API IAssetManager {
public:
    virtual ~IAssetManager();
    /// Loads the resource at path synchronously; a texture (type 32) is
    /// registered with the texture manager by the loading.
    virtual void RequestResource(const char* path, uint32_t type) = 0;
    /// Drops one reference of the pack.
    virtual void ReleasePack(CResourceDataPack* pack) = 0;
    /// In the pack's list of textures, `replace` becomes `keep`.
    virtual void ReplaceTexture(CTexture* keep, CTexture* replace, CResourceDataPack* pack) = 0;
    virtual bool IsOutOfDate(const char* path) = 0;
    /// The loading runtime's current texture quality.
    virtual int32_t GetTextureQuality() = 0;
};

ENGINE_API IAssetManager* GetAssetManager();
ENGINE_API void SetAssetManager(IAssetManager* manager);
