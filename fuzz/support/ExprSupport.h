#pragma once
// What the expression targets share: a value of each of the language's
// types to evaluate into, and the class-writer image packed in one input.
#include "enginecore/expr/Node.h"
#include "enginecore/expr/TypeCodes.h"
#include "enginecore/kernel/ClassReader.h"

#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"

namespace fuzz {

/// Calls f with a pointer to a zero value of the type index; nothing for an
/// index that is no value type.
template <class F>
void WithValueOfType(uint32_t type, F&& f)
{
    switch (type) {
    case parser::ETypeIndex::BOOL: {
        bool v{};
        f(&v);
        break;
    }
    case parser::ETypeIndex::INT: {
        int v{};
        f(&v);
        break;
    }
    case parser::ETypeIndex::FLOAT: {
        float v{};
        f(&v);
        break;
    }
    case parser::ETypeIndex::VEC3: {
        vec3 v{};
        f(&v);
        break;
    }
    case parser::ETypeIndex::VEC4: {
        vec4 v{};
        f(&v);
        break;
    }
    case parser::ETypeIndex::MTX44: {
        mtx44 v{};
        f(&v);
        break;
    }
    case parser::ETypeIndex::STRING: {
        ksl::string v;
        f(&v);
        break;
    }
    default: break;
    }
}

/// A class-writer image packed in one input: the header stream's length (32
/// bits, little-endian), the header stream, the data stream. The data is
/// copied to 16-byte aligned memory, as the loading code keeps it.
class CImageInput {
public:
    CImageInput(const uint8_t* data, size_t size)
    {
        const uint32_t headerSize = ReadU32(data, size);
        if (size < 4 || headerSize > size - 4)
            return;
        m_Header = data + 4;
        m_HeaderSize = headerSize;
        m_DataSize = size - 4 - headerSize;
        m_Data = static_cast<unsigned char*>(std::aligned_alloc(16, (m_DataSize + 16) / 16 * 16));
        std::memcpy(m_Data, m_Header + headerSize, m_DataSize);
    }
    ~CImageInput() { std::free(m_Data); }
    CImageInput(const CImageInput&) = delete;
    CImageInput& operator=(const CImageInput&) = delete;

    /// False when the input is too short to hold its header.
    bool Load(ClassReader& reader) const
    {
        return m_Data != nullptr && reader.Load(m_Header, m_HeaderSize, m_Data, m_DataSize);
    }
    unsigned char* Data() const { return m_Data; }

private:
    const uint8_t* m_Header = nullptr;
    size_t m_HeaderSize = 0;
    unsigned char* m_Data = nullptr;
    size_t m_DataSize = 0;
};

} // namespace fuzz
