#pragma once
// The fake back end's real-memory buffers behind a renderer whose dynamic
// slots go to one set of dynamic buffers (everything else: the null renderer).
#include "../FakeBackEnd.h"
#include "enginecore/render/NullRenderer.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/dynamic/DynamicBuffers.h"
#include "enginecore/render/surfaces/SurfaceManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class CDynamicTestRenderer : public CNullRenderer {
public:
    explicit CDynamicTestRenderer(CDynamicBuffers* buffers) : m_Buffers(buffers) {}
    bool IsNullRenderer() override { return false; }
    void* AllocDynamicVertices(uint32_t* offset, uint64_t size, uint32_t alignment) override
    {
        return m_Buffers->AllocVertices(offset, size, alignment);
    }
    void UnlockDynamicVertices(void* block) override { m_Buffers->UnlockVertices(block); }
    void* AllocDynamicIndices(uint32_t* offset, uint64_t size, uint32_t alignment) override
    {
        return m_Buffers->AllocIndices(offset, size, alignment);
    }
    void UnlockDynamicIndices(void* block) override { m_Buffers->UnlockIndices(block); }
    void* GetDynamicVertexBuffer() override { return m_Buffers->GetVertexBuffer(); }
    void* GetDynamicIndexBuffer() override { return m_Buffers->GetIndexBuffer(); }
    CDynamicBuffers* m_Buffers;
};

class DynamicFixture : public testing::Test {
protected:
    void SetUp() override
    {
        FakeBackEnd::Get().Reset();
        m_Ops = FakeBackEnd::Get().MakeOps();
        m_Api.m_Ops = &m_Ops;
        m_SavedApi = g_RendererAPI;
        g_RendererAPI = &m_Api;
        m_Surfaces = std::make_unique<CSurfaceManager>(false);
    }
    void TearDown() override
    {
        g_Renderer = m_SavedRenderer;
        m_Renderer.reset();
        m_Buffers.reset();
        m_Surfaces.reset();
        g_RendererAPI = m_SavedApi;
    }
    /// Dynamic buffers of the given sizes, created, behind g_Renderer.
    void UseBuffers(uint32_t sets, uint32_t vertexBytes = 1 << 20, uint32_t indexBytes = 1 << 16)
    {
        m_Buffers = std::make_unique<CDynamicBuffers>(sets, vertexBytes, indexBytes);
        m_Buffers->Create();
        m_Renderer = std::make_unique<CDynamicTestRenderer>(m_Buffers.get());
        m_SavedRenderer = g_Renderer;
        g_Renderer = m_Renderer.get();
    }
    /// A dynamic surface of the given element descriptor words.
    CSurface* Make(std::vector<uint32_t> descs)
    {
        return m_Surfaces->CreateSurface(63, "dyn", descs.data(), static_cast<uint8_t>(descs.size()), 0, nullptr, 0, 0);
    }
    uint8_t* VertexBytes() { return FakeBackEnd::BufferOf(m_Buffers->GetVertexBuffer())->m_Bytes.data(); }
    uint8_t* IndexBytes() { return FakeBackEnd::BufferOf(m_Buffers->GetIndexBuffer())->m_Bytes.data(); }

    SRendererAPIOps m_Ops{};
    SRendererAPI m_Api{};
    SRendererAPI* m_SavedApi = nullptr;
    IHLRenderer* m_SavedRenderer = nullptr;
    std::unique_ptr<CSurfaceManager> m_Surfaces;
    std::unique_ptr<CDynamicBuffers> m_Buffers;
    std::unique_ptr<CDynamicTestRenderer> m_Renderer;
};
