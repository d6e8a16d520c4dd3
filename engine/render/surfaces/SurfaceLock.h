#pragma once
// The renderer lock around back-end work of the surface code: taken with a
// label only while a renderer object exists.
#include "enginecore/render/HLRenderer.h"
#include "enginecore/render/RBridge.h"

class CSurfaceRendererLock {
public:
    explicit CSurfaceRendererLock(const char* label) : m_Renderer(g_Renderer)
    {
        if (m_Renderer != nullptr)
            m_Renderer->AcquireRenderer(label);
    }
    ~CSurfaceRendererLock()
    {
        if (m_Renderer != nullptr)
            m_Renderer->ReleaseRenderer();
    }
    CSurfaceRendererLock(const CSurfaceRendererLock&) = delete;
    CSurfaceRendererLock& operator=(const CSurfaceRendererLock&) = delete;

private:
    IHLRenderer* m_Renderer;
};

/// Zero-filled, 16-byte aligned system copy; null for 0 bytes or no memory.
uint8_t* AllocSystemCopy(uint64_t bytes);
void FreeSystemCopy(uint8_t* copy);
