// The pack operations of levels in the game: the resource loading runtime
// loads and unloads, the renderer cleans up when a level goes.
#include "enginecore/level/LevelPackRuntime.h"

#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/resources/ResourceDataPack.h"
#include "enginecore/resources/ResourceLoadingRuntime.h"

namespace {

class CGameLevelPackRuntime final : public ILevelPackRuntime {
public:
    CResourceDataPack* Load(const char* name, uint32_t flags) override
    {
        CResourceDataPack* pack = nullptr;
        const bool levelLocal = (flags & FLevelPack::STAYS_LOADED) == 0;
        const bool directOpen = (flags & 0x2u) == 0;
        if (!PackLoader::Load(CResourceLoadingRuntime::Get(), name, &pack, directOpen, levelLocal))
            return nullptr;
        return pack;
    }
    void EvictOnDemand(CResourceDataPack* pack) override
    {
        if (CResourceLoadingRuntime* runtime = CResourceLoadingRuntime::Get())
            runtime->OnDemandEvictAllFromPack(pack);
    }
    void Unload(CResourceDataPack* pack) override
    {
        if (CResourceLoadingRuntime* runtime = CResourceLoadingRuntime::Get())
            runtime->ReleasePack(pack, true);
    }
    uint32_t GetFlags(const CResourceDataPack* pack) const override { return pack != nullptr ? pack->m_OpenFlags : 0; }
    ksl::string GetFileName(const CResourceDataPack* pack) const override
    {
        return pack != nullptr ? ksl::string(pack->GetPackFileName().c_str()) : ksl::string();
    }
    void CancelPendingTextureStreams() override
    {
        // The runtime's level-exit step takes the renderer lock and has the
        // back end cancel its pending texture streams (nothing with the null
        // renderer).
        if (CResourceLoadingRuntime* runtime = CResourceLoadingRuntime::Get())
            runtime->StreamingOnLevelExit();
    }
    void OnLevelExit() override
    {
        if (g_Renderer != nullptr)
            g_Renderer->OnLevelExit();
    }
};

CGameLevelPackRuntime s_GameRuntime;
ILevelPackRuntime* s_Default = nullptr;

} // namespace

ILevelPackRuntime::~ILevelPackRuntime() = default;

ILevelPackRuntime* GetDefaultLevelPackRuntime() { return s_Default != nullptr ? s_Default : &s_GameRuntime; }
void SetDefaultLevelPackRuntime(ILevelPackRuntime* runtime) { s_Default = runtime; }
