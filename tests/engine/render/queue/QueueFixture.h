#pragma once
// Queue tests' world: frame memory, materials with a pass list, entities and
// views that note what they draw into a per-context command list, and a back
// end whose submission appends a deferred context's list to its parent's.
#include "enginecore/render/RBridge.h"
#include "enginecore/render/RenderContext.h"
#include "enginecore/render/materials/Material.h"
#include "enginecore/render/NullRenderer.h"
#include "enginecore/render/queue/BatchedRenderQueue.h"
#include "enginecore/render/queue/Entity.h"
#include "enginecore/render/queue/FrameMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CTestPass : public IMaterialPass {
public:
    explicit CTestPass(uint32_t flags = 0) : m_Flags(flags) {}
    const void* GetProgram() const override { return nullptr; }
    void CommitState(CRenderContext&) override {}
    uint32_t GetFlags() const override { return m_Flags; }
    uint32_t m_Flags;
};

/// A material with passes of the given techniques.
class CTestMaterial : public IMaterial {
public:
    CTestMaterial(std::vector<uint8_t> techniques, uint8_t fallback = NO_FALLBACK, std::vector<uint32_t> flags = {})
        : m_Techniques(std::move(techniques)), m_Fallback(fallback)
    {
        for (size_t i = 0; i < m_Techniques.size(); ++i)
            m_Passes.push_back(std::make_unique<CTestPass>(i < flags.size() ? flags[i] : 0));
    }
    IMaterialPass* GetPass(uint32_t technique) override
    {
        for (size_t i = 0; i < m_Techniques.size(); ++i)
            if (m_Techniques[i] == technique)
                return m_Passes[i].get();
        if (technique == 1 && m_Fallback != NO_FALLBACK)
            return m_Passes[m_Fallback].get();
        return nullptr;
    }
    uint32_t GetPassCount() override { return uint32_t(m_Techniques.size()); }
    uint8_t GetPassTechnique(uint32_t i) override { return m_Techniques[i]; }
    IMaterialPass* GetPassAt(uint32_t i) override { return m_Passes[i].get(); }
    uint8_t GetFallbackPassIndex() override { return m_Fallback; }
    uint16_t GetSortId() override { return m_SortId; }
    std::vector<uint8_t> m_Techniques;
    uint8_t m_Fallback;
    uint16_t m_SortId = 0;
    std::vector<std::unique_ptr<CTestPass>> m_Passes;
};

/// Command lists per back-end context; a submission appends the child's.
class CCommandLog {
public:
    static CCommandLog& Get()
    {
        static CCommandLog s_Log;
        return s_Log;
    }
    void Note(const void* context, uint64_t what)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Lists[context].push_back(what);
    }
    void Submit(const void* parent, const void* child)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto& from = m_Lists[child];
        auto& to = m_Lists[parent];
        to.insert(to.end(), from.begin(), from.end());
        from.clear();
        m_Submissions.push_back(child);
    }
    std::vector<uint64_t> List(const void* context)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Lists[context];
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Lists.clear();
        m_Submissions.clear();
        m_Steps.clear();
        m_Targets.clear();
    }
    std::mutex m_Lock;
    std::map<const void*, std::vector<uint64_t>> m_Lists;
    std::vector<const void*> m_Submissions;
    std::vector<uint32_t> m_Steps;
    std::vector<const void*> m_Targets; ///< contexts that got a render-target command
};

/// Draws note 0x1000'0000 + the item's first producer word into the list of
/// the context's back end, and consume `m_Run` items at a time.
class CTestEntity : public CEntity {
public:
    uint32_t Draw(IHLRenderContext* context, SRenderItemSort* first, uint32_t left) override
    {
        return Note(context, first, left, 0x10000000);
    }
    uint32_t DrawInstanced(IHLRenderContext* context, SRenderItemSort* first, uint32_t left) override
    {
        return Note(context, first, left, 0x20000000);
    }
    uint32_t DrawBatch(IHLRenderContext* context, SRenderItemSort* first, uint32_t left) override
    {
        return Note(context, first, left, 0x30000000);
    }
    uint32_t Note(IHLRenderContext* context, SRenderItemSort* first, uint32_t left, uint64_t kind)
    {
        const uint32_t n = left < m_Run ? left : m_Run;
        for (uint32_t i = 0; i < n; ++i)
            CCommandLog::Get().Note(context->GetDeviceContext(), kind + first[i].m_Item->m_Words[0]);
        return m_Answer >= 0 ? uint32_t(m_Answer) : n;
    }
    uint32_t m_Run = 1;
    int64_t m_Answer = -1; ///< 0 or more: answered instead of the items drawn
};

/// A view of the given lists; callbacks at the given indices note 0x4000'0000 + 16 + index.
class CTestView : public IRenderQueueView {
public:
    CTestView(std::vector<uint8_t> lists, std::vector<int32_t> callbacks)
        : m_Lists(std::move(lists)), m_Callbacks(std::move(callbacks))
    {
    }
    uint32_t GetListCount() const override { return uint32_t(m_Lists.size()); }
    uint8_t GetListId(uint32_t p) const override { return m_Lists[p]; }
    bool HasListCallbacks(int32_t index) const override
    {
        for (int32_t c : m_Callbacks)
            if (c == index)
                return true;
        return false;
    }
    void RunListCallbacks(int32_t index, IHLRenderContext* context) override
    {
        CCommandLog::Get().Note(context->GetDeviceContext(), 0x40000000 + 16 + index);
    }
    std::vector<uint8_t> m_Lists;
    std::vector<int32_t> m_Callbacks;
};

/// Hands out deferred contexts over fresh handles.
class CQueueTestRenderer : public CNullRenderer {
public:
    bool IsNullRenderer() override { return false; }
    CRenderContext* AcquireDeferredContext(void*) override
    {
        const uintptr_t handle = 0x100000 + 0x100 * m_NextHandle.fetch_add(1);
        m_Acquired.fetch_add(1);
        return new CRenderContext(reinterpret_cast<SRenderContext*>(handle), false);
    }
    void ReleaseDeferredContext(CRenderContext* context) override
    {
        m_Released.fetch_add(1);
        delete context;
    }
    std::atomic<uint32_t> m_NextHandle{1};
    std::atomic<uint32_t> m_Acquired{0};
    std::atomic<uint32_t> m_Released{0};
};

class QueueFixture : public testing::Test {
protected:
    static constexpr size_t FRAME_BYTES = 8u << 20;
    SRenderContext* const IMMEDIATE = reinterpret_cast<SRenderContext*>(uintptr_t(0x7000));

    void SetUp() override
    {
        m_Frame = std::aligned_alloc(16, FRAME_BYTES);
        CFrameMemory::Get().Attach(m_Frame, FRAME_BYTES);
        CCommandLog::Get().Reset();
        m_Ops = SRendererAPIOps{};
        m_Ops.RGetDeviceCaps = []() -> SDeviceCaps* { return &Caps(); };
        m_Ops.RSubmit = [](uint32_t step) {
            std::lock_guard<std::mutex> lock(CCommandLog::Get().m_Lock);
            CCommandLog::Get().m_Steps.push_back(step);
        };
        m_Ops.RSubmitRenderContext = [](SRenderContext* parent, SRenderContext* child) {
            CCommandLog::Get().Submit(parent, child);
        };
        m_Ops.RResetRenderContext = [](SRenderContext*) {};
        m_Ops.RCloseCommandList = [](SRenderContext*) -> void* { return nullptr; };
        m_Ops.RSetRenderTargets = [](SRenderContext* c, RRenderTargetSet*, uint32_t, uint32_t, float, uint32_t,
                                     uint32_t) {
            std::lock_guard<std::mutex> lock(CCommandLog::Get().m_Lock);
            CCommandLog::Get().m_Targets.push_back(c);
        };
        m_Ops.RSetViewport = [](SRenderContext*, const RViewport*) {};
        m_Ops.RGetRenderTargetSize = [](SRenderContext*, uint32_t* w, uint32_t* h) { *w = *h = 64; };
        Caps() = SDeviceCaps{};
        m_Api.m_Ops = &m_Ops;
        m_SavedApi = g_RendererAPI;
        g_RendererAPI = &m_Api;
        m_SavedRenderer = g_Renderer;
        g_Renderer = &m_Renderer;
        m_Context = std::make_unique<CRenderContext>(IMMEDIATE, false);
    }
    void TearDown() override
    {
        m_Context.reset();
        g_Renderer = m_SavedRenderer;
        g_RendererAPI = m_SavedApi;
        CFrameMemory::Get().Attach(nullptr, 0);
        std::free(m_Frame);
    }
    static SDeviceCaps& Caps()
    {
        static SDeviceCaps s_Caps;
        return s_Caps;
    }
    /// Adds an item for `material` with producer word `word`.
    SAddItemResult Add(CBatchedRenderQueue& q, IMaterial* material, uint64_t word, uint32_t sortValue = 0,
                       uint64_t excluded = 0, bool force = false)
    {
        return q.AddItem(&m_Surface, material, &m_Entity, 1.0f, word, 0, word * 977, sortValue, 0, 0, excluded, force);
    }

    void* m_Frame = nullptr;
    SRendererAPIOps m_Ops{};
    SRendererAPI m_Api{};
    SRendererAPI* m_SavedApi = nullptr;
    IHLRenderer* m_SavedRenderer = nullptr;
    CQueueTestRenderer m_Renderer;
    std::unique_ptr<CRenderContext> m_Context;
    CSurface& m_Surface = *reinterpret_cast<CSurface*>(m_SurfaceBytes);
    alignas(16) uint8_t m_SurfaceBytes[1024] = {};
    CTestEntity m_Entity;
};
