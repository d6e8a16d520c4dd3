#include "enginecore/render/BufferArray.h"

#include <cstdlib>
#include <cstring>

namespace {

// The count lives in the last four bytes of a 16-byte header so the records stay aligned.
constexpr size_t kHeader = 16;

uint8_t* BlockOf(SBufferRecord* array) { return reinterpret_cast<uint8_t*>(array) - kHeader; }

} // namespace

SBufferRecord* AllocateBufferArray(uint32_t count)
{
    const uint64_t bytes = kHeader + uint64_t(count) * sizeof(SBufferRecord);
    uint8_t* block = static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(bytes)));
    if (block == nullptr)
        return nullptr;
    const int32_t n = static_cast<int32_t>(count);
    std::memcpy(block + kHeader - sizeof(int32_t), &n, sizeof(n));
    return reinterpret_cast<SBufferRecord*>(block + kHeader);
}

void ReleaseBufferArray(SBufferArrayOwner& owner)
{
    if (owner.m_Array != nullptr) {
        uint8_t* block = BlockOf(owner.m_Array);
        int32_t n = 0;
        std::memcpy(&n, block + kHeader - sizeof(int32_t), sizeof(n));
        for (int32_t i = n - 1; i >= 0; --i) {
            std::free(owner.m_Array[i].m_Buffer);
            owner.m_Array[i].m_Buffer = nullptr;
        }
        std::free(block);
    }
    owner.m_Array = nullptr;
    owner.m_Count = 0;
}
