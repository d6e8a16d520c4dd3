#include "enginecore/render/ElementConversion.h"

#include "enginecore/render/GeometryConverter.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Half up via truncation, the way the packed data has always been rounded.
inline float RoundHalfUp(float v)
{
    float h = v + 0.5f;
    if (!(h >= -2147483648.0f && h < 2147483648.0f))
        return h;
    float t = static_cast<float>(static_cast<int32_t>(h));
    if (h < 0.0f && t != h)
        t -= 1.0f;
    return t;
}

const float kOnes[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kZeros[4] = {0.0f, 0.0f, 0.0f, 0.0f};

void FillRun(SElementRun& run, const float* scale1, const float* offset1, const float* scale2, const float* offset2)
{
    std::memcpy(run.m_Scale1, scale1 != nullptr ? scale1 : kOnes, sizeof(run.m_Scale1));
    std::memcpy(run.m_Offset1, offset1 != nullptr ? offset1 : kZeros, sizeof(run.m_Offset1));
    std::memcpy(run.m_Scale2, scale2 != nullptr ? scale2 : kOnes, sizeof(run.m_Scale2));
    std::memcpy(run.m_Offset2, offset2 != nullptr ? offset2 : kZeros, sizeof(run.m_Offset2));
}

struct SConverterPair {
    std::unique_ptr<IGeometryConverter> m_Src;
    std::unique_ptr<IGeometryConverter> m_Dst;

    bool Create(int32_t srcCode, int32_t dstCode)
    {
        m_Src.reset(CreateGeometryConverter(srcCode));
        if (m_Src == nullptr)
            return false;
        m_Dst.reset(CreateGeometryConverter(dstCode));
        return m_Dst != nullptr;
    }
};

constexpr uint32_t kUsageEnd = 14;

inline uint16_t DeclWord(uint32_t usage, uint32_t index, uint32_t code)
{
    return static_cast<uint16_t>(usage | (index << 5) | (code << 9));
}

enum EUsage : uint32_t {
    POSITION = 0,
    BLENDWEIGHT = 1,
    BLENDINDICES = 2,
    NORMAL = 3,
    TEXCOORD = 5,
    TANGENT = 6,
    COLOR = 10
};

const uint16_t kDecl1[] = {DeclWord(POSITION, 0, 2),  DeclWord(BLENDINDICES, 0, 4), DeclWord(BLENDWEIGHT, 0, 4),
                           DeclWord(NORMAL, 0, 31),   DeclWord(TANGENT, 0, 31),     DeclWord(TEXCOORD, 0, 15),
                           DeclWord(TEXCOORD, 1, 15), DeclWord(COLOR, 0, 4),        DeclWord(kUsageEnd, 0, 0)};
const uint16_t kDecl2[] = {DeclWord(POSITION, 0, 16), DeclWord(NORMAL, 0, 31), DeclWord(TANGENT, 0, 31),
                           DeclWord(TEXCOORD, 0, 15), DeclWord(kUsageEnd, 0, 0)};
const uint16_t kDecl3[] = {DeclWord(POSITION, 0, 2),  DeclWord(NORMAL, 0, 31),   DeclWord(TANGENT, 0, 31),
                           DeclWord(TEXCOORD, 0, 15), DeclWord(TEXCOORD, 1, 15), DeclWord(COLOR, 0, 4),
                           DeclWord(kUsageEnd, 0, 0)};

} // namespace

void RunElementConversion(SElementRun& run)
{
    if (run.m_SrcConv == nullptr || run.m_DstConv == nullptr) {
        run.m_Count = 0;
        return;
    }
    float v[4];
    while (run.m_Count != 0) {
        --run.m_Count;
        run.m_SrcConv->DecodeElement(v, run.m_Src);
        for (int i = 0; i < 4; ++i) {
            float c = (v[i] * run.m_Scale1[i] + run.m_Offset1[i]) * run.m_Scale2[i] + run.m_Offset2[i];
            v[i] = run.m_Round != 0 ? RoundHalfUp(c) : c;
        }
        run.m_DstConv->EncodeElement(v, run.m_Dst);
        run.m_Src += run.m_SrcStride;
        run.m_Dst += run.m_DstStride;
    }
}

uint32_t ConvertElements(void* dst, int32_t dstCode, const void* src, int32_t srcCode, uint32_t count,
                         const float* scale1, const float* offset1, const float* scale2, const float* offset2)
{
    return ConvertElementsStrided(dst, dstCode, 0, src, srcCode, 0, count, scale1, offset1, scale2, offset2);
}

uint32_t ConvertElementsStrided(void* dst, int32_t dstCode, uint32_t dstStride, const void* src, int32_t srcCode,
                                uint32_t srcStride, uint32_t count, const float* scale1, const float* offset1,
                                const float* scale2, const float* offset2)
{
    SConverterPair conv;
    if (!conv.Create(srcCode, dstCode))
        return 0;
    SElementRun run;
    run.m_Src = static_cast<const uint8_t*>(src);
    run.m_Dst = static_cast<uint8_t*>(dst);
    run.m_SrcStride = srcStride != 0 ? srcStride : conv.m_Src->GetElementSize();
    run.m_DstStride = dstStride != 0 ? dstStride : conv.m_Dst->GetElementSize();
    run.m_Count = count;
    run.m_SrcConv = conv.m_Src.get();
    run.m_DstConv = conv.m_Dst.get();
    FillRun(run, scale1, offset1, scale2, offset2);
    const uint32_t stride = run.m_DstStride;
    RunElementConversion(run);
    return count * stride;
}

uint32_t AppendConvertedElements(ksl::vector<uint8_t>& out, int32_t dstCode, const void* src, int32_t srcCode,
                                 uint32_t count, const float* scale1, const float* offset1, const float* scale2,
                                 const float* offset2, bool round)
{
    SConverterPair conv;
    if (!conv.Create(srcCode, dstCode))
        return 0;
    const uint64_t n64 = static_cast<uint64_t>(count) * conv.m_Dst->GetElementSize();
    if (n64 == 0 || n64 + out.size() > UINT32_MAX)
        return 0;
    const uint32_t n = static_cast<uint32_t>(n64);
    const uint32_t start = out.size();
    out.resize(start + n);
    SElementRun run;
    run.m_Src = static_cast<const uint8_t*>(src);
    run.m_Dst = out.data() + start;
    run.m_SrcStride = conv.m_Src->GetElementSize();
    run.m_DstStride = conv.m_Dst->GetElementSize();
    run.m_Count = count;
    run.m_SrcConv = conv.m_Src.get();
    run.m_DstConv = conv.m_Dst.get();
    run.m_Round = round ? 1 : 0;
    FillRun(run, scale1, offset1, scale2, offset2);
    RunElementConversion(run);
    return n;
}

uint32_t GetDeclarationWordsSize(const uint16_t* words, uint32_t maxWords)
{
    uint32_t size = 0;
    for (uint32_t i = 0; words != nullptr && i < maxWords; ++i) {
        const uint16_t w = words[i];
        if ((w & 0x1Fu) == kUsageEnd)
            break;
        // The code is a signed 7-bit field; negative codes count nothing.
        const int32_t code = static_cast<int32_t>(static_cast<int8_t>(static_cast<uint8_t>((w >> 9) << 1)) >> 1);
        size += GetElementFormatSize(code);
    }
    return size;
}

uint32_t GetDeclarationSize(uint32_t declaration)
{
    switch (declaration) {
    case 1: return GetDeclarationWordsSize(kDecl1, 9);
    case 2: return GetDeclarationWordsSize(kDecl2, 5);
    case 3: return GetDeclarationWordsSize(kDecl3, 7);
    default: return 0;
    }
}

uint32_t Gcd(uint32_t a, uint32_t b)
{
    while (b != 0) {
        const uint32_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

uint32_t GetCommonVertexStride()
{
    static const uint32_t s_Stride = [] {
        uint32_t l = GetDeclarationSize(2);
        for (uint32_t d : {3u, 1u}) {
            const uint32_t s = GetDeclarationSize(d);
            l = l / Gcd(l, s) * s;
        }
        return l;
    }();
    return s_Stride;
}

int32_t VertexElementTypeFromMeshCode(uint32_t meshCode)
{
    static constexpr int32_t kMap[9] = {32, 3, 2, 1, 7, 6, 4, 10, 9};
    return meshCode < 9 ? kMap[meshCode] : 32;
}
