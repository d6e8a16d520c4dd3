#pragma once
// A shared byte block with a reference count, handed between replication and
// the network layer. Copies share the block; the last holder frees it.
// Not synchronised: a block is used by one thread at a time.
#include "enginecore/Export.h"

#include <cstdint>

namespace Net {

class ENGINE_API RefCntBuffer {
public:
    RefCntBuffer() = default;
    RefCntBuffer(const RefCntBuffer& other);
    RefCntBuffer& operator=(const RefCntBuffer& other);
    ~RefCntBuffer();

    /// Makes the buffer hold `size` bytes. 0 releases it. A block this
    /// holder alone owns is kept when it already has that length; otherwise
    /// a new block (reference count 1) replaces it. False when memory ran out.
    bool Resize(uint32_t size);
    void Release();

    uint8_t* GetData() const;
    uint32_t GetLength() const;
    uint32_t GetRefCount() const;

private:
    struct SBlock {
        uint32_t m_Length;
        uint32_t m_RefCount;
    };
    SBlock* m_Block = nullptr;
};

} // namespace Net
