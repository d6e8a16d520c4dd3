#pragma once
// The command list: render contexts write compact commands into it without
// locks; the frame submission translates them into a Vulkan command buffer.
// A command starts with its byte size (always a multiple of 8) and its opcode,
// 32 bits each; the payload follows, with pointers 8-byte aligned.
#include <cstdint>
#include <cstring>

namespace ERCommand {
enum TYPE : uint32_t {
    End = 0,
    UpdateBuffer = 2,
    GenerateMips = 3,
    SetRasterizerState = 4,
    SetViewport = 5,
    SetScissorRect = 6,
    ClearRenderTarget = 7,
    ClearDepthStencil = 8,
    SetBlendState = 9,
    SetDepthStencilState = 10,
    SetRenderTargets = 11,
    SetVertexBuffer = 12,
    SetInputLayout = 13,
    SetTopology = 14,
    SetIndexBuffer = 15,
    SetVertexShader = 16,
    SetPixelShader = 17,
    SetComputeShader = 18,
    SetGeometryShader = 19,
    SetDomainShader = 20,
    SetHullShader = 21,
    SetSamplersVS = 22,        ///< 22-27: samplers of the vertex, pixel, compute, geometry, domain, hull stage
    SetShaderResourcesVS = 28, ///< 28-33, same stage order
    SetConstantBufferVS = 34,  ///< 34-39, same stage order
    SetComputeTargets = 40,
    DrawInstanced = 41,
    Draw = 42,
    DrawIndexedInstanced = 43,
    DrawIndexed = 44,
    Dispatch = 45,
    ReleaseObject = 46,
    Present = 47,
    RenderDepthOfField = 48,
    RenderAmbientOcclusion = 49,
    RenderShadowBuffer = 50,
    COUNT = 51,
};
}

struct RCommandList {
    uint8_t* m_Storage = nullptr;
    uint64_t m_Capacity = 0;
    uint8_t* m_End = nullptr;   ///< storage + capacity
    uint8_t* m_Write = nullptr; ///< where the next command goes
};

namespace rdx {

constexpr uint64_t COMMAND_LIST_INITIAL_CAPACITY = 0x180000;
constexpr uint64_t COMMAND_LIST_GROWTH = 0x20000;

/// A new, empty list; null when its storage cannot be had.
RCommandList* CommandListCreate();
void CommandListDestroy(RCommandList* list);

/// Grows the list so that `size` more bytes fit: fixed-size commands by
/// exactly 128 KiB, data-sized ones by max(size, 128 KiB) rounded to 16.
/// False (and the list unchanged) when memory runs out.
bool CommandListGrow(RCommandList* list, uint64_t size, bool dataSized);

/// Room for one command of `size` bytes with its header written; the write
/// position moves past it. Null when the list cannot grow (logged).
inline uint8_t* CommandListAppend(RCommandList* list, uint32_t size, uint32_t opcode, bool dataSized = false)
{
    if (list->m_Write + size >= list->m_End && !CommandListGrow(list, size, dataSized))
        return nullptr;
    uint8_t* at = list->m_Write;
    const uint32_t header[2] = {size, opcode};
    std::memcpy(at, header, sizeof(header));
    list->m_Write = at + size;
    return at;
}

/// Bytes of a command of a data-dependent size: rounded up to 8.
constexpr uint32_t CommandSize(uint64_t bytes) { return static_cast<uint32_t>((bytes + 7) & ~uint64_t(7)); }

template <class T>
inline void Put(uint8_t* command, uint32_t offset, const T& value)
{
    std::memcpy(command + offset, &value, sizeof(T));
}

template <class T>
inline T Get(const uint8_t* command, uint32_t offset)
{
    T value;
    std::memcpy(&value, command + offset, sizeof(T));
    return value;
}

/// The end command; the list stays where it is.
inline void CommandWriteEnd(RCommandList* list) { CommandListAppend(list, 8, ERCommand::End); }

/// A non-indexed draw: vertex count and first vertex.
inline void CommandWriteDraw(RCommandList* list, uint32_t vertexCount, uint32_t firstVertex)
{
    if (uint8_t* c = CommandListAppend(list, 16, ERCommand::Draw)) {
        Put<uint32_t>(c, 8, vertexCount);
        Put<uint32_t>(c, 12, firstVertex);
    }
}

/// Clears a colour target (an RVkImage) to four floats.
void CommandWriteClearRenderTarget(RCommandList* list, void* view, const float colour[4]);
/// Clears a depth-stencil target: flags 1 depth, 2 stencil.
void CommandWriteClearDepthStencil(RCommandList* list, void* view, uint32_t flags, float depth, uint8_t stencil);
void CommandWriteViewport(RCommandList* list, const float values[6]);
void CommandWriteScissor(RCommandList* list, int32_t left, int32_t top, int32_t right, int32_t bottom);
/// Binds colour targets and an optional depth target.
void CommandWriteRenderTargets(RCommandList* list, uint32_t count, void* const* views, void* depthView);
/// Copies `count` bytes into a buffer at `offset` when the command runs.
void CommandWriteUpdateBuffer(RCommandList* list, void* buffer, uint32_t offset, const void* data, uint32_t count,
                              uint32_t mapMode);
/// Releases a device object when the command runs.
void CommandWriteRelease(RCommandList* list, void* object);
/// Presents a window's swap chain; null is the main window.
void CommandWritePresent(RCommandList* list, void* window);

/// Bytes in use.
inline uint64_t CommandListUsed(const RCommandList* list)
{
    return static_cast<uint64_t>(list->m_Write - list->m_Storage);
}

/// Forgets every recorded command.
inline void CommandListRewind(RCommandList* list) { list->m_Write = list->m_Storage; }

} // namespace rdx
