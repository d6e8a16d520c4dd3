// Filling, sorting and merging a batched render queue.
#include "enginecore/render/queue/BatchedRenderQueue.h"

#include "enginecore/kernel/sort/RadixSort.h"
#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/materials/Material.h"
#include "enginecore/render/queue/FrameMemory.h"
#include "vfsys/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>

namespace {

std::atomic<bool> s_RenderJobs{true};
std::atomic<uint32_t> s_MinItemsPerJob{64};

constexpr uint32_t NOT_QUEUED_FLAG = FMaterialPass::NOT_QUEUED;

uint32_t PassFlags(IMaterialPass* pass) { return pass != nullptr ? pass->GetFlags() : 0; }

/// The 16-byte-aligned item array (one entry past the capacity for the terminator).
SRenderItemSort* NewItems(uint32_t capacity)
{
    void* p = std::aligned_alloc(16, (size_t(capacity) + 1) * sizeof(SRenderItemSort));
    if (p == nullptr)
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "CBatchedRenderQueue", "no memory for %u items\n", capacity);
    return static_cast<SRenderItemSort*>(p);
}

/// Writes the six words every record has; the seventh (the block offset)
/// exists only in records that asked for room for it.
void FillRecord(SRenderItem* record, CSurface* surface, IMaterialPass* pass, CEntity* entity, uint64_t word0,
                uint64_t word1, uint64_t objectKey)
{
    record->m_Surface = surface;
    record->m_Pass = pass;
    record->m_Entity = entity;
    record->m_Words[0] = word0;
    record->m_Words[1] = word1;
    record->m_ObjectKey = objectKey;
}

} // namespace

void CBatchedRenderQueue::SetRenderJobs(bool on) { s_RenderJobs.store(on); }
bool CBatchedRenderQueue::GetRenderJobs() { return s_RenderJobs.load(); }
void CBatchedRenderQueue::SetMinItemsPerJob(uint32_t items) { s_MinItemsPerJob.store(items == 0 ? 1 : items); }
uint32_t CBatchedRenderQueue::GetMinItemsPerJob() { return s_MinItemsPerJob.load(); }

CBatchedRenderQueue::CBatchedRenderQueue(uint32_t capacity)
{
    m_Items = NewItems(capacity);
    m_Capacity = m_Items != nullptr ? capacity : 0;
    std::memset(m_Positions, NOT_SERVED, sizeof m_Positions);
}

CBatchedRenderQueue::CBatchedRenderQueue(const CBatchedRenderQueue& other)
    : m_Kind(RECORDED_KIND), m_Capacity(other.m_Capacity), m_View(other.m_View), m_ListCount(other.m_ListCount),
      m_Id(other.m_Id), m_Name(other.m_Name)
{
    const uint32_t count = other.GetItemCount();
    m_Items = NewItems(m_Capacity);
    if (m_Items == nullptr) {
        m_Capacity = 0;
    }
    else {
        std::memcpy(m_Items, other.m_Items, size_t(count) * sizeof(SRenderItemSort));
        m_Count.store(count);
    }
    std::memcpy(m_ListIds, other.m_ListIds, sizeof m_ListIds);
    std::memcpy(m_Positions, other.m_Positions, sizeof m_Positions);
    for (uint32_t i = 0; i < MAX_LISTS; ++i)
        m_PositionCounts[i].store(other.m_PositionCounts[i].load());
    m_Finished.store(other.m_Finished.load());
}

CBatchedRenderQueue::~CBatchedRenderQueue() { std::free(m_Items); }

void CBatchedRenderQueue::SetView(IRenderQueueView* view, uint8_t listId)
{
    m_Count.store(0);
    std::memset(m_Positions, NOT_SERVED, sizeof m_Positions);
    m_View = view;
    if (view != nullptr) {
        m_ListCount = std::min<uint32_t>(view->GetListCount(), MAX_LISTS);
        for (uint32_t p = 0; p < m_ListCount; ++p) {
            m_ListIds[p] = view->GetListId(p);
            if (m_ListIds[p] < MAX_LISTS)
                m_Positions[m_ListIds[p]] = uint8_t(p);
        }
    }
    else {
        m_ListCount = 1;
        m_ListIds[0] = listId;
        if (listId < MAX_LISTS)
            m_Positions[listId] = 0;
    }
    for (auto& c : m_PositionCounts)
        c.store(0);
}

uint64_t CBatchedRenderQueue::MakeKey(uint32_t position, uint8_t listId, uint32_t sortValue, uint32_t materialSortId,
                                      uint64_t objectKey, float distance)
{
    uint32_t bits;
    std::memcpy(&bits, &distance, 4);
    const uint64_t hash = ((objectKey >> 32) ^ (objectKey >> 4) ^ (objectKey >> 18)) & 0x3FFF;
    return (uint64_t(position & 0x3F) << 58) | (uint64_t(listId == 1) << 57) | (uint64_t(sortValue & 0x1FFF) << 44) |
           (uint64_t(materialSortId & 0x3FFF) << 30) | (hash << 16) | uint64_t((bits >> 15) & 0xFFFF);
}

float CBatchedRenderQueue::KeyDistance(uint64_t key)
{
    const uint32_t bits = uint32_t(key & 0xFFFF) << 15;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

bool CBatchedRenderQueue::PutItem(uint64_t key, SRenderItem* record, uint32_t position)
{
    const uint32_t index = m_Count.fetch_add(1, std::memory_order_acq_rel);
    if (index >= m_Capacity) {
        m_Count.fetch_sub(1, std::memory_order_acq_rel);
        return false;
    }
    m_Items[index].m_Key = key;
    m_Items[index].m_Item = record;
    m_PositionCounts[position].fetch_add(1, std::memory_order_relaxed);
    return true;
}

SAddItemResult CBatchedRenderQueue::AddItem(CSurface* surface, IMaterial* material, CEntity* entity, float distance,
                                            uint64_t word0, uint64_t word1, uint64_t objectKey, uint32_t sortValue,
                                            uint32_t blockSize, uint32_t blockAlignment, uint64_t excludedLists,
                                            bool force)
{
    SAddItemResult result;
    if (material == nullptr)
        return result;
    const uint32_t passCount = material->GetPassCount();
    const uint8_t fallback = material->GetFallbackPassIndex();
    const uint16_t sortId = material->GetSortId();
    const bool withBlock = blockSize > 0;
    if (blockAlignment < 8)
        blockAlignment = 8;
    if ((blockAlignment & (blockAlignment - 1)) != 0)
        return result;
    void* block = nullptr;

    // Adds one record and item for `pass` in `listId`; false ends the call.
    auto add = [&](IMaterialPass* pass, uint8_t listId) -> bool {
        const uint32_t position = m_Positions[listId];
        size_t size = PLAIN_RECORD;
        if (withBlock)
            size = block == nullptr ? BLOCK_RECORD + blockSize + (blockAlignment > 8 ? blockAlignment - 8 : 0)
                                    : BLOCK_RECORD;
        auto* record = static_cast<SRenderItem*>(CFrameMemory::Get().Alloc(size));
        if (record == nullptr)
            return false;
        FillRecord(record, surface, pass, entity, word0, word1, objectKey);
        if (withBlock) {
            if (block == nullptr) {
                const uintptr_t header = reinterpret_cast<uintptr_t>(record) + BLOCK_RECORD;
                block = reinterpret_cast<void*>((header + blockAlignment - 1) & ~uintptr_t(blockAlignment - 1));
            }
            record->m_BlockOffset = static_cast<uint8_t*>(block) - reinterpret_cast<uint8_t*>(record);
        }
        if (!PutItem(MakeKey(position, listId, sortValue, sortId, objectKey, distance), record, position))
            return false;
        result.m_Lists |= uint64_t(1) << listId;
        return true;
    };
    auto served = [&](uint8_t listId) {
        return listId < MAX_LISTS && m_Positions[listId] != NOT_SERVED && (excludedLists >> listId & 1) == 0;
    };

    bool full = false;
    if (!force && passCount <= m_ListCount) {
        for (uint32_t i = 0; i < passCount && !full; ++i) {
            IMaterialPass* pass = material->GetPassAt(i);
            if (PassFlags(pass) & NOT_QUEUED_FLAG)
                continue;
            const uint8_t listId = material->GetPassTechnique(i);
            if (!served(listId))
                continue;
            if (!add(pass, listId)) {
                full = true;
                break;
            }
            // The fallback pass also stands in for list 1.
            if (i == fallback && listId != 1 && served(1) && !add(pass, 1))
                full = true;
        }
    }
    else {
        for (uint32_t p = 0; p < m_ListCount && !full; ++p) {
            const uint8_t listId = m_ListIds[p];
            if (listId >= MAX_LISTS || (excludedLists >> listId & 1) != 0)
                continue;
            IMaterialPass* pass = nullptr;
            for (uint32_t i = 0; i < passCount && pass == nullptr; ++i)
                if (material->GetPassTechnique(i) == listId)
                    pass = material->GetPassAt(i);
            if (pass == nullptr && listId == 1 && fallback != IMaterial::NO_FALLBACK && fallback < passCount)
                pass = material->GetPassAt(fallback);
            if (pass == nullptr && force && passCount > 0)
                pass = material->GetPassAt(0);
            if (pass == nullptr || (PassFlags(pass) & NOT_QUEUED_FLAG))
                continue;
            full = !add(pass, listId);
        }
    }
    if (full)
        return SAddItemResult{};
    result.m_Block = block;
    return result;
}

void CBatchedRenderQueue::AddItemUnsorted(CSurface* surface, IMaterial* material, CEntity* entity, uint64_t word0,
                                          uint64_t word1)
{
    if (surface == nullptr || material == nullptr || entity == nullptr)
        return;
    for (uint32_t p = 0; p < m_ListCount; ++p) {
        IMaterialPass* pass = material->GetPass(m_ListIds[p]);
        if (pass == nullptr)
            continue;
        auto* record = static_cast<SRenderItem*>(CFrameMemory::Get().Alloc(PLAIN_RECORD));
        if (record == nullptr)
            return;
        FillRecord(record, surface, pass, entity, word0, word1, 0);
        if (!PutItem(uint64_t(p) << 58, record, p))
            return;
    }
}

void CBatchedRenderQueue::Merge(IHLRenderQueue* otherQueue)
{
    auto* other = static_cast<CBatchedRenderQueue*>(otherQueue);
    if (other == nullptr || other == this || other->IsSkipped())
        return;
    const uint32_t n = other->GetItemCount();
    if (n > 0) {
        const uint32_t start = m_Count.fetch_add(n, std::memory_order_acq_rel);
        if (uint64_t(start) + n > m_Capacity) {
            m_Count.fetch_sub(n, std::memory_order_acq_rel);
        }
        else {
            std::memcpy(m_Items + start, other->m_Items, size_t(n) * sizeof(SRenderItemSort));
            for (uint32_t p = 0; p < MAX_LISTS; ++p)
                m_PositionCounts[p].fetch_add(other->m_PositionCounts[p].load(), std::memory_order_relaxed);
        }
    }
    other->SetFinished(true);
}

uint32_t CBatchedRenderQueue::GetListItemCount(uint8_t listId)
{
    const uint8_t position = GetPosition(listId);
    return position == NOT_SERVED ? 0 : m_PositionCounts[position].load();
}

uint64_t CBatchedRenderQueue::GetMemoryUsage() { return uint64_t(m_Capacity) * 16 + sizeof(*this); }

void CBatchedRenderQueue::Sort(uint32_t flag)
{
    const uint32_t count = GetItemCount();
    if (flag == 0 || count < 2)
        return;
    const bool shuffled = g_Renderer != nullptr && g_Renderer->GetRenderOptions() != nullptr &&
                          (g_Renderer->GetRenderOptions()->m_Flags & 4) != 0;
    if (!shuffled) {
        if (!RadixSort64(reinterpret_cast<SRadixRecord64*>(m_Items), count))
            std::stable_sort(m_Items, m_Items + count,
                             [](const SRenderItemSort& a, const SRenderItemSort& b) { return a.m_Key < b.m_Key; });
        return;
    }
    // Debugging order dependence: the upper 48 bits decide, equal ones come
    // out in random order.
    std::sort(m_Items, m_Items + count,
              [](const SRenderItemSort& a, const SRenderItemSort& b) { return (a.m_Key >> 16) < (b.m_Key >> 16); });
    static thread_local std::minstd_rand s_Random(std::random_device{}());
    for (uint32_t i = 0; i < count;) {
        uint32_t j = i + 1;
        while (j < count && (m_Items[j].m_Key >> 16) == (m_Items[i].m_Key >> 16))
            ++j;
        std::shuffle(m_Items + i, m_Items + j, s_Random);
        i = j;
    }
}

void CBatchedRenderQueue::RebaseItems(intptr_t delta)
{
    const uint32_t count = GetItemCount();
    for (uint32_t i = 0; i < count; ++i)
        m_Items[i].m_Item = reinterpret_cast<SRenderItem*>(reinterpret_cast<intptr_t>(m_Items[i].m_Item) + delta);
}
