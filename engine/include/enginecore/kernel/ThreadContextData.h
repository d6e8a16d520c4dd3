#pragma once
// Frame data kept twice: the simulation writes the simulation copy, the
// render side reads the render copy, and once per frame the synchronisation
// copies every changed node's simulation copy over its render copy.
//
// A thread's context index decides which copy it reads: 2 (render) reads the
// render copy, 0 (neutral) and 1 (simulation) the simulation copy. Writes
// always go to the simulation copy and first register the node as changed in
// the block of the writing thread's thread group.
//
// Access rules for every class with frame data: read through Get(); write
// through Edit()/Set() (which register the node); a node that dies while
// registered releases its entry in its destructor.
#include "enginecore/kernel/ThreadContextManager.h"

#include <atomic>
#include <cstdint>

/// The base of every frame-data node: its copy operation and its slot word
/// (the registration state; see CThreadContextManager).
class CThreadContextDataNodeBase {
public:
    static constexpr uint32_t STATE_CLEAN = 0xFFFFFFFFu;       ///< not registered since the last sync
    static constexpr uint32_t STATE_SYNCING = 0xFFFFFFFEu;     ///< its copy operation runs now
    static constexpr uint32_t STATE_CHANGED = 0xFFFFFFFDu;     ///< written while being copied: copy again
    static constexpr uint32_t STATE_REGISTERING = 0xFFFFFFFCu; ///< claimed, entry not yet stored

    /// Copies the simulation copy over the render copy of `kind` (1 or 2).
    virtual void SyncContextData(uint32_t kind) = 0;
    virtual ~CThreadContextDataNodeBase() = default;

    CThreadContextDataNodeBase() = default;
    // A copy is a new node: it starts clean whatever the source's state.
    CThreadContextDataNodeBase(const CThreadContextDataNodeBase&) noexcept {}
    CThreadContextDataNodeBase& operator=(const CThreadContextDataNodeBase&) noexcept { return *this; }

    uint32_t GetSlotWord() const noexcept { return m_Slot.load(std::memory_order_acquire); }

    std::atomic<uint32_t> m_Slot{STATE_CLEAN};
};

/// A node of copy kind `Kind` (1 frame data, 2 render data) and walk order
/// `Order` (0: the sync spreads it over the workers; 1: only the thread that
/// starts the sync copies it).
template <uint32_t Kind, uint32_t Order = 0>
class CThreadContextDataNode : public CThreadContextDataNodeBase {
    static_assert(Kind == 1 || Kind == 2, "copy kinds are 1 and 2");
    static_assert(Order == 0 || Order == 1, "walk orders are 0 and 1");

public:
    /// Registers the node as changed in the calling thread's group block
    /// (nothing when the thread has no block).
    void MarkChanged() noexcept
    {
        if (m_Slot.load(std::memory_order_acquire) >= STATE_SYNCING)
            CThreadContextManager::RegisterNode(CThreadContextManager::GetGroupContext(), this, Kind, Order);
    }

protected:
    CThreadContextDataNode() = default;
    CThreadContextDataNode(const CThreadContextDataNode&) = default;
    CThreadContextDataNode& operator=(const CThreadContextDataNode&) = default;
    ~CThreadContextDataNode() override
    {
        const uint32_t slot = m_Slot.load(std::memory_order_acquire);
        if (slot <= 0xFFFFFFFBu) {
            if (SThreadContextBlock* block = CThreadContextManager::GetGroupContext())
                CThreadContextManager::ReleaseNode(block, slot, Kind, Order);
        }
        m_Slot.store(STATE_CLEAN, std::memory_order_relaxed);
    }
};

/// A record of type T kept as a simulation copy and a render copy.
template <class T, uint32_t Kind = 1, uint32_t Order = 0>
class CThreadContextData : public CThreadContextDataNode<Kind, Order> {
public:
    /// A node whose copy operation does nothing.
    class CDummyNode : public CThreadContextDataNode<Kind, Order> {
    public:
        void SyncContextData(uint32_t) override {}
    };

    CThreadContextData() : m_Data{T(), T()} {}
    explicit CThreadContextData(const T& value) : m_Data{value, value} {}

    /// The copy the calling thread's context sees.
    const T& Get() const noexcept
    {
        return m_Data[CThreadContextManager::GetContextIndex() == CThreadContextManager::CONTEXT_RENDER ? 1 : 0];
    }
    /// The simulation copy, for writing; registers the node first.
    T& Edit() noexcept
    {
        this->MarkChanged();
        return m_Data[0];
    }
    void Set(const T& value) noexcept { Edit() = value; }

    const T& GetSimulationCopy() const noexcept { return m_Data[0]; }
    const T& GetRenderCopy() const noexcept { return m_Data[1]; }

    void SyncContextData(uint32_t) override { m_Data[1] = m_Data[0]; }

private:
    T m_Data[2];
};
