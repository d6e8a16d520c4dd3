// Shared replication byte blocks.
#include "enginecore/net/RefCntBuffer.h"

#include <cstdlib>
#include <new>

namespace Net {

RefCntBuffer::RefCntBuffer(const RefCntBuffer& other) : m_Block(other.m_Block)
{
    if (m_Block != nullptr)
        ++m_Block->m_RefCount;
}

RefCntBuffer& RefCntBuffer::operator=(const RefCntBuffer& other)
{
    if (m_Block != other.m_Block) {
        Release();
        m_Block = other.m_Block;
        if (m_Block != nullptr)
            ++m_Block->m_RefCount;
    }
    return *this;
}

RefCntBuffer::~RefCntBuffer() { Release(); }

void RefCntBuffer::Release()
{
    if (m_Block != nullptr && --m_Block->m_RefCount == 0)
        std::free(m_Block);
    m_Block = nullptr;
}

bool RefCntBuffer::Resize(uint32_t size)
{
    if (size == 0) {
        Release();
        return true;
    }
    // A kept block of another length would be written past its end.
    if (m_Block != nullptr && m_Block->m_RefCount == 1 && m_Block->m_Length == size)
        return true;
    Release();
    void* raw = std::malloc(sizeof(SBlock) + size);
    if (raw == nullptr)
        return false;
    m_Block = static_cast<SBlock*>(raw);
    m_Block->m_Length = size;
    m_Block->m_RefCount = 1;
    return true;
}

uint8_t* RefCntBuffer::GetData() const
{
    return m_Block != nullptr ? reinterpret_cast<uint8_t*>(m_Block + 1) : nullptr;
}

uint32_t RefCntBuffer::GetLength() const { return m_Block != nullptr ? m_Block->m_Length : 0u; }

uint32_t RefCntBuffer::GetRefCount() const { return m_Block != nullptr ? m_Block->m_RefCount : 0u; }

} // namespace Net
