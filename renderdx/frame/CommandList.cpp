// Storage and growth of command lists, and the writers of the commands the
// frame and window code record.
#include "frame/CommandList.h"

#include "vfsys/Log.h"

#include <cstdlib>
#include <new>

namespace rdx {

namespace {

uint8_t* AllocateBlock(uint64_t bytes)
{
    return static_cast<uint8_t*>(std::aligned_alloc(16, static_cast<size_t>((bytes + 15) & ~uint64_t(15))));
}

} // namespace

RCommandList* CommandListCreate()
{
    RCommandList* list = new (std::nothrow) RCommandList;
    if (list == nullptr)
        return nullptr;
    list->m_Storage = AllocateBlock(COMMAND_LIST_INITIAL_CAPACITY);
    if (list->m_Storage == nullptr) {
        delete list;
        return nullptr;
    }
    list->m_Capacity = COMMAND_LIST_INITIAL_CAPACITY;
    list->m_End = list->m_Storage + list->m_Capacity;
    list->m_Write = list->m_Storage;
    return list;
}

void CommandListDestroy(RCommandList* list)
{
    if (list == nullptr)
        return;
    std::free(list->m_Storage);
    delete list;
}

bool CommandListGrow(RCommandList* list, uint64_t size, bool dataSized)
{
    uint64_t growth = COMMAND_LIST_GROWTH;
    if (dataSized)
        growth = ((size > COMMAND_LIST_GROWTH ? size : COMMAND_LIST_GROWTH) + 15) & ~uint64_t(15);
    const uint64_t used = CommandListUsed(list);
    const uint64_t capacity = list->m_Capacity + growth;
    uint8_t* storage = AllocateBlock(capacity);
    if (storage == nullptr) {
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "Command list cannot grow to %llu bytes; command dropped.\n",
                 static_cast<unsigned long long>(capacity));
        return false;
    }
    std::memcpy(storage, list->m_Storage, static_cast<size_t>(used));
    std::free(list->m_Storage);
    list->m_Storage = storage;
    list->m_Capacity = capacity;
    list->m_End = storage + capacity;
    list->m_Write = storage + used;
    return true;
}

void CommandWriteClearRenderTarget(RCommandList* list, void* view, const float colour[4])
{
    if (uint8_t* c = CommandListAppend(list, 40, ERCommand::ClearRenderTarget)) {
        Put<void*>(c, 8, view);
        std::memcpy(c + 16, colour, 16);
        Put<uint64_t>(c, 32, 0);
    }
}

void CommandWriteClearDepthStencil(RCommandList* list, void* view, uint32_t flags, float depth, uint8_t stencil)
{
    if (uint8_t* c = CommandListAppend(list, 32, ERCommand::ClearDepthStencil)) {
        std::memset(c + 8, 0, 24);
        Put<void*>(c, 8, view);
        Put<uint32_t>(c, 16, flags);
        Put<float>(c, 20, depth);
        Put<uint8_t>(c, 24, stencil);
    }
}

void CommandWriteViewport(RCommandList* list, const float values[6])
{
    if (uint8_t* c = CommandListAppend(list, 32, ERCommand::SetViewport))
        std::memcpy(c + 8, values, 24);
}

void CommandWriteScissor(RCommandList* list, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (uint8_t* c = CommandListAppend(list, 24, ERCommand::SetScissorRect)) {
        Put<int32_t>(c, 8, left);
        Put<int32_t>(c, 12, top);
        Put<int32_t>(c, 16, right);
        Put<int32_t>(c, 20, bottom);
    }
}

void CommandWriteRenderTargets(RCommandList* list, uint32_t count, void* const* views, void* depthView)
{
    const uint32_t size = 24 + 8 * count;
    if (uint8_t* c = CommandListAppend(list, size, ERCommand::SetRenderTargets, true)) {
        Put<uint32_t>(c, 8, count);
        Put<uint32_t>(c, 12, 0);
        Put<void*>(c, 16, depthView);
        if (count != 0)
            std::memcpy(c + 24, views, 8 * static_cast<size_t>(count));
    }
}

void CommandWriteUpdateBuffer(RCommandList* list, void* buffer, uint32_t offset, const void* data, uint32_t count,
                              uint32_t mapMode)
{
    const uint32_t size = CommandSize(32ull + count);
    if (uint8_t* c = CommandListAppend(list, size, ERCommand::UpdateBuffer, true)) {
        Put<void*>(c, 8, buffer);
        Put<uint32_t>(c, 16, offset);
        Put<uint32_t>(c, 20, count);
        Put<uint32_t>(c, 24, mapMode);
        Put<uint32_t>(c, 28, 0);
        if (count != 0)
            std::memcpy(c + 32, data, count);
    }
}

void CommandWriteRelease(RCommandList* list, void* object)
{
    if (uint8_t* c = CommandListAppend(list, 16, ERCommand::ReleaseObject))
        Put<void*>(c, 8, object);
}

void CommandWritePresent(RCommandList* list, void* window)
{
    if (uint8_t* c = CommandListAppend(list, 16, ERCommand::Present))
        Put<void*>(c, 8, window);
}

} // namespace rdx
