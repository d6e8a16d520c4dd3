#pragma once
// The part of a render context that frame submission and the window code
// use: its command list, its current targets and its cached pipeline state.
// The immediate context is module-wide; deferred contexts record on job threads.
#include "enginecore/render/RendererApi.h"

#include <cstdint>

struct RCommandList;

namespace rdx {
struct RVkImage;
struct RResourceView;
struct RInputLayout;
struct SRenderWindow;
struct SConstantBufferSet;
}
struct RSamplerState;

struct SRenderContext {
    RCommandList* m_List = nullptr;
    rdx::RVkImage* m_BackBuffer = nullptr;  ///< current back-buffer texture and view
    rdx::RVkImage* m_DepthView = nullptr;   ///< main depth view
    rdx::SRenderWindow* m_Window = nullptr; ///< current window record, null for the main one
    RRenderTargetSet* m_TargetSet = nullptr;

    // Cached pipeline values; "nothing bound" after ForgetState.
    void* m_Shaders[6] = {};
    const void* m_InputLayoutDesc = nullptr;
    void* m_InputLayout = nullptr;
    void* m_IndexBuffer = nullptr;
    void* m_BlendState = nullptr;
    void* m_DepthStencilState = nullptr;
    void* m_RasterizerState = nullptr;
    float m_BlendFactor[4] = {};
    uint32_t m_StencilReference = 0;
    uint32_t m_ResourceCounts[6] = {};
    uint32_t m_Topology = 8;

    // Resource tables, stage order pixel, vertex, geometry, hull, domain, compute.
    rdx::RResourceView* m_Resources[6][16] = {};
    RTexture* m_Sources[6][16] = {}; ///< textures the views came from (streaming reports)
    RSamplerState* m_Samplers[6][16] = {};
    uint32_t m_Stats[3] = {};
    rdx::SConstantBufferSet* m_Constants = nullptr;
    bool m_Immediate = false;
    // Streaming request of the context.
    bool m_StreamingPending = true;
    uint8_t m_StreamingLevels = 0;
    uint32_t m_StreamingValue = 0xFFFFFFFF;
};

namespace rdx {

/// Topology value that stands for "none set".
constexpr uint32_t NO_TOPOLOGY = 8;

/// The module's immediate render context.
SRenderContext& ImmediateContext();

/// Sets every cached pipeline value to nothing bound and drops the current target set.
void ForgetState(SRenderContext& context);

/// Gives a context a list: also its constant buffers' list, with their
/// bindings recorded at its start and their shadows clean.
void AttachCommandList(SRenderContext& context, RCommandList* list);

} // namespace rdx
