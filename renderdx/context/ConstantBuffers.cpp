// Constant buffers of render contexts: shadows, flushes, shared uploads and
// the binding commands.
#include "context/ConstantBuffers.h"

#include "context/Pipelines.h"
#include "device/Slots.h"
#include "device/VkDevice.h"
#include "frame/CommandList.h"
#include "frame/FrameQueue.h"
#include "frame/RenderContext.h"
#include "shaders/Shaders.h"
#include "vfsys/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace rdx {

namespace {

const uint32_t s_ShadowCapacity[6] = {32768, 32768, 64, 0, 0, 32768};

/// Opcode offset of a stage in the per-stage command groups (vertex, pixel,
/// compute, geometry, domain, hull).
const uint32_t s_StageOpcode[6] = {1, 0, 3, 5, 4, 2};

void WriteSetConstantBuffer(RCommandList* list, uint32_t stage, uint32_t slot, RUniformBuffer* buffer)
{
    if (uint8_t* c = CommandListAppend(list, 24, ERCommand::SetConstantBufferVS + s_StageOpcode[stage])) {
        Put<uint32_t>(c, 8, slot);
        Put<uint32_t>(c, 12, 0);
        Put<RUniformBuffer*>(c, 16, buffer);
    }
}

void FreeBuffer(CConstantBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    if (buffer->m_Device != nullptr)
        DeferRelease(buffer->m_Device);
    buffer->m_Device = nullptr;
    std::free(buffer->m_Shadow);
    buffer->m_Shadow = nullptr;
}

} // namespace

void RUniformBuffer::Release()
{
    DestroyBuffer(m_Geometry.m_Buffer);
    delete this;
}

bool CConstantBuffer::EnsureBufferSize(RCommandList* list, uint32_t size)
{
    if (m_DeviceSize >= size)
        return false;
    const uint32_t rounded = (size + 15) & ~15u;
    RUniformBuffer* made = new (std::nothrow) RUniformBuffer;
    if (made == nullptr ||
        !CreateBuffer(made->m_Geometry.m_Buffer, rounded, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, false)) {
        delete made;
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "CConstantBuffer::EnsureBufferSize",
                 "Failed to create constant buffer.\n");
        return false;
    }
    made->m_Geometry.m_Kind = 3;
    if (m_Device != nullptr) {
        if (list != nullptr)
            CommandWriteRelease(list, m_Device);
        else
            DeferRelease(m_Device);
    }
    m_Device = made;
    m_DeviceSize = rounded;
    return true;
}

SConstantBufferSet* CreateConstantBufferSet(RCommandList* list)
{
    SConstantBufferSet* set = new (std::nothrow) SConstantBufferSet;
    if (set == nullptr)
        return nullptr;
    set->m_List = list;
    for (uint32_t stage = 0; stage < 6; ++stage) {
        if (s_ShadowCapacity[stage] == 0)
            continue;
        CConstantBuffer* buffer = new (std::nothrow) CConstantBuffer;
        uint8_t* shadow = static_cast<uint8_t*>(std::aligned_alloc(16, s_ShadowCapacity[stage]));
        if (buffer == nullptr || shadow == nullptr) {
            delete buffer;
            std::free(shadow);
            DestroyConstantBufferSet(set);
            return nullptr;
        }
        std::memset(shadow, 0, s_ShadowCapacity[stage]);
        buffer->m_Kind = stage;
        buffer->m_Capacity = s_ShadowCapacity[stage];
        buffer->m_Shadow = shadow;
        set->m_Stages[stage] = buffer;
    }
    for (uint32_t i = 0; i < SHARED_BUFFERS; ++i) {
        set->m_Shared[i].m_Kind = 6;
        set->m_Shared[i].m_Slot = SHARED_SLOT_FIRST + i;
    }
    return set;
}

void DestroyConstantBufferSet(SConstantBufferSet* set)
{
    if (set == nullptr)
        return;
    for (CConstantBuffer*& buffer : set->m_Stages) {
        FreeBuffer(buffer);
        delete buffer;
        buffer = nullptr;
    }
    for (CConstantBuffer& buffer : set->m_Shared)
        FreeBuffer(&buffer);
    delete set;
}

void RecordBinding(RCommandList* list, const CConstantBuffer& buffer)
{
    if (buffer.m_Device == nullptr || list == nullptr)
        return;
    switch (buffer.m_Kind) {
    case EStage::PIXEL:
    case EStage::VERTEX:
    case EStage::COMPUTE: WriteSetConstantBuffer(list, buffer.m_Kind, buffer.m_Slot, buffer.m_Device); break;
    default:
        WriteSetConstantBuffer(list, EStage::VERTEX, buffer.m_Slot, buffer.m_Device);
        WriteSetConstantBuffer(list, EStage::PIXEL, buffer.m_Slot, buffer.m_Device);
        WriteSetConstantBuffer(list, EStage::COMPUTE, buffer.m_Slot, buffer.m_Device);
        break;
    }
}

void RecordAllBindings(SConstantBufferSet& set)
{
    for (CConstantBuffer* buffer : set.m_Stages)
        if (buffer != nullptr)
            RecordBinding(set.m_List, *buffer);
    for (const CConstantBuffer& buffer : set.m_Shared)
        RecordBinding(set.m_List, buffer);
}

void ResetDirtyMarks(SConstantBufferSet& set)
{
    for (CConstantBuffer* buffer : set.m_Stages)
        if (buffer != nullptr)
            buffer->m_Dirty = 0;
}

bool WriteStageConstants(SConstantBufferSet& set, uint32_t stage, uint32_t offset, uint32_t length, const void* data)
{
    CConstantBuffer* buffer = stage < 6 ? set.m_Stages[stage] : nullptr;
    if (buffer == nullptr)
        return false;
    if (uint64_t(offset) + length > buffer->m_Capacity) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "SRendererAPI::RSetShaderConstants",
                 "Constants at %u of %u bytes end beyond the %u bytes of stage %u; refused.\n", offset, length,
                 buffer->m_Capacity, stage);
        return false;
    }
    std::memcpy(buffer->m_Shadow + offset, data, length);
    buffer->m_Dirty = std::max(buffer->m_Dirty, offset + length);
    buffer->m_Peak = std::max(buffer->m_Peak, buffer->m_Dirty);
    return true;
}

void FlushStage(SConstantBufferSet& set, uint32_t stage)
{
    CConstantBuffer* buffer = stage < 6 ? set.m_Stages[stage] : nullptr;
    if (buffer == nullptr || buffer->m_Dirty == 0 || set.m_List == nullptr)
        return;
    if (buffer->EnsureBufferSize(set.m_List, buffer->m_Dirty))
        RecordBinding(set.m_List, *buffer);
    // After a failed creation nothing is sent; the shadow keeps the data.
    if (buffer->m_Device != nullptr)
        CommandWriteUpdateBuffer(set.m_List, &buffer->m_Device->m_Geometry, 0, buffer->m_Shadow, buffer->m_DeviceSize,
                                 0);
    buffer->m_Dirty = 0;
}

void UploadShared(SConstantBufferSet& set, uint32_t index, const void* data, uint32_t length)
{
    if (index >= SHARED_BUFFERS || data == nullptr || length == 0 || set.m_List == nullptr)
        return;
    CConstantBuffer& buffer = set.m_Shared[index];
    if (buffer.EnsureBufferSize(set.m_List, length))
        RecordBinding(set.m_List, buffer);
    if (buffer.m_Device == nullptr)
        return;
    // Buffer updates go in whole 32-bit words: a ragged tail is padded with zeros.
    const uint32_t padded = (length + 3) & ~3u;
    if (padded == length) {
        CommandWriteUpdateBuffer(set.m_List, &buffer.m_Device->m_Geometry, 0, data, length, 0);
        return;
    }
    uint8_t words[64];
    uint8_t* copy = padded <= sizeof(words) ? words : static_cast<uint8_t*>(std::malloc(padded));
    if (copy == nullptr)
        return;
    std::memset(copy + length, 0, padded - length);
    std::memcpy(copy, data, length);
    CommandWriteUpdateBuffer(set.m_List, &buffer.m_Device->m_Geometry, 0, copy, padded, 0);
    if (copy != words)
        std::free(copy);
}

void AttachCommandList(SRenderContext& context, RCommandList* list)
{
    context.m_List = list;
    if (context.m_Constants == nullptr)
        return;
    context.m_Constants->m_List = list;
    ResetDirtyMarks(*context.m_Constants);
    if (list != nullptr)
        RecordAllBindings(*context.m_Constants);
}

void RSetShaderConstants(SRenderContext* context, uint32_t stage, uint32_t start, uint32_t length, const void* data)
{
    if (context == nullptr || context->m_Constants == nullptr || stage >= 6)
        return;
    if (data != nullptr)
        WriteStageConstants(*context->m_Constants, stage, start, length, data);
    else
        FlushStage(*context->m_Constants, stage);
}

void RSetSharedConstants(SRenderContext* context, uint32_t index, const void* data, uint32_t length)
{
    if (context == nullptr || context->m_Constants == nullptr || data == nullptr)
        return;
    SConstantBufferSet& set = *context->m_Constants;
    switch (index) {
    case 2: UploadShared(set, 0, data, length); break;
    case 3: {
        const uint32_t floats = std::min<uint32_t>(length / 4, 12);
        float incoming[12] = {};
        std::memcpy(incoming, data, floats * 4);
        bool same = true;
        for (uint32_t i = 0; i < floats; ++i)
            if (incoming[i] < set.m_SharedCache[i] || incoming[i] > set.m_SharedCache[i])
                same = false;
        if (same && floats == 12)
            return;
        UploadShared(set, 1, data, length);
        std::memcpy(set.m_SharedCache, incoming, floats * 4);
        break;
    }
    case 4: UploadShared(set, 2, data, length); break;
    default: break;
    }
}

} // namespace rdx
