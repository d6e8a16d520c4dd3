#pragma once
// Batched render queues: the draw items of one rendering pass, collected from
// many producers, sorted by a packed 64-bit key and executed on a render
// context (IHLRenderContext::ExecuteQueue), optionally split into chunks
// recorded in parallel on deferred contexts and submitted in chunk order.
#include "enginecore/Export.h"

#include <cstdint>

class CSurface;
class CTexture;
class CCamera;
class CVarSet;
class IMaterial;
class IMaterialPass;
class IHLRenderContext;
class CRenderContext;
struct RRenderTargetSet;

/// One sorted entry: the key and the item record in frame memory.
struct SRenderItemSort {
    uint64_t m_Key;
    struct SRenderItem* m_Item;
};
static_assert(sizeof(SRenderItemSort) == 16, "items sort as 16-byte records");

/// An item record (48 bytes; 56 plus the producer's block when it asked for one).
struct SRenderItem {
    CSurface* m_Surface;
    IMaterialPass* m_Pass;
    class CEntity* m_Entity;
    uint64_t m_Words[2];
    uint64_t m_ObjectKey;
    int64_t m_BlockOffset; ///< only present in records with a per-item block

    void* GetBlock() { return reinterpret_cast<uint8_t*>(this) + m_BlockOffset; }
};

/// The pipeline state a split queue hands to each chunk.
struct SCapturedState {
    static constexpr uint32_t TABLE_SIZE = 256;
    CTexture* m_Textures[TABLE_SIZE] = {};
    void* m_ResourceViews[TABLE_SIZE] = {};
    RRenderTargetSet* m_Targets = nullptr;
    uint32_t m_ViewFlags = 0;
    CVarSet* m_VariableSet = nullptr;
    class IHLRenderQueue* m_Queue = nullptr;
    uint8_t m_VariantB = 0;
    uint32_t m_ShaderOverrideMode = 0;
    const CCamera* m_Camera = nullptr;
    int32_t m_Viewport[4] = {};
    float m_ViewportDepth[2] = {0.0f, 1.0f};
    bool m_HasViewport = false; ///< cleared by a render-target command: jobs take the full target
    uint8_t m_Jitter = 0;
};

/// What a queue follows when it has a view: the lists in order and the
/// callbacks run before each list (a post-process effect's commands).
/// Callback index -1 is the view's main callbacks, i the callbacks that
/// follow list i.
class ENGINE_API IRenderQueueView {
public:
    virtual ~IRenderQueueView() = default;
    virtual uint32_t GetListCount() const = 0;
    virtual uint8_t GetListId(uint32_t position) const = 0;
    virtual bool HasListCallbacks(int32_t index) const = 0;
    virtual void RunListCallbacks(int32_t index, IHLRenderContext* context) = 0;
    /// Run on the splitting thread when a split enters callback `index`:
    /// applies what the callbacks set to the state the chunks start from.
    virtual void PrepareListCallbacks(int32_t /*index*/, SCapturedState& /*state*/) {}
};

/// What AddItem reports.
struct SAddItemResult {
    void* m_Block = nullptr; ///< the per-item block, null when none was asked for
    uint64_t m_Lists = 0;    ///< mask of the list ids that received the item
};

class ENGINE_API IHLRenderQueue {
public:
    static constexpr uint32_t MAX_LISTS = 64;
    static constexpr uint8_t NOT_SERVED = 0xFF;

    virtual void Reserved0() {}
    virtual ~IHLRenderQueue() = default;
    virtual void SetView(IRenderQueueView* view, uint8_t listId) = 0;
    virtual void Sort(uint32_t flag) = 0;
    virtual SAddItemResult AddItem(CSurface* surface, IMaterial* material, CEntity* entity, float distance,
                                   uint64_t word0, uint64_t word1, uint64_t objectKey, uint32_t sortValue,
                                   uint32_t blockSize, uint32_t blockAlignment, uint64_t excludedLists, bool force) = 0;
    virtual void AddItemUnsorted(CSurface* surface, IMaterial* material, CEntity* entity, uint64_t word0,
                                 uint64_t word1) = 0;
    virtual void Merge(IHLRenderQueue* other) = 0;
    virtual bool IsSkipped() = 0;
    virtual uint32_t GetListItemCount(uint8_t listId) = 0;
    virtual uint64_t GetMemoryUsage() = 0;
    virtual void Reserved10() {}
};
