#pragma once
// Packed vertex element formats and their converters to and from the working
// form of four floats (x, y, z, w) per element, 16 bytes apart.
#include "enginecore/Export.h"

#include <cstdint>

/// Element format codes: 0-16 as the usual vertex declaration types, 17-31 our own.
enum class EVertexElementFormat : int32_t {
    FLOAT1 = 0,
    FLOAT2 = 1,
    FLOAT3 = 2,
    FLOAT4 = 3,
    COLOR = 4,
    UBYTE4 = 5,
    SHORT2 = 6,
    SHORT4 = 7,
    UBYTE4N = 8,
    SHORT2N = 9,
    SHORT4N = 10,
    USHORT2N = 11,
    USHORT4N = 12,
    UDEC3 = 13,
    DEC3N = 14,
    FLOAT16_2 = 15,
    FLOAT16_4 = 16,
    UDEC4 = 17,
    DEC4 = 18,
    UDEC4N = 19,
    DEC4N = 20,
    UHEND3 = 21,
    HEND3 = 22,
    UHEND3N = 23,
    HEND3N = 24,
    UDHEN3 = 25,
    DHEN3 = 26,
    UDHEN3N = 27,
    DHEN3N = 28,
    SHORT3 = 29,
    CMP111110 = 30,
    SBYTE4N = 31,
    COUNT = 32,
    UNKNOWN = 32,
};

class ENGINE_API IGeometryConverter {
public:
    virtual ~IGeometryConverter() = default;
    virtual void DecodeElement(float* out4, const void* packed) const = 0;
    virtual void EncodeElement(const float* in4, void* packed) const = 0;
    /// `out` holds four floats per element; the packed side steps by `srcStride` bytes.
    virtual void Decode(float* out, const void* src, uint32_t srcStride, uint32_t count) const = 0;
    virtual void Encode(const float* in, void* dst, uint32_t dstStride, uint32_t count) const = 0;
    virtual uint32_t GetElementSize() const = 0;
};

/// Null for a code outside 0-31 (negative codes from files included). The caller deletes it.
ENGINE_API IGeometryConverter* CreateGeometryConverter(int32_t code);

/// The shared converter for `code` without allocating; null for unknown codes.
ENGINE_API const IGeometryConverter* GetGeometryConverter(int32_t code);

/// Packed size in bytes of a format code, 0 for unknown codes.
ENGINE_API uint32_t GetElementFormatSize(int32_t code);
