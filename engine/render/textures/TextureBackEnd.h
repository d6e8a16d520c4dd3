#pragma once
// How the texture code reaches the renderer and its back end: both may be
// absent (tools, tests, before start-up), which reads as "no device".
#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/RendererApi.h"

inline const SRendererAPIOps* TexOps() { return g_RendererAPI != nullptr ? g_RendererAPI->m_Ops : nullptr; }

/// The renderer lock for one body, with the label the lock records.
class CTexRendererLock {
public:
    explicit CTexRendererLock(const char* label) : m_Renderer(g_Renderer)
    {
        if (m_Renderer != nullptr)
            m_Renderer->AcquireRenderer(label);
    }
    ~CTexRendererLock()
    {
        if (m_Renderer != nullptr)
            m_Renderer->ReleaseRenderer();
    }
    CTexRendererLock(const CTexRendererLock&) = delete;
    CTexRendererLock& operator=(const CTexRendererLock&) = delete;

private:
    IHLRenderer* m_Renderer;
};

#define TEXLOG(level, function, ...) LOG_FUNC(level, "TexMgr", function, __VA_ARGS__)
