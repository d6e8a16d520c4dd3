// On-demand resources: scheduling, the on-demand thread that starts, registers
// and unloads entries, eviction, and the handles callers hold.
//
// Entries are shared: the lists, the handle table and every waiter keep one
// alive, so a waiter reading the failed flag never touches released memory.
// Handles name a slot and the slot's generation at scheduling time; destroying
// the entry bumps the generation, and old handles then answer "not loaded".
#include "enginecore/resources/ResourceLoadingRuntime.h"

#include <algorithm>
#include <thread>

#include "RuntimeLog.h"
#include "enginecore/meshes/CompactMesh.h"
#include "enginecore/meshes/MeshMgr.h"

struct CResourceLoadingRuntime::SOnDemandResource {
    struct SPartStream {
        CResourceDataPack::SPart* m_Part;
        StreamOp* m_Op;
        bool m_FreedAfterRegistration;
    };
    std::vector<SPartStream> m_Parts;
    CResourceDataPack* m_Pack = nullptr;
    const RDPLogicalResource* m_Entry = nullptr;
    CCompactMesh* m_Result = nullptr;
    std::string m_Name;
    std::atomic<int32_t> m_Pending{0};
    std::atomic<int32_t> m_State{EOnDemandState::AddedToLoad};
    int32_t m_Priority = 0;
    std::atomic<bool> m_Failed{false};
    CResourceLoadingRuntime* m_Runtime = nullptr;
    uint32_t m_Slot = 0;
    bool m_TextureRegistered = false;
    // The event: set once the entry is registered, failed or removed; stays
    // set so that every waiter sees it.
    std::mutex m_EventLock;
    std::condition_variable m_Event;
    bool m_Settled = false;
};

namespace {
constexpr const char* kThreadName = "CResourceLoadingRuntime::OnDemandThread";

const char* StateName(int32_t s)
{
    static const char* const kNames[] = {"AddedToLoad", "AddedToUnload", "Scheduled",
                                         "Loaded",      "Registered",    "Removed"};
    return s >= 0 && s <= 5 ? kNames[s] : "?";
}

OnDemandHandle MakeHandle(uint32_t slot, uint32_t generation) { return (uint64_t(generation) << 32) | (slot + 1); }
} // namespace

void CResourceLoadingRuntime::SettleEntry(SOnDemandResource& e)
{
    {
        std::lock_guard<std::mutex> lock(e.m_EventLock);
        e.m_Settled = true;
    }
    e.m_Event.notify_all();
}

std::shared_ptr<CResourceLoadingRuntime::SOnDemandResource> CResourceLoadingRuntime::Lookup(OnDemandHandle handle)
{
    const uint32_t index = uint32_t(handle & 0xFFFFFFFFu);
    if (index == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_SlotLock);
    if (index - 1 >= m_Slots.size())
        return nullptr;
    const SSlot& s = m_Slots[index - 1];
    if (s.m_Generation != uint32_t(handle >> 32))
        return nullptr;
    return s.m_Entry;
}

OnDemandHandle CResourceLoadingRuntime::OnDemandSchedule(CResourceDataPack* pack, const char* name, uint32_t type,
                                                         int32_t priority, uint32_t)
{
    if (name == nullptr)
        return 0;
    const RDPLogicalResource* entry = nullptr;
    if (pack != nullptr) {
        entry = pack->FindLogicalResource(type, name);
    }
    else {
        std::lock_guard<std::recursive_mutex> lock(m_RegistryLock);
        for (CResourceDataPack* p : m_OnDemandSources) {
            entry = p->FindLogicalResource(type, name);
            if (entry != nullptr) {
                pack = p;
                break;
            }
        }
    }
    if (entry == nullptr)
        return 0;
    bool alreadyLoaded = false;
    if (type == 16)
        alreadyLoaded = MeshMgr::Get().Find((std::string(name) + ".msh").c_str()) != nullptr;

    auto e = std::make_shared<SOnDemandResource>();
    e->m_Pack = pack;
    e->m_Entry = entry;
    e->m_Name = name;
    e->m_Priority = priority;
    e->m_Runtime = this;
    OnDemandHandle handle;
    {
        std::lock_guard<std::mutex> lock(m_SlotLock);
        uint32_t slot;
        if (!m_FreeSlots.empty()) {
            slot = m_FreeSlots.back();
            m_FreeSlots.pop_back();
        }
        else {
            slot = uint32_t(m_Slots.size());
            m_Slots.emplace_back();
        }
        m_Slots[slot].m_Entry = e;
        e->m_Slot = slot;
        handle = MakeHandle(slot, m_Slots[slot].m_Generation);
    }
    if (alreadyLoaded) {
        e->m_State.store(EOnDemandState::Registered);
        SettleEntry(*e);
        std::lock_guard<std::mutex> lock(m_RegisteredLock);
        m_Registered.push_back(e);
        return handle;
    }
    {
        std::lock_guard<std::mutex> lock(m_ScheduleLock);
        m_ScheduleQueue.push_back(e);
    }
    m_OnDemandSemaphore.Signal();
    return handle;
}

bool CResourceLoadingRuntime::OnDemandIsLoaded(OnDemandHandle handle, bool* failed)
{
    if (failed != nullptr)
        *failed = false;
    const auto e = Lookup(handle);
    if (e == nullptr)
        return false;
    if (failed != nullptr)
        *failed = e->m_Failed.load();
    return e->m_State.load() == EOnDemandState::Registered;
}

void CResourceLoadingRuntime::OnDemandWaitForResource(OnDemandHandle handle, bool* failed)
{
    const auto e = Lookup(handle);
    if (e == nullptr) {
        if (failed != nullptr)
            *failed = true;
        return;
    }
    {
        std::unique_lock<std::mutex> lock(e->m_EventLock);
        e->m_Event.wait(lock, [&] { return e->m_Settled; });
    }
    if (failed != nullptr)
        *failed = e->m_Failed.load();
}

CCompactMesh* CResourceLoadingRuntime::OnDemandResult(OnDemandHandle handle)
{
    const auto e = Lookup(handle);
    if (e == nullptr || e->m_State.load() != EOnDemandState::Registered)
        return nullptr;
    return e->m_Result;
}

void CResourceLoadingRuntime::OnDemandUnload(OnDemandHandle handle)
{
    const auto e = Lookup(handle);
    if (e == nullptr)
        return;
    int32_t expected = EOnDemandState::Registered;
    if (!e->m_State.compare_exchange_strong(expected, EOnDemandState::AddedToUnload))
        return;
    {
        std::lock_guard<std::mutex> lock(m_UnloadLock);
        m_UnloadQueue.push_back(e);
    }
    m_OnDemandSemaphore.Signal();
}

uint32_t CResourceLoadingRuntime::OnDemandThreadMain(void* self, sp_thread*)
{
    sp_thread::set_current_name("RLR on-demand");
    static_cast<CResourceLoadingRuntime*>(self)->OnDemandThread();
    return 0;
}

void CResourceLoadingRuntime::OnDemandThread()
{
    for (;;) {
        m_OnDemandSemaphore.Wait();
        if (m_Quit.load())
            return;
        std::lock_guard<std::mutex> lock(m_OnDemandLock);
        OnDemandPass();
    }
}

void CResourceLoadingRuntime::OnDemandPass()
{
    for (;;) {
        std::shared_ptr<SOnDemandResource> e;
        {
            std::lock_guard<std::mutex> lock(m_UnloadLock);
            if (m_UnloadQueue.empty())
                break;
            e = m_UnloadQueue.front();
            m_UnloadQueue.pop_front();
        }
        {
            std::lock_guard<std::mutex> lock(m_RegisteredLock);
            m_Registered.remove(e);
        }
        RLR_DEBG("%s: Unloaded '%s'\n", kThreadName, e->m_Name.c_str());
        UnloadEntry(e);
        DestroyEntry(e);
    }
    for (;;) {
        std::shared_ptr<SOnDemandResource> e;
        {
            std::lock_guard<std::mutex> lock(m_ScheduleLock);
            if (m_ScheduleQueue.empty())
                break;
            e = m_ScheduleQueue.front();
            m_ScheduleQueue.pop_front();
        }
        StartEntry(e);
    }
    std::vector<std::shared_ptr<SOnDemandResource>> loaded;
    {
        std::lock_guard<std::mutex> lock(m_InFlightLock);
        for (auto it = m_InFlight.begin(); it != m_InFlight.end();) {
            if ((*it)->m_State.load() == EOnDemandState::Loaded) {
                loaded.push_back(*it);
                it = m_InFlight.erase(it);
            }
            else {
                ++it;
            }
        }
    }
    for (const auto& e : loaded)
        RegisterEntry(e);
}

void CResourceLoadingRuntime::StartEntry(const std::shared_ptr<SOnDemandResource>& e)
{
    CResourceDataPack* pack = e->m_Pack;
    const RDPLogicalResource* l = e->m_Entry;
    const uint32_t n = std::min(GetStreamPartCount(l, e->m_Name.c_str()), l->PartCount());
    e->m_Pending.store(int32_t(n));
    bool ok = true;
    e->m_Parts.reserve(n);
    for (uint32_t i = 0; i < n && ok; ++i) {
        const uint32_t index = l->FirstPart() + i;
        ok = false;
        if (index >= pack->m_Parts.size())
            break;
        CResourceDataPack::SPart& part = pack->m_Parts[index];
        const int32_t ti = pack->TypeIndexOf(part);
        if (ti < 0 || (part.m_Header.m_PartFlags & RDPResourceEntryHeader::PART_SHARED) != 0)
            break;
        const RDPResourceTypeHeader& th = pack->m_Types[ti].m_Header;
        if (!th.IsPerPart())
            break;
        const uint32_t a = th.Alignment();
        const uint64_t size = (uint64_t(part.m_Header.m_Size) + a - 1) & ~uint64_t(a - 1);
        void* memory = AllocResourceMemory(th.TypeId(), size, a, "", 0);
        if (memory == nullptr)
            break;
        StreamOp* op = StreamOp::Create();
        if (op == nullptr) {
            FreeResourceMemoryOf(th.TypeId(), memory, 0);
            break;
        }
        e->m_Parts.push_back({&part, op, IsFreedAfterRegistration(th.TypeId())});
        pack->OnDemandSetResourceMemory(&part, memory);
        ok = StreamResource(op, pack, &part, memory, &OnDemandCompletion, e.get(), e->m_Priority, 0, 0);
    }
    RLR_DEBG("%s: Scheduled '%s'\n", kThreadName, e->m_Name.c_str());
    if (ok && n != 0) {
        std::lock_guard<std::mutex> lock(m_InFlightLock);
        m_InFlight.push_back(e);
        // Every part may have arrived already (the entry is Loaded then): the
        // next pass registers it.
        int32_t expected = EOnDemandState::AddedToLoad;
        if (!e->m_State.compare_exchange_strong(expected, EOnDemandState::Scheduled))
            m_OnDemandSemaphore.Signal();
        return;
    }
    LOG_LINE(Log::ELevel::ERRR, "ERRR", "Failed to OnDemand load resource %s\n", e->m_Name.c_str());
    e->m_Failed.store(true);
    // Parts already queued must not complete into an entry being unloaded:
    // the unload cancels them.
    e->m_State.store(EOnDemandState::AddedToUnload);
    {
        std::lock_guard<std::mutex> lock(m_UnloadLock);
        m_UnloadQueue.push_back(e);
    }
    m_OnDemandSemaphore.Signal();
    SettleEntry(*e);
}

void CResourceLoadingRuntime::OnDemandCompletion(void* argument, StreamStatus::ENUM status, uint32_t)
{
    if (status != StreamStatus::SUCCEEDED && status != StreamStatus::FAILED)
        return;
    SOnDemandResource* e = static_cast<SOnDemandResource*>(argument);
    if (status == StreamStatus::FAILED)
        e->m_Failed.store(true);
    if (e->m_Pending.fetch_sub(1) == 1) {
        int32_t expected = EOnDemandState::Scheduled;
        // Still starting (AddedToLoad): StartEntry sees Loaded after it.
        if (!e->m_State.compare_exchange_strong(expected, EOnDemandState::Loaded)) {
            expected = EOnDemandState::AddedToLoad;
            e->m_State.compare_exchange_strong(expected, EOnDemandState::Loaded);
        }
        e->m_Runtime->m_OnDemandSemaphore.Signal();
    }
}

void CResourceLoadingRuntime::RegisterEntry(const std::shared_ptr<SOnDemandResource>& e)
{
    if (!e->m_Failed.load()) {
        const uint32_t type = e->m_Entry->TypeId();
        if (type == 16)
            e->m_Result = RegisterMeshResourceEx(e->m_Pack, e->m_Entry);
        else if (type == 32) {
            RegisterTextureResource(e->m_Pack, e->m_Entry);
            e->m_TextureRegistered = true;
        }
    }
    for (size_t i = e->m_Parts.size(); i-- > 0;) {
        SOnDemandResource::SPartStream& p = e->m_Parts[i];
        if (p.m_Op != nullptr) {
            p.m_Op->Release();
            p.m_Op = nullptr;
        }
        if (p.m_FreedAfterRegistration) {
            void* memory = e->m_Pack->GetResourceMemoryPtr(p.m_Part, nullptr);
            if (memory != nullptr) {
                const int32_t ti = e->m_Pack->TypeIndexOf(*p.m_Part);
                FreeResourceMemoryOf(ti >= 0 ? e->m_Pack->m_Types[ti].m_Header.TypeId() : 0, memory, 0);
            }
            p.m_Part->m_Memory = 0;
        }
    }
    e->m_State.store(EOnDemandState::Registered);
    RLR_DEBG("%s: Registered '%s' with status '%s', entry %p\n", kThreadName, e->m_Name.c_str(),
             StateName(e->m_State.load()), static_cast<void*>(e.get()));
    {
        std::lock_guard<std::mutex> lock(m_RegisteredLock);
        m_Registered.push_back(e);
    }
    SettleEntry(*e);
}

void CResourceLoadingRuntime::UnloadEntry(const std::shared_ptr<SOnDemandResource>& e)
{
    if (e->m_Result != nullptr) {
        UnregisterMesh(e->m_Pack, e->m_Result, true);
        e->m_Result = nullptr;
    }
    else if (e->m_TextureRegistered) {
        UnregisterTexturesResource(e->m_Pack, e->m_Entry);
        e->m_TextureRegistered = false;
    }
    for (size_t i = e->m_Parts.size(); i-- > 0;) {
        SOnDemandResource::SPartStream& p = e->m_Parts[i];
        if (p.m_Op != nullptr) {
            CancelResource(p.m_Op, true);
            // The stream thread may still be inside the completion callback of
            // a finished read: its request holds a reference until it is done
            // with the entry.
            while (p.m_Op->m_References.load() > 1)
                std::this_thread::yield();
            p.m_Op->Release();
            p.m_Op = nullptr;
        }
        void* memory = e->m_Pack->GetResourceMemoryPtr(p.m_Part, nullptr);
        if (memory != nullptr && (p.m_Part->m_Memory & 1) == 0) {
            const int32_t ti = e->m_Pack->TypeIndexOf(*p.m_Part);
            FreeResourceMemoryOf(ti >= 0 ? e->m_Pack->m_Types[ti].m_Header.TypeId() : 0, memory, 0);
            p.m_Part->m_Memory = 0;
        }
    }
    e->m_Parts.clear();
    e->m_State.store(EOnDemandState::Removed);
}

void CResourceLoadingRuntime::DestroyEntry(const std::shared_ptr<SOnDemandResource>& e)
{
    // Waiters woken now find the entry removed (and failed, when it never
    // registered); they hold their own reference.
    {
        std::lock_guard<std::mutex> lock(e->m_EventLock);
        if (!e->m_Settled)
            e->m_Failed.store(true);
        e->m_Settled = true;
    }
    e->m_Event.notify_all();
    std::lock_guard<std::mutex> lock(m_SlotLock);
    SSlot& s = m_Slots[e->m_Slot];
    if (s.m_Entry == e) {
        s.m_Entry.reset();
        ++s.m_Generation;
        m_FreeSlots.push_back(e->m_Slot);
    }
}

void CResourceLoadingRuntime::OnDemandEvictAllFromPack(CResourceDataPack* pack)
{
    std::lock_guard<std::mutex> onDemand(m_OnDemandLock);
    IResourceRenderer* renderer = m_Renderer;
    if (renderer != nullptr)
        renderer->Lock(nullptr);
    std::list<std::shared_ptr<SOnDemandResource>>* lists[] = {&m_InFlight, &m_ScheduleQueue, &m_UnloadQueue,
                                                              &m_Registered};
    std::mutex* locks[] = {&m_InFlightLock, &m_ScheduleLock, &m_UnloadLock, &m_RegisteredLock};
    for (int i = 0; i < 4; ++i) {
        std::vector<std::shared_ptr<SOnDemandResource>> taken;
        {
            std::lock_guard<std::mutex> lock(*locks[i]);
            for (auto it = lists[i]->begin(); it != lists[i]->end();) {
                if (pack == nullptr || (*it)->m_Pack == pack) {
                    taken.push_back(*it);
                    it = lists[i]->erase(it);
                }
                else {
                    ++it;
                }
            }
        }
        for (const auto& e : taken) {
            UnloadEntry(e);
            DestroyEntry(e);
        }
    }
    if (renderer != nullptr)
        renderer->Unlock();
}

void CResourceLoadingRuntime::StreamingOnLevelExit()
{
    if (IsNullRenderer())
        return;
    m_Renderer->Lock("OnLevelExit");
    const SRendererAPIOps* ops = m_Renderer->GetBackEnd();
    (void)ops; // the back end's texture streamer has no level-exit step yet
    m_Renderer->Unlock();
}

void CResourceLoadingRuntime::StartThreads()
{
    if (m_ThreadsStarted)
        return;
    m_ThreadsStarted = true;
    m_StreamThread.run_thread(&StreamThreadMain, 64 * 1024, this);
    m_OnDemandThread.run_thread(&OnDemandThreadMain, 64 * 1024, this);
}
