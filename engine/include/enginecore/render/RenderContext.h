#pragma once
// The front end's render context over one back-end context (the immediate
// one or a deferred one from the pool). Only what the renderer object needs
// so far: the thread-context node it records for, its counters and reset.
#include "enginecore/Export.h"

#include <cstdint>

struct SRenderContext;

class ENGINE_API CRenderContext {
public:
    /// `deferred`: the context owns its back-end context and destroys it.
    CRenderContext(SRenderContext* backEnd, bool deferred);
    ~CRenderContext();
    CRenderContext(const CRenderContext&) = delete;
    CRenderContext& operator=(const CRenderContext&) = delete;

    void SetThreadNode(void* node) { m_ThreadNode = node; }
    void* GetThreadNode() const { return m_ThreadNode; }
    /// Forgets the cached state.
    void Reset();
    void ClearCounters();

    SRenderContext* GetBackEnd() const { return m_BackEnd; }
    bool IsDeferred() const { return m_Deferred; }
    uint32_t GetResetCount() const { return m_ResetCount; }

    uint32_t m_Counters[4] = {};

private:
    SRenderContext* m_BackEnd;
    void* m_ThreadNode = nullptr;
    uint32_t m_ResetCount = 0;
    bool m_Deferred;
};
