#pragma once
// Replication compression settings of reflected fields.
//
// Class registration may give a replicated field a packing kind and a value
// range cut into `count` steps; the replication layer then sends a small
// digit instead of the raw value. The field only stores the setting (and owns
// it); the replication layer reads it back through GetCompressionInfo and
// writes the working word while it packs.
#include "enginecore/Export.h"
#include "enginecore/rtti/RTTIField.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace ECompressedFieldType {
enum TYPE : int32_t {
    NONE = 0,
    INT_RANGE = 3,
    UINT_RANGE = 4,
    CHAR_RANGE = 7,
    UCHAR_RANGE = 8,
    BOOL_RANGE = 9,
    FLOAT_RANGE = 10,
    VEC3_COMPONENTS = 11, ///< reads the SetVector3Compression layout
    VEC4_COMPONENTS = 12, ///< reads the SetVector4Compression layout
};
} // namespace ECompressedFieldType

/// Range data made by SetCompression over T.
template <class T>
struct SCompressionRange {
    T m_Min;
    T m_Max;
    int32_t m_Count; ///< number of steps; -1 when none was given
    uint32_t m_Work; ///< the replication layer's working word
};

/// One component of the SetVector3/4Compression layouts.
struct SCompressionComponent {
    float m_Min;
    float m_Max;
    int32_t m_Count;
    uint32_t m_Work;
};

/// A kind and its range data (one of the layouts above). Copies duplicate
/// the data, so each field owns its own setting.
class CCompressionInfo {
public:
    CCompressionInfo(ECompressedFieldType::TYPE type, const void* data, size_t size)
        : m_Type(type), m_Data(std::malloc(size)), m_Size(size)
    {
        if (m_Data != nullptr)
            std::memcpy(m_Data, data, size);
    }
    ~CCompressionInfo() { std::free(m_Data); }
    CCompressionInfo(const CCompressionInfo&) = delete;
    CCompressionInfo& operator=(const CCompressionInfo&) = delete;

    /// Null when memory ran out.
    CCompressionInfo* Clone() const
    {
        CCompressionInfo* copy = new (std::nothrow) CCompressionInfo(m_Type, m_Data, m_Size);
        if (copy != nullptr && copy->m_Data == nullptr) {
            delete copy;
            return nullptr;
        }
        return copy;
    }

    ECompressedFieldType::TYPE GetType() const { return m_Type; }
    void* GetData() const { return m_Data; }
    size_t GetDataSize() const { return m_Size; }
    template <class T>
    SCompressionRange<T>* GetRange() const
    {
        return m_Size == sizeof(SCompressionRange<T>) ? static_cast<SCompressionRange<T>*>(m_Data) : nullptr;
    }
    /// The per-component blocks of SetVector3/4Compression (count 3 or 4).
    SCompressionComponent* GetComponents(uint32_t count) const
    {
        return m_Size == count * sizeof(SCompressionComponent) ? static_cast<SCompressionComponent*>(m_Data) : nullptr;
    }

private:
    ECompressedFieldType::TYPE m_Type;
    void* m_Data;
    size_t m_Size;
};

namespace rtti_detail {
/// The count rule: 8-, 16- and 32-bit integer ranges without a count (or
/// with a negative one) count their values in the type's own width, wrapping
/// there; every other type keeps the count as given (-1 for none).
template <class T>
int32_t CompressionCount(const T& min, const T& max, int32_t count)
{
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 4) {
        if (count >= 0)
            return count;
        using U = std::make_unsigned_t<T>;
        const U span = static_cast<U>(static_cast<U>(max) - static_cast<U>(min));
        return static_cast<int32_t>(static_cast<uint32_t>(span) + 1u);
    }
    else {
        return count;
    }
}
} // namespace rtti_detail

template <class T>
class CRTTIFieldCompressed : public CRTTIField {
public:
    static constexpr int32_t NO_COUNT = -1;

    CRTTIFieldCompressed() = default;
    CRTTIFieldCompressed(const CRTTIFieldCompressed& other)
        : CRTTIField(other), m_Compression(other.m_Compression != nullptr ? other.m_Compression->Clone() : nullptr)
    {
    }
    CRTTIFieldCompressed& operator=(const CRTTIFieldCompressed& other)
    {
        if (this != &other) {
            CRTTIField::operator=(other);
            Replace(other.m_Compression != nullptr ? other.m_Compression->Clone() : nullptr);
        }
        return *this;
    }
    ~CRTTIFieldCompressed() override { delete m_Compression; }

    /// A range setting; integer types of up to 32 bits count their values.
    void SetCompression(ECompressedFieldType::TYPE type, const T& min, const T& max)
    {
        SetCompression(type, min, max, NO_COUNT);
    }
    void SetCompression(ECompressedFieldType::TYPE type, const T& min, const T& max, int32_t count)
    {
        SCompressionRange<T> range{min, max, rtti_detail::CompressionCount(min, max, count), 0u};
        Replace(new (std::nothrow) CCompressionInfo(type, &range, sizeof(range)));
    }
    void SetVector3Compression(ECompressedFieldType::TYPE type, float minX, float maxX, int32_t countX, float minY,
                               float maxY, int32_t countY, float minZ, float maxZ, int32_t countZ)
    {
        const SCompressionComponent c[3] = {
            {minX, maxX, countX, 0u}, {minY, maxY, countY, 0u}, {minZ, maxZ, countZ, 0u}};
        Replace(new (std::nothrow) CCompressionInfo(type, c, sizeof(c)));
    }
    void SetVector4Compression(ECompressedFieldType::TYPE type, float minX, float maxX, int32_t countX, float minY,
                               float maxY, int32_t countY, float minZ, float maxZ, int32_t countZ, float minW,
                               float maxW, int32_t countW)
    {
        const SCompressionComponent c[4] = {
            {minX, maxX, countX, 0u}, {minY, maxY, countY, 0u}, {minZ, maxZ, countZ, 0u}, {minW, maxW, countW, 0u}};
        Replace(new (std::nothrow) CCompressionInfo(type, c, sizeof(c)));
    }

    const CCompressionInfo* GetCompressionInfo() const override { return m_Compression; }
    int GetCompressedFieldType() const override { return m_Compression != nullptr ? m_Compression->GetType() : 0; }

private:
    /// A setting whose range data could not be allocated counts as none:
    /// the field is then replicated raw.
    void Replace(CCompressionInfo* info)
    {
        if (info != nullptr && info->GetData() == nullptr) {
            delete info;
            info = nullptr;
        }
        delete m_Compression;
        m_Compression = info;
    }

    CCompressionInfo* m_Compression = nullptr;
};
