#pragma once
// Bit streams shared by replication and the network layer.
//
// Bits fill each byte from its lowest bit up, bytes in order.
// Every access is checked against the capacity; a write or read past it
// sets the failed flag and changes nothing, so hostile or short buffers
// can never be over-run.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Net {

/// Number of significant bits of a value (0 for 0, 8 for 255, 9 for 256).
inline uint32_t BitLength32(uint32_t value)
{
    return value == 0 ? 0u : 32u - static_cast<uint32_t>(__builtin_clz(value));
}
inline uint32_t BitLength64(uint64_t value)
{
    return value == 0 ? 0u : 64u - static_cast<uint32_t>(__builtin_clzll(value));
}

/// Appends bits to a byte block. The writer ORs bits in: clear the block first.
class CBitWriter {
public:
    CBitWriter(void* data, size_t bytes) : m_Data(static_cast<uint8_t*>(data)), m_Capacity(bytes * 8) {}

    /// Writes the low `bits` bits of the value (at most 64).
    bool Write(uint64_t value, uint32_t bits)
    {
        if (bits == 0)
            return !m_Failed;
        if (m_Failed || bits > 64 || m_Data == nullptr || bits > m_Capacity - m_Position) {
            m_Failed = true;
            return false;
        }
        while (bits > 0) {
            const uint32_t inByte = static_cast<uint32_t>(m_Position & 7u);
            const uint32_t take = bits < 8u - inByte ? bits : 8u - inByte;
            const uint32_t part = static_cast<uint32_t>(value & ((1u << take) - 1u));
            m_Data[m_Position >> 3] = static_cast<uint8_t>(m_Data[m_Position >> 3] | (part << inByte));
            value >>= take;
            bits -= take;
            m_Position += take;
        }
        return true;
    }
    bool WriteBytes(const void* bytes, size_t count)
    {
        const uint8_t* b = static_cast<const uint8_t*>(bytes);
        if (count * 8 > m_Capacity - m_Position) {
            m_Failed = true;
            return false;
        }
        for (size_t i = 0; i < count; ++i)
            Write(b[i], 8);
        return !m_Failed;
    }

    size_t GetBitPosition() const { return m_Position; }
    /// Bytes touched so far: whole bytes plus one for a partly written byte.
    size_t GetBytesTouched() const { return (m_Position + 7) / 8; }
    bool Failed() const { return m_Failed; }

private:
    uint8_t* m_Data;
    size_t m_Capacity;
    size_t m_Position = 0;
    bool m_Failed = false;
};

/// Reads bits back in the writer's order.
class CBitReader {
public:
    CBitReader(const void* data, size_t bytes) : m_Data(static_cast<const uint8_t*>(data)), m_Capacity(bytes * 8) {}

    /// Reads `bits` bits (at most 64); 0 and the failed flag past the end.
    uint64_t Read(uint32_t bits)
    {
        if (bits == 0)
            return 0;
        if (m_Failed || bits > 64 || m_Data == nullptr || bits > m_Capacity - m_Position) {
            m_Failed = true;
            return 0;
        }
        uint64_t value = 0;
        uint32_t shift = 0;
        while (bits > 0) {
            const uint32_t inByte = static_cast<uint32_t>(m_Position & 7u);
            const uint32_t take = bits < 8u - inByte ? bits : 8u - inByte;
            const uint64_t part = (m_Data[m_Position >> 3] >> inByte) & ((1u << take) - 1u);
            value |= part << shift;
            shift += take;
            bits -= take;
            m_Position += take;
        }
        return value;
    }
    /// Copies up to `count` whole bytes from the current position without
    /// moving it; answers how many were available.
    size_t PeekBytes(void* out, size_t count) const
    {
        CBitReader copy = *this;
        const size_t available = (m_Capacity - m_Position) / 8;
        const size_t n = count < available ? count : available;
        uint8_t* o = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < n; ++i)
            o[i] = static_cast<uint8_t>(copy.Read(8));
        return n;
    }
    void Skip(size_t bits)
    {
        if (bits > m_Capacity - m_Position) {
            m_Failed = true;
            return;
        }
        m_Position += bits;
    }

    size_t GetBitPosition() const { return m_Position; }
    size_t GetBytesTouched() const { return (m_Position + 7) / 8; }
    bool Failed() const { return m_Failed; }

private:
    const uint8_t* m_Data;
    size_t m_Capacity;
    size_t m_Position = 0;
    bool m_Failed = false;
};

} // namespace Net
