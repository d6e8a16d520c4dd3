// The pack registry: loading, release, records, copy and paste of what was
// registered, the leak report.
#include "enginecore/resources/ResourceLoadingRuntime.h"

#include <algorithm>
#include <cstring>

#include "RuntimeLog.h"
#include "enginecore/meshes/CompactMesh.h"
#include "enginecore/world/TinyObjectsData.h"
#include "vfsys/fs/Open.h"

namespace {
CResourceLoadingRuntime* g_Runtime = nullptr;

// A mounted name or a native file (tools load packs before any mount).
bool PackFileExists(const char* path) { return fs::native_does_file_exist(path) || fs::does_file_exist(path); }

bool PackHasOnDemandPartType(const CResourceDataPack& pack)
{
    for (const CResourceDataPack::SType& t : pack.m_Types)
        if (t.m_Header.IsPerPart() && t.m_Header.IsOnDemand())
            return true;
    return false;
}
} // namespace

IResourceRenderer::~IResourceRenderer() = default;

bool CResourceLoadingRuntime::SCompareName::operator()(const std::string& a, const std::string& b) const
{
    // Byte order as unsigned characters.
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return c != 0 ? c < 0 : a.size() < b.size();
}

CResourceLoadingRuntime* CResourceLoadingRuntime::Get() { return g_Runtime; }

CResourceLoadingRuntime::CResourceLoadingRuntime() { g_Runtime = this; }

CResourceLoadingRuntime::~CResourceLoadingRuntime()
{
    StopThreads();
    if (g_Runtime == this)
        g_Runtime = nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
    for (auto& [name, record] : m_ByName) {
        if (record->m_Pack != nullptr)
            record->m_Pack->m_RegisteredName = nullptr;
        delete record->m_TinyObjects;
    }
    m_ByName.clear();
    m_ByPack.clear();
}

bool CResourceLoadingRuntime::IsNullRenderer() const { return m_Renderer == nullptr || m_Renderer->IsNullRenderer(); }

void CResourceLoadingRuntime::SetPacksReleasedHook(void (*hook)(void*), void* user)
{
    m_PacksReleasedHook = hook;
    m_PacksReleasedUser = user;
}

CResourceDataPack* CResourceLoadingRuntime::NewPack() { return new CResourceDataPack; }

SPackRecord* CResourceLoadingRuntime::RecordOf(CResourceDataPack* pack)
{
    std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
    const auto it = m_ByPack.find(pack);
    return it != m_ByPack.end() ? it->second : nullptr;
}

int32_t CResourceLoadingRuntime::LoadPack(const char* path, CResourceDataPack** out, uint32_t flags, const char* alias)
{
    if (path == nullptr || path[0] == '\0' || !PackFileExists(path))
        return EResPackErrorCode::E_READ_PACK;
    if (out != nullptr)
        *out = nullptr;
    const char* key = path;
    if (alias != nullptr) {
        flags |= FLoadPack::ALIASED;
        key = alias;
    }
    if (FindPackRecord(key) != nullptr) {
        RLR_ERRR("pack '%s' already loaded!\n", key);
        return EResPackErrorCode::E_LOADED;
    }
    CResourceDataPack* pack = NewPack();
    if (flags & (FLoadPack::HEADERS_ONLY | FLoadPack::NO_REGISTRATION))
        pack->m_State |= CResourceDataPack::STATE_NO_REGISTRATION;
    if (flags & FLoadPack::ALLOCATION_HINT)
        pack->m_State |= CResourceDataPack::STATE_MEMORY_FLAG;
    int32_t rc = pack->OpenPack(path, flags);
    if (rc < 0) {
        pack->m_RegisteredName = nullptr;
        delete pack;
        return rc;
    }
    if (m_NormalGameWorkMode && !m_FreeResourceLoading) {
        if (m_LooseResourcesAllowed)
            RLR_INFO("Free resource loading disabled\n");
        m_LooseResourcesAllowed = false;
    }
    SPackRecord* record = AddPackRecord(key, pack);
    if ((pack->m_OpenFlags & FLoadPack::REPORTED) && PackHasOnDemandPartType(*pack)) {
        std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
        if (std::find(m_OnDemandSources.begin(), m_OnDemandSources.end(), pack) == m_OnDemandSources.end())
            m_OnDemandSources.push_back(pack);
    }
    const bool reported = (flags & FLoadPack::REPORTED) != 0;
    if (reported)
        RLR_DEBG("** loading rpack: %s\n", pack->GetPackFileName().c_str());
    if ((flags & FLoadPack::HEADERS_ONLY) == 0) {
        OnBeforeLoad(pack, flags);
        {
            auto readLock = LockPackReads(pack);
            rc = pack->LoadData(true);
        }
        if (rc < 0) {
            RemovePackRecord(record, pack);
            pack->m_RegisteredName = nullptr;
            delete pack;
            return rc;
        }
        if ((pack->m_State & CResourceDataPack::STATE_NO_REGISTRATION) == 0)
            pack->ClosePackFiles();
    }
    if (reported)
        RLR_DEBG("** rpack load done: %s\n", pack->GetPackFileName().c_str());
    if (out != nullptr)
        *out = pack;
    return 0;
}

void CResourceLoadingRuntime::ReleasePack(CResourceDataPack* pack, bool notify)
{
    if (pack == nullptr)
        return;
    if (notify && m_PacksReleasedHook != nullptr)
        m_PacksReleasedHook(m_PacksReleasedUser);
    pack->m_State |= 0x8000000u; // unloading
    OnBeforeRelease(pack);
    SPackRecord* record = RecordOf(pack);
    pack->m_RegisteredName = nullptr;
    // The record goes first: the reverse index is keyed by the pack's address.
    RemovePackRecord(record, pack);
    delete pack;
}

SPackRecord* CResourceLoadingRuntime::FindPackRecord(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
    const auto it = m_ByName.find(name);
    return it != m_ByName.end() ? it->second.get() : nullptr;
}

SPackRecord* CResourceLoadingRuntime::AddPackRecord(const char* name, CResourceDataPack* pack)
{
    std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
    auto record = std::make_unique<SPackRecord>();
    record->m_Name = name != nullptr ? name : "";
    record->m_Pack = pack;
    SPackRecord* r = record.get();
    auto [it, added] = m_ByName.emplace(r->m_Name, std::move(record));
    if (!added) {
        // The name is taken: the old record is replaced, as the map would.
        if (it->second->m_Pack != nullptr)
            m_ByPack.erase(it->second->m_Pack);
        delete it->second->m_TinyObjects;
        it->second = std::make_unique<SPackRecord>();
        it->second->m_Name = name != nullptr ? name : "";
        it->second->m_Pack = pack;
        r = it->second.get();
    }
    m_ByPack[pack] = r;
    if (pack != nullptr)
        pack->m_RegisteredName = r->m_Name.c_str();
    return r;
}

void CResourceLoadingRuntime::RemovePackRecord(SPackRecord* record, CResourceDataPack* pack)
{
    if (record == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
    // Not the data the holder may still point to: the tiny-objects manager owns that.
    delete record->m_TinyObjects;
    record->m_TinyObjects = nullptr;
    m_ByPack.erase(pack);
    for (size_t i = 0; i < m_OnDemandSources.size();) {
        if (m_OnDemandSources[i] == pack) {
            m_OnDemandSources[i] = m_OnDemandSources.back();
            m_OnDemandSources.pop_back();
        }
        else {
            ++i;
        }
    }
    const std::string name = record->m_Name;
    const auto it = m_ByName.find(name);
    if (it != m_ByName.end() && it->second.get() == record)
        m_ByName.erase(it);
}

void CResourceLoadingRuntime::UnregRpack(CResourceDataPack* pack, std::string& name)
{
    SPackRecord* record = RecordOf(pack);
    if (record == nullptr) {
        RLR_WARN("Unable to unregister pack %p - pointer not found in internal structures!\n",
                 static_cast<void*>(pack));
        return;
    }
    name = record->m_Name;
    RemovePackRecord(record, pack);
    pack->m_RegisteredName = nullptr;
}

SPackData* CResourceLoadingRuntime::CopyPackData(CResourceDataPack* pack)
{
    std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
    SPackRecord* record = pack != nullptr ? RecordOf(pack) : nullptr;
    if (record == nullptr) {
        RLR_WARN("Cannot copy pack data: %p, '%s'\n", static_cast<void*>(pack),
                 pack == nullptr ? "null" : pack->GetPackName().c_str());
        return nullptr;
    }
    SPackData* holder = new SPackData;
    holder->m_Meshes.swap(record->m_Meshes);
    holder->m_Textures.swap(record->m_Textures);
    std::swap(holder->m_TinyObjects, record->m_TinyObjects);
    return holder;
}

void CResourceLoadingRuntime::PastePackData(CResourceDataPack* pack, SPackData* holder)
{
    if (pack == nullptr) {
        RLR_WARN("Cannot paste pack data: NULL pack!\n");
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
    SPackRecord* record = RecordOf(pack);
    if (record == nullptr) {
        RLR_WARN("Cannot paste pack data: %p, '%s'!\n", static_cast<void*>(pack), pack->GetPackName().c_str());
        if (holder != nullptr)
            delete holder->m_TinyObjects;
        delete holder;
        return;
    }
    if (holder == nullptr)
        return;
    holder->m_Meshes.swap(record->m_Meshes);
    holder->m_Textures.swap(record->m_Textures);
    std::swap(holder->m_TinyObjects, record->m_TinyObjects);
    delete holder->m_TinyObjects;
    delete holder;
}

void CResourceLoadingRuntime::GetPackNames(std::vector<std::string>& out)
{
    std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
    for (const auto& entry : m_ByName)
        out.push_back(entry.first);
}

uint32_t CResourceLoadingRuntime::CalcPacksMemoryUsage()
{
    std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
    size_t liveCapacity;
    {
        std::lock_guard<std::mutex> live(m_LiveLock);
        liveCapacity = m_LivePacks.capacity();
    }
    uint64_t bytes = 8 * (13 * uint64_t(m_ByName.size()) + 2 * uint64_t(m_ByPack.size()) + liveCapacity);
    for (const auto& entry : m_ByName)
        if (entry.second->m_Pack != nullptr)
            bytes += entry.second->m_Pack->CalcMemoryUsage();
    return uint32_t(bytes);
}

bool CResourceLoadingRuntime::IsAnyPackLoaded()
{
    std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
    return !m_ByName.empty();
}

void CResourceLoadingRuntime::ShowLeakingPacks()
{
    std::lock_guard<std::mutex> live(m_LiveLock);
    if (m_LivePacks.empty())
        return;
    const int count = int(m_LivePacks.size());
    RLR_WARN("===================== UNRELEASED RPACKS [%d] ====================\n", count);
    for (CResourceDataPack* p : m_LivePacks)
        RLR_WARN(" * %s (%d ref's)\n", p->m_RegisteredName != nullptr ? p->m_RegisteredName : "",
                 int(p->m_RefCount.load()));
    RLR_WARN("======================================= [%d] ====================\n", count);
}

int32_t CResourceLoadingRuntime::GetSkipMipLevelsBasedOnTexQuality(int32_t quality) const
{
    const int32_t m = std::max(quality, m_TextureQuality);
    return m == 2 ? 2 : m == 3 ? 1 : 0;
}

int32_t CResourceLoadingRuntime::ExtractPackResources(const char* path, std::vector<SExtractRequest>& wanted,
                                                      const std::vector<uint32_t>& typeIds)
{
    CResourceDataPack* pack = NewPack();
    const int32_t rc = pack->OpenPack(path, 0);
    if (rc < 0) {
        delete pack;
        return rc;
    }
    pack->MarkAllNotPreloaded();
    for (uint32_t id : typeIds)
        pack->SetTypePreload(id, true);
    {
        auto readLock = LockPackReads(pack);
        pack->LoadData(false);
    }
    for (SExtractRequest& w : wanted) {
        const RDPLogicalResource* l = pack->FindLogicalResource(w.m_TypeId, w.m_Name.c_str());
        if (l == nullptr)
            continue;
        std::vector<RDPPartRequest> requests(typeIds.size());
        for (size_t i = 0; i < typeIds.size(); ++i) {
            requests[i].m_TypeId = int32_t(typeIds[i]);
            requests[i].m_Optional = 1;
        }
        pack->GetResources(l, requests.data(), int32_t(requests.size()));
        for (const RDPPartRequest& r : requests) {
            void* copy = nullptr;
            if (r.m_Data != nullptr && r.m_Part != nullptr) {
                const int32_t ti = r.m_Part->m_TypeIndex < pack->m_Types.size() ? r.m_Part->m_TypeIndex : -1;
                const uint32_t a = ti >= 0 ? pack->m_Types[ti].m_Header.Alignment() : 1;
                const uint64_t size = (uint64_t(r.m_Size) + a - 1) & ~uint64_t(a - 1);
                copy = AllocResourceMemory(uint32_t(r.m_TypeId), size, a, "", 0);
                if (copy != nullptr)
                    std::memcpy(copy, r.m_Data, r.m_Size);
            }
            w.m_Buffers.push_back(copy);
        }
    }
    delete pack;
    return rc;
}

void CResourceLoadingRuntime::AddPack(CResourceDataPack* pack)
{
    std::lock_guard<std::mutex> live(m_LiveLock);
    m_LivePacks.push_back(pack);
    m_ReadLocks[pack] = std::make_shared<std::recursive_mutex>();
}

void CResourceLoadingRuntime::RemovePack(CResourceDataPack* pack)
{
    std::lock_guard<std::mutex> live(m_LiveLock);
    const auto it = std::find(m_LivePacks.begin(), m_LivePacks.end(), pack);
    if (it != m_LivePacks.end()) {
        *it = m_LivePacks.back();
        m_LivePacks.pop_back();
    }
    m_ReadLocks.erase(pack);
}

size_t CResourceLoadingRuntime::LivePackCount()
{
    std::lock_guard<std::mutex> live(m_LiveLock);
    return m_LivePacks.size();
}

std::unique_lock<std::recursive_mutex> CResourceLoadingRuntime::LockPackReads(CResourceDataPack* pack)
{
    std::shared_ptr<std::recursive_mutex> m;
    {
        std::lock_guard<std::mutex> live(m_LiveLock);
        const auto it = m_ReadLocks.find(pack);
        if (it == m_ReadLocks.end())
            return std::unique_lock<std::recursive_mutex>();
        m = it->second;
    }
    // The pack's lock outlives this call: packs are released only on the main
    // thread after their streaming was evicted.
    return std::unique_lock<std::recursive_mutex>(*m);
}

void* CResourceLoadingRuntime::AllocateResourceMemory(uint32_t typeId, uint64_t size, uint32_t alignment,
                                                      const char* name, bool memoryFlag)
{
    return AllocResourceMemory(typeId, size, alignment, name, memoryFlag ? 1u : 0u);
}

void CResourceLoadingRuntime::FreeResourceMemory(uint32_t typeId, void* memory, bool memoryFlag)
{
    FreeResourceMemoryOf(typeId, memory, memoryFlag ? 1u : 0u);
}

uint32_t CResourceLoadingRuntime::GetStreamPartCount(const RDPLogicalResource*, const char*) { return 2147483647u; }

bool CResourceLoadingRuntime::IsFreedAfterRegistration(uint32_t type)
{
    return type == 17 || type == 50 || type == 67 || type == 249;
}

bool PackLoader::Load(CResourceLoadingRuntime* runtime, const char* name, CResourceDataPack** out, bool directOpen,
                      bool levelLocal)
{
    if (out != nullptr)
        *out = nullptr;
    if (runtime == nullptr || name == nullptr)
        return false;
    const std::string file = std::string(name) + "_pc.rpack";
    const ksl::string_base<char> full = fs::full_path(file.c_str());
    uint32_t flags = directOpen ? 0x100u : 0x102u;
    if (!levelLocal)
        flags |= FLoadPack::CROSS_LEVEL;
    const int32_t rc = runtime->LoadPack(full.c_str(), out, flags, nullptr);
    if (rc >= 0)
        RLR_DEBG("Loaded         | %s from %s.\n", file.c_str(), full.c_str());
    else if (rc == EResPackErrorCode::E_LOADED)
        RLR_WARN("Already loaded | %s from %s (cross_level = %s).\n", file.c_str(), full.c_str(),
                 levelLocal ? "false" : "true");
    else if (!full.empty() && PackFileExists(full.c_str()))
        RLR_ERRR("FAILED         | %s from %s not loaded (version incorrect?).\n", file.c_str(), full.c_str());
    else
        RLR_WARN("Missing        | %s is missing.\n", file.c_str());
    return rc >= 0;
}
