// Reloading a pack asset from the loose files, with the user's retries.
#include "enginecore/render/materials/AssetReload.h"

#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/resources/ResourceDataPack.h"
#include "enginecore/resources/ResourceLoadingRuntime.h"
#include "platformwindow/Window.h"
#include "vfsys/Log.h"

#include <atomic>
#include <cstdio>

namespace {

/// The resource runtime's pack operations; without a runtime there is no
/// pack data to keep.
class CRuntimePackStore : public IReloadPackStore {
public:
    void* SaveData(CResourceDataPack* pack) override
    {
        CResourceLoadingRuntime* r = CResourceLoadingRuntime::Get();
        return r != nullptr ? r->CopyPackData(pack) : nullptr;
    }
    void Unregister(CResourceDataPack* pack, std::string& name) override
    {
        if (CResourceLoadingRuntime* r = CResourceLoadingRuntime::Get())
            r->UnregRpack(pack, name);
    }
    void Register(CResourceDataPack* pack, const std::string& name) override
    {
        if (CResourceLoadingRuntime* r = CResourceLoadingRuntime::Get())
            r->AddPackRecord(name.c_str(), pack);
    }
    void PasteData(CResourceDataPack* pack, void* data) override
    {
        if (CResourceLoadingRuntime* r = CResourceLoadingRuntime::Get(); r != nullptr && data != nullptr)
            r->PastePackData(pack, static_cast<SPackData*>(data));
    }
    void ReleasePack(CResourceDataPack* pack) override
    {
        CResourceLoadingRuntime* r = CResourceLoadingRuntime::Get();
        if (pack != nullptr && pack->ReleaseRpackReference() == 0 && r != nullptr)
            r->ReleasePack(pack, false);
    }
};

CRuntimePackStore s_RuntimeStore;
std::atomic<ReloadPrompt> s_Prompt{&DefaultReloadPrompt};
std::atomic<IReloadPackStore*> s_Store{&s_RuntimeStore};

void SuspendRendering(uint32_t on)
{
    if (g_Renderer != nullptr)
        g_Renderer->SuspendRendering(on);
}

} // namespace

void SetReloadPrompt(ReloadPrompt prompt) { s_Prompt.store(prompt != nullptr ? prompt : &DefaultReloadPrompt); }

void SetReloadPackStore(IReloadPackStore* store) { s_Store.store(store != nullptr ? store : &s_RuntimeStore); }

bool DefaultReloadPrompt(const char* text)
{
    // Headless there is nobody to answer: a blocking prompt would hang and
    // an automatic Yes would retry for ever.
    if (!platformwindow::HasDisplay()) {
        LOG_LINE(Log::ELevel::ERRR, "MatMgr", "%s(no display: not retried)\n", text);
        return false;
    }
    std::u16string wide;
    for (const char* p = text; *p != '\0'; ++p)
        wide.push_back(char16_t(static_cast<unsigned char>(*p)));
    // The platform box offers no Yes/No choice: it shows the error, and the
    // reload is not retried.
    platformwindow::ShowMessageBox(nullptr, u"ERROR", wide.c_str(), true);
    return false;
}

bool ReloadAsset(void* asset, CAssetReloader* reloader)
{
    if (asset == nullptr || reloader == nullptr)
        return false;
    IReloadPackStore* store = s_Store.load();
    reloader->Unregister(asset);
    CResourceDataPack* pack = reloader->GetPack(asset);
    if (pack == nullptr) {
        LOG_LINE(Log::ELevel::ERRR, "MatMgr", "ReloadAsset: material rpack cannot be found for given asset %p\n",
                 asset);
        reloader->Register(asset);
        return false;
    }
    void* saved = store->SaveData(pack);
    std::string packName;
    store->Unregister(pack, packName);

    void* fresh = nullptr;
    for (;;) {
        fresh = reloader->Reload(asset);
        if (fresh != nullptr)
            break;
        const char* name = reloader->GetName(asset);
        char text[512];
        std::snprintf(text, sizeof text, "Error while loading resource '%s', retrying...'\n",
                      name != nullptr ? name : "");
        SuspendRendering(1);
        const bool retry = s_Prompt.load()(text);
        SuspendRendering(0);
        if (!retry)
            break;
    }
    if (fresh != nullptr) {
        CResourceDataPack* freshPack = reloader->GetPack(fresh);
        reloader->Replace(asset, fresh);
        store->ReleasePack(pack);
        if (freshPack != nullptr)
            store->PasteData(freshPack, saved);
    }
    else {
        reloader->Register(asset);
        store->PasteData(pack, saved);
        store->Register(pack, packName);
    }
    return true;
}
