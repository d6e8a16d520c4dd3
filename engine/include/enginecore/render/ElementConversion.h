#pragma once
// Re-packing vertex element runs from one format to another with a
// per-component scale and offset, and the standard vertex declarations' sizes.
#include "enginecore/Export.h"
#include "ksl/vector.h"

#include <cstdint>

class IGeometryConverter;

struct SElementRun {
    const uint8_t* m_Src = nullptr;
    uint8_t* m_Dst = nullptr;
    uint32_t m_SrcStride = 0;
    uint32_t m_DstStride = 0;
    uint32_t m_Count = 0;
    const IGeometryConverter* m_SrcConv = nullptr;
    const IGeometryConverter* m_DstConv = nullptr;
    float m_Scale1[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_Offset1[4] = {};
    float m_Scale2[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_Offset2[4] = {};
    uint8_t m_Round = 0;
};

/// v = (v * scale1 + offset1) * scale2 + offset2 per component, rounded half up
/// when the run asks for it. Consumes the run's count and advances its pointers.
ENGINE_API void RunElementConversion(SElementRun& run);

/// Returns bytes written; 0 with nothing written when a code is unknown.
ENGINE_API uint32_t ConvertElements(void* dst, int32_t dstCode, const void* src, int32_t srcCode, uint32_t count,
                                    const float* scale1, const float* offset1, const float* scale2,
                                    const float* offset2);

/// A stride of 0 means the element size. Returns count * destination stride (0 on an unknown code).
ENGINE_API uint32_t ConvertElementsStrided(void* dst, int32_t dstCode, uint32_t dstStride, const void* src,
                                           int32_t srcCode, uint32_t srcStride, uint32_t count, const float* scale1,
                                           const float* offset1, const float* scale2, const float* offset2);

/// Appends the converted elements to `out` and returns the bytes appended.
ENGINE_API uint32_t AppendConvertedElements(ksl::vector<uint8_t>& out, int32_t dstCode, const void* src,
                                            int32_t srcCode, uint32_t count, const float* scale1, const float* offset1,
                                            const float* scale2, const float* offset2, bool round);

/// Byte size of standard vertex declaration 1, 2 or 3 (0 for another number).
ENGINE_API uint32_t GetDeclarationSize(uint32_t declaration);

/// Size of a declaration given as words ending with the end usage (14); at most `maxWords` read.
ENGINE_API uint32_t GetDeclarationWordsSize(const uint16_t* words, uint32_t maxWords);

ENGINE_API uint32_t Gcd(uint32_t a, uint32_t b);

/// Least common multiple of the three standard declarations' sizes (160).
ENGINE_API uint32_t GetCommonVertexStride();

/// Mesh-file element type code to converter format code; 32 when unknown.
ENGINE_API int32_t VertexElementTypeFromMeshCode(uint32_t meshCode);
