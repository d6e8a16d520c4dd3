#pragma once
// An owned array of buffer records as the mesh objects keep them: the element
// count sits just before the first record, and each record owns one buffer.
#include "enginecore/Export.h"

#include <cstdint>

struct SBufferRecord {
    uint32_t m_Size = 0;
    uint32_t m_Pad = 0;
    void* m_Buffer = nullptr; // malloc'd, owned
};
static_assert(sizeof(SBufferRecord) == 16);

struct SBufferArrayOwner {
    SBufferRecord* m_Array = nullptr;
    uint32_t m_Count = 0;
};

/// Zeroed records with their count in front; null when out of memory.
ENGINE_API SBufferRecord* AllocateBufferArray(uint32_t count);

/// Frees every record's buffer (last first) and the array; always leaves the
/// owner without an array and with a count of 0.
ENGINE_API void ReleaseBufferArray(SBufferArrayOwner& owner);
