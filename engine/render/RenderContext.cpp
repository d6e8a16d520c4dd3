#include "enginecore/render/RenderContext.h"

#include "enginecore/render/RBridge.h"

CRenderContext::CRenderContext(SRenderContext* backEnd, bool deferred) : m_BackEnd(backEnd), m_Deferred(deferred) {}

CRenderContext::~CRenderContext()
{
    if (m_Deferred && m_BackEnd != nullptr && g_RendererAPI != nullptr && RApi()->RDestroyRenderContext != nullptr)
        RApi()->RDestroyRenderContext(&m_BackEnd);
}

void CRenderContext::Reset() { ++m_ResetCount; }

void CRenderContext::ClearCounters()
{
    for (uint32_t& c : m_Counters)
        c = 0;
}
