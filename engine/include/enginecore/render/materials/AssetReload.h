#pragma once
// Reloading an asset that came from a resource pack: the asset is taken out
// of its manager, its pack unregistered (its data kept) so loading goes to
// the loose files, a fresh copy loaded and swapped in. While the load fails
// the user is asked whether to retry; without a display the answer is No.
#include "enginecore/Export.h"

#include <string>

class CResourceDataPack;

/// How ReloadAsset handles one kind of asset.
class ENGINE_API CAssetReloader {
public:
    virtual ~CAssetReloader() = default;
    virtual void Unregister(void* asset) = 0;
    virtual CResourceDataPack* GetPack(void* asset) = 0;
    virtual const char* GetName(void* asset) = 0;
    /// A new asset of that name, or null.
    virtual void* Reload(void* asset) = 0;
    virtual void Register(void* asset) = 0;
    /// The old asset object takes the new one's contents and is registered.
    virtual void Replace(void* asset, void* fresh) = 0;
};

/// The pack operations a reload goes through (the resource runtime's by default).
class ENGINE_API IReloadPackStore {
public:
    virtual ~IReloadPackStore() = default;
    virtual void* SaveData(CResourceDataPack* pack) = 0;
    virtual void Unregister(CResourceDataPack* pack, std::string& name) = 0;
    virtual void Register(CResourceDataPack* pack, const std::string& name) = 0;
    virtual void PasteData(CResourceDataPack* pack, void* data) = 0;
    /// Drops one reference (the last frees the pack).
    virtual void ReleasePack(CResourceDataPack* pack) = 0;
};

/// Asks whether to retry; true for Yes.
typedef bool (*ReloadPrompt)(const char* text);

/// False for an asset without pack; otherwise true, even when no fresh copy could be loaded.
ENGINE_API bool ReloadAsset(void* asset, CAssetReloader* reloader);
/// Tests and tools put their own prompt and store in (null: the defaults).
ENGINE_API void SetReloadPrompt(ReloadPrompt prompt);
ENGINE_API void SetReloadPackStore(IReloadPackStore* store);
/// The default prompt: a message box with a display, else No after one ERRR line.
ENGINE_API bool DefaultReloadPrompt(const char* text);
