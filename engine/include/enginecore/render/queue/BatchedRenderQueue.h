#pragma once
// The renderer's batched render queue. Adding is lock-free (frame memory by
// atomic bumps, item slots and list counts by atomic increments, claims undone
// on overflow). Only the thread whose context executes the queue sorts and
// draws it.
#include "enginecore/render/queue/RenderQueue.h"

#include "ksl/string.h"

#include <atomic>
#include <cstdint>

class ENGINE_API CBatchedRenderQueue : public IHLRenderQueue {
public:
    static constexpr uint32_t POOL_KIND = 17;
    static constexpr uint32_t RECORDED_KIND = 0;
    static constexpr uint32_t SMALL_CAPACITY = 16384;
    static constexpr uint32_t LARGE_CAPACITY = 524288;
    static constexpr uint32_t PLAIN_RECORD = 48;
    static constexpr uint32_t BLOCK_RECORD = 56;

    explicit CBatchedRenderQueue(uint32_t capacity);
    /// A recorded copy: same items (pointing into the same frame memory), id,
    /// lists and view; kind RECORDED_KIND.
    CBatchedRenderQueue(const CBatchedRenderQueue& other);
    CBatchedRenderQueue& operator=(const CBatchedRenderQueue&) = delete;
    ~CBatchedRenderQueue() override;

    void SetView(IRenderQueueView* view, uint8_t listId) override;
    void Sort(uint32_t flag) override;
    SAddItemResult AddItem(CSurface* surface, IMaterial* material, CEntity* entity, float distance, uint64_t word0,
                           uint64_t word1, uint64_t objectKey, uint32_t sortValue, uint32_t blockSize,
                           uint32_t blockAlignment, uint64_t excludedLists, bool force) override;
    void AddItemUnsorted(CSurface* surface, IMaterial* material, CEntity* entity, uint64_t word0,
                         uint64_t word1) override;
    void Merge(IHLRenderQueue* other) override;
    bool IsSkipped() override { return false; }
    uint32_t GetListItemCount(uint8_t listId) override;
    uint64_t GetMemoryUsage() override;

    /// The packed sort key of an item.
    static uint64_t MakeKey(uint32_t position, uint8_t listId, uint32_t sortValue, uint32_t materialSortId,
                            uint64_t objectKey, float distance);
    /// The distance a key carries (bits 15-30 of the float).
    static float KeyDistance(uint64_t key);

    // ---- engine settings of render jobs ("game.ini")
    /// "RenderJobs" (0/1, default 1: on when the back end has deferred
    /// contexts) and "RenderJobMinItems" (default 64).
    static void SetRenderJobs(bool on);
    static bool GetRenderJobs();
    static void SetMinItemsPerJob(uint32_t items);
    static uint32_t GetMinItemsPerJob();
    /// Reads both settings when present.
    static void ReadSettings(const class CGameIniParser& ini);

    uint32_t GetKind() const { return m_Kind; }
    SRenderItemSort* GetItems() { return m_Items; }
    uint32_t GetItemCount() const { return m_Count.load(std::memory_order_acquire); }
    uint32_t GetCapacity() const { return m_Capacity; }
    IRenderQueueView* GetView() const { return m_View; }
    uint32_t GetListCount() const { return m_ListCount; }
    uint8_t GetListIdAt(uint32_t position) const { return m_ListIds[position]; }
    uint8_t GetPosition(uint8_t listId) const { return listId < MAX_LISTS ? m_Positions[listId] : NOT_SERVED; }
    uint32_t GetPositionCount(uint32_t position) const { return m_PositionCounts[position].load(); }
    uint32_t GetId() const { return m_Id; }
    void SetId(uint32_t id) { m_Id = id; }
    bool IsFinished() const { return m_Finished.load(std::memory_order_acquire) != 0; }
    void SetFinished(bool on) { m_Finished.store(on ? 1 : 0, std::memory_order_release); }
    const char* GetName() const { return m_Name.empty() ? nullptr : m_Name.c_str(); }
    void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }
    /// Moves every item pointer by `delta` bytes (a recording's frame copy).
    void RebaseItems(intptr_t delta);

private:
    /// Claims an item slot and writes it; false (claim undone) when full.
    bool PutItem(uint64_t key, SRenderItem* record, uint32_t position);

    uint32_t m_Kind = POOL_KIND;
    SRenderItemSort* m_Items = nullptr;
    std::atomic<uint32_t> m_Count{0};
    uint32_t m_Capacity = 0;
    IRenderQueueView* m_View = nullptr;
    uint8_t m_ListIds[MAX_LISTS] = {};
    uint8_t m_Positions[MAX_LISTS];
    uint32_t m_ListCount = 0;
    std::atomic<uint32_t> m_PositionCounts[MAX_LISTS] = {};
    uint32_t m_Id = 0;
    std::atomic<uint32_t> m_Finished{0};
    ksl::string m_Name;
};
