#pragma once
// The owned byte block of a task record: a copy of the producer's block, or
// nothing for size 0 or a null block.
#include "ksl/heap.h"

#include <cstdint>
#include <cstring>

namespace lobbytasks {

inline void copy_block(uint8_t*& data, uint32_t& dataSize, const void* block, uint32_t size)
{
    if (data != nullptr)
        ksl::heap_free(data);
    data = nullptr;
    dataSize = 0;
    if (block == nullptr || size == 0)
        return;
    data = static_cast<uint8_t*>(ksl::heap_alloc(size));
    std::memcpy(data, block, size);
    dataSize = size;
}

inline void free_block(uint8_t*& data, uint32_t& dataSize)
{
    if (data != nullptr)
        ksl::heap_free(data);
    data = nullptr;
    dataSize = 0;
}

} // namespace lobbytasks
