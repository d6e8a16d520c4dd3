#pragma once
// The constant buffers of a render context: per-stage shadow copies sent as
// one buffer update when the front end flushes a stage, and three shared
// buffers sent at once. Device buffers grow on demand; an old one is
// released by a command after the commands that still use it.
#include "device/DeviceObjects.h"

#include <cstdint>

struct RCommandList;

namespace rdx {

/// A device uniform buffer; the geometry record is what buffer updates name.
struct RUniformBuffer : RDeviceObject {
    RGeometryBuffer m_Geometry;
    void Release() override;
};

struct CConstantBuffer {
    RUniformBuffer* m_Device = nullptr;
    uint32_t m_DeviceSize = 0;
    uint32_t m_Dirty = 0; ///< one past the highest byte written since the last flush
    uint32_t m_Peak = 0;
    uint32_t m_Kind = 0; ///< stage 0-5, 6 shared
    uint32_t m_Slot = 0;
    uint32_t m_Capacity = 0;
    uint8_t* m_Shadow = nullptr;

    /// Makes the device buffer at least `size` bytes; true when a new buffer was made.
    bool EnsureBufferSize(RCommandList* list, uint32_t size);
};

constexpr uint32_t SHARED_SLOT_FIRST = 2;
constexpr uint32_t SHARED_BUFFERS = 3;

struct SConstantBufferSet {
    RCommandList* m_List = nullptr;
    CConstantBuffer* m_Stages[6] = {}; ///< null for hull and domain
    CConstantBuffer m_Shared[SHARED_BUFFERS];
    float m_SharedCache[12] = {};
};

/// A set with its shadows (no device buffers yet); null when memory runs out.
SConstantBufferSet* CreateConstantBufferSet(RCommandList* list);
/// Releases the device buffers (through the frame queue) and frees the set.
void DestroyConstantBufferSet(SConstantBufferSet* set);

/// Records the binding of one buffer by its kind.
void RecordBinding(RCommandList* list, const CConstantBuffer& buffer);
/// Records the bindings of all nine buffers.
void RecordAllBindings(SConstantBufferSet& set);
/// Marks the per-stage shadows clean without a flush.
void ResetDirtyMarks(SConstantBufferSet& set);

/// Copies bytes into a stage's shadow; false (logged) when they do not fit.
bool WriteStageConstants(SConstantBufferSet& set, uint32_t stage, uint32_t offset, uint32_t length, const void* data);
void FlushStage(SConstantBufferSet& set, uint32_t stage);
void UploadShared(SConstantBufferSet& set, uint32_t index, const void* data, uint32_t length);

} // namespace rdx
