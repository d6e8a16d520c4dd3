// Vertex, index, instance and shader buffers, their locks and late release.
#include "device/DeviceObjects.h"
#include "device/Slots.h"
#include "device/VkDevice.h"
#include "frame/FrameQueue.h"
#include "resources/Formats.h"
#include "vfsys/Log.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

namespace rdx {

namespace {

struct RBufferLock {
    RGeometryBuffer* m_Buffer;
    uint32_t m_Count;
    uint8_t* m_Memory;
    uint32_t m_Offset;
};

std::map<const RGeometryBuffer*, RBufferLock> s_Locks;

constexpr VkBufferUsageFlags VERTEX_USAGE = VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
constexpr VkBufferUsageFlags INDEX_USAGE = VK_BUFFER_USAGE_INDEX_BUFFER_BIT;

/// Copies bytes into a device-local buffer through a staging buffer, in
/// order with everything the queue ran before (the device lock is held).
bool WriteDeviceBuffer(const RVkBuffer& buffer, uint64_t offset, const void* data, uint64_t count)
{
    if (count == 0)
        return true;
    std::lock_guard<std::recursive_mutex> lock(DeviceLock());
    RVkBuffer staging;
    if (!CreateBuffer(staging, count, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true))
        return false;
    void* mapped = nullptr;
    bool done = false;
    if (vkMapMemory(Vk().m_Device, staging.m_Memory, 0, VK_WHOLE_SIZE, 0, &mapped) == VK_SUCCESS) {
        std::memcpy(mapped, data, static_cast<size_t>(count));
        vkUnmapMemory(Vk().m_Device, staging.m_Memory);
        if (VkCommandBuffer commands = BeginOneShot()) {
            const VkBufferCopy region{0, offset, count};
            FullBarrier(commands);
            vkCmdCopyBuffer(commands, staging.m_Buffer, buffer.m_Buffer, 1, &region);
            FullBarrier(commands);
            done = EndOneShot(commands);
        }
    }
    DestroyBuffer(staging);
    return done;
}

/// "1,048,576" for 1048576.
void Thousands(uint64_t value, char* out, size_t size)
{
    char digits[32];
    std::snprintf(digits, sizeof(digits), "%" PRIu64, value);
    const size_t length = std::strlen(digits);
    size_t at = 0;
    for (size_t i = 0; i < length && at + 2 < size; ++i) {
        if (i != 0 && (length - i) % 3 == 0)
            out[at++] = ',';
        out[at++] = digits[i];
    }
    out[at] = 0;
}

RGeometryBuffer* CreateGeometryBuffer(uint32_t kind, uint32_t size, bool dynamic, VkBufferUsageFlags usage,
                                      const void* data)
{
    RGeometryBuffer* handle = new (std::nothrow) RGeometryBuffer;
    if (handle == nullptr)
        return nullptr;
    handle->m_Kind = kind;
    bool made = HasDevice() && size != 0 && CreateBuffer(handle->m_Buffer, size, usage, dynamic);
    if (made && data != nullptr) {
        if (dynamic) {
            void* mapped = nullptr;
            made = vkMapMemory(Vk().m_Device, handle->m_Buffer.m_Memory, 0, VK_WHOLE_SIZE, 0, &mapped) == VK_SUCCESS;
            if (made) {
                std::memcpy(mapped, data, size);
                vkUnmapMemory(Vk().m_Device, handle->m_Buffer.m_Memory);
            }
        }
        else {
            made = WriteDeviceBuffer(handle->m_Buffer, 0, data, size);
        }
        if (!made)
            DestroyBuffer(handle->m_Buffer);
    }
    if (!made) {
        char bytes[40];
        Thousands(size, bytes, sizeof(bytes));
        LOG_LINE(Log::ELevel::ERRR, "D3D",
                 "Failed to create geometry buffer: bytes: %s; flags: %x; data: %p, hr: %x!\n", bytes,
                 static_cast<unsigned>(usage), data, 0x80004005u);
    }
    // The size is the one asked for, also when creation failed.
    handle->m_Buffer.m_Size = size;
    return handle;
}

void* LockBuffer(RGeometryBuffer* buffer, uint32_t offset, uint32_t size)
{
    if (buffer == nullptr || buffer->m_Buffer.m_Buffer == VK_NULL_HANDLE)
        return nullptr;
    if (buffer->m_Buffer.m_HostVisible) {
        if (size == 0)
            size = static_cast<uint32_t>(buffer->m_Buffer.m_Size);
        if (uint64_t(offset) + size > buffer->m_Buffer.m_Size || offset > INT32_MAX || size > INT32_MAX) {
            LOG_LINE(Log::ELevel::ERRR, "Renderer",
                     "Lock of %u bytes at %u lies outside a buffer of %" PRIu64 " bytes.\n", size, offset,
                     buffer->m_Buffer.m_Size);
            return nullptr;
        }
        return ReserveUpload(buffer, static_cast<int32_t>(offset), static_cast<int32_t>(size));
    }
    if (uint64_t(offset) + size > buffer->m_Buffer.m_Size) {
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "Lock of %u bytes at %u lies outside a buffer of %" PRIu64 " bytes.\n",
                 size, offset, buffer->m_Buffer.m_Size);
        return nullptr;
    }
    uint8_t* memory = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
    if (memory == nullptr)
        return nullptr;
    RBufferLock& lock = s_Locks[buffer];
    std::free(lock.m_Memory); // a second lock before the unlock replaces the first
    lock = RBufferLock{buffer, size, memory, offset};
    return memory;
}

void UnlockBuffer(RGeometryBuffer* buffer)
{
    if (buffer == nullptr || buffer->m_Buffer.m_Buffer == VK_NULL_HANDLE || buffer->m_Buffer.m_HostVisible)
        return;
    auto it = s_Locks.find(buffer);
    if (it == s_Locks.end())
        return;
    const RBufferLock& lock = it->second;
    if (lock.m_Count != 0 && !WriteDeviceBuffer(buffer->m_Buffer, lock.m_Offset, lock.m_Memory, lock.m_Count))
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "Buffer update of %u bytes failed.\n", lock.m_Count);
    std::free(lock.m_Memory);
    s_Locks.erase(it);
}

void ReleaseGeometryBuffer(RGeometryBuffer** buffer)
{
    if (buffer == nullptr)
        return;
    if (*buffer != nullptr) {
        auto it = s_Locks.find(*buffer);
        if (it != s_Locks.end()) {
            std::free(it->second.m_Memory);
            s_Locks.erase(it);
        }
        DeferRelease(*buffer);
    }
    *buffer = nullptr;
}

} // namespace

uint32_t OpenBufferLockCount() { return static_cast<uint32_t>(s_Locks.size()); }

RGeometryBuffer* RCreateVertexBuffer(uint32_t byteSize, uint32_t dynamic, uint32_t, uint32_t, const char*)
{
    return CreateGeometryBuffer(1, byteSize, (dynamic & 0xFF) != 0, VERTEX_USAGE, nullptr);
}

RGeometryBuffer* RCreateStaticVertexBuffer(uint32_t byteSize, const void* data, uint32_t, const char*)
{
    return CreateGeometryBuffer(1, byteSize, false, VERTEX_USAGE, data);
}

RGeometryBuffer* RCreateIndexBuffer(uint32_t byteSize, uint32_t dynamic, uint32_t, const char*)
{
    return CreateGeometryBuffer(2, byteSize, (dynamic & 0xFF) != 0, INDEX_USAGE, nullptr);
}

RGeometryBuffer* RCreateStaticIndexBuffer(uint32_t byteSize, const void* data, uint32_t, const char*)
{
    return CreateGeometryBuffer(2, byteSize, false, INDEX_USAGE, data);
}

RGeometryBuffer* RCreateInstanceBuffer(uint32_t registerCount, uint32_t, const char*)
{
    const uint64_t bytes = uint64_t(registerCount) * 16;
    if (bytes > UINT32_MAX) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "SRendererAPI::RCreateInstanceBuffer",
                 "%u registers exceed 32-bit sizes; refused.\n", registerCount);
        return nullptr;
    }
    // Instance data is written each frame: a dynamic buffer.
    return CreateGeometryBuffer(1, static_cast<uint32_t>(bytes), true, VERTEX_USAGE, nullptr);
}

void RReleaseGeometryBuffer(RGeometryBuffer** buffer) { ReleaseGeometryBuffer(buffer); }

void* RLockGeometryBuffer(RGeometryBuffer* buffer, uint32_t offset, uint32_t size, uint32_t)
{
    return LockBuffer(buffer, offset, size);
}

void RUnlockGeometryBuffer(RGeometryBuffer* buffer, void*) { UnlockBuffer(buffer); }

void* RLockInstanceBuffer(RGeometryBuffer* buffer) { return LockBuffer(buffer, 0, 0); }

RShaderBuffer* RCreateShaderBuffer(uint32_t formatOrStride, uint32_t count, uint32_t usage, uint32_t flags, uint32_t,
                                   const void* data, uint32_t, const char*)
{
    if (!HasDevice())
        return nullptr;
    const bool structured = (flags & 0x1000) != 0;
    uint64_t bytes = 0;
    uint32_t viewFormat = 0;
    if (structured) {
        bytes = uint64_t(formatOrStride) * count;
    }
    else {
        viewFormat = FormatViews(formatOrStride).m_TypedView;
        bytes = uint64_t(count) * DxgiBitsPerPixel(viewFormat) / 8;
    }
    if (bytes == 0 || bytes > UINT32_MAX) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "SRendererAPI::RCreateShaderBuffer",
                 "A buffer of %u elements of %u gives %" PRIu64 " bytes; refused.\n", count, formatOrStride, bytes);
        return nullptr;
    }
    RShaderBuffer* record = new (std::nothrow) RShaderBuffer;
    if (record == nullptr)
        return nullptr;
    VkBufferUsageFlags usageFlags = VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    if (flags & 0x2000)
        usageFlags |= VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT;
    const bool dynamic = usage == 3;
    if (!CreateBuffer(record->m_Buffer, bytes, usageFlags, dynamic) ||
        (data != nullptr && !WriteDeviceBuffer(record->m_Buffer, 0, data, bytes))) {
        DestroyBuffer(record->m_Buffer);
        delete record;
        return nullptr;
    }
    record->m_ShaderView = new (std::nothrow) RResourceView;
    if (record->m_ShaderView == nullptr) {
        DestroyShaderBuffer(record);
        return nullptr;
    }
    record->m_ShaderView->m_Buffer = &record->m_Buffer;
    if (flags & 0x80) {
        record->m_UnorderedView = new (std::nothrow) RResourceView;
        if (record->m_UnorderedView != nullptr) {
            record->m_UnorderedView->m_Buffer = &record->m_Buffer;
            record->m_UnorderedView->m_Storage = true;
        }
    }
    return record;
}

void RReleaseShaderBuffer(RShaderBuffer** buffer)
{
    if (buffer == nullptr || *buffer == nullptr)
        return;
    DeferRelease(*buffer);
    *buffer = nullptr;
}

void DropBufferLocks()
{
    for (auto& entry : s_Locks)
        std::free(entry.second.m_Memory);
    s_Locks.clear();
}

} // namespace rdx
