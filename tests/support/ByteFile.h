#pragma once
// A growing byte vector opened as a file: tests write chunk streams into it
// by hand (little-endian values, raw bytes) and read them back through the
// file interface.
#include "ksl/vector.h"
#include "vfsys/fs/VectorFile.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

struct SByteFile {
    ksl::vector<uint8_t> m_Data;
    fs::vectorfile m_File;

    void Write() { m_File.open_from_memory(EFSMode::WRITE, m_Data, false); }
    void Read()
    {
        m_File.close();
        m_File.open_from_memory(EFSMode::READ, m_Data, false);
    }
    void Put(std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes)
            m_Data.push_back(b);
    }
    void U16(uint16_t v)
    {
        m_Data.push_back(uint8_t(v));
        m_Data.push_back(uint8_t(v >> 8));
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_Data.push_back(uint8_t(v >> (8 * i)));
    }
    void F32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    /// A chunk header: 16-bit id, 32-bit length (negative lengths wrap, as a
    /// hostile stream would hold them).
    void Header(uint16_t id, int64_t length)
    {
        U16(id);
        U32(static_cast<uint32_t>(length));
    }
    void Chars(const char* text)
    {
        for (; *text != '\0'; ++text)
            m_Data.push_back(uint8_t(*text));
    }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(m_Data.begin(), m_Data.end()); }
};
