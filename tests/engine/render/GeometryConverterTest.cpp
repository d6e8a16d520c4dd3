#include "enginecore/render/ElementConversion.h"
#include "enginecore/render/GeometryConverter.h"

#include "enginecore/math/Half.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<IGeometryConverter> Conv(int32_t code)
{
    return std::unique_ptr<IGeometryConverter>(CreateGeometryConverter(code));
}

uint32_t EncodeWord(int32_t code, float x, float y, float z, float w, uint32_t initial = 0)
{
    const float v[4] = {x, y, z, w};
    uint32_t out = initial;
    Conv(code)->EncodeElement(v, &out);
    return out;
}

struct SDecodeCase {
    int32_t code;
    uint32_t word;
    float x, y, z, w;
};

TEST(GeometryConverter, DecodesPackedWords)
{
    const SDecodeCase cases[] = {
        {18, 0xFFFFFFFFu, -1, -1, -1, -1},
        {19, 0xFFFFFFFFu, 1, 1, 1, 1},
        {4, 0x04030201u, 1, 2, 3, 4},
        {5, 0x04030201u, 3, 2, 1, 4},
        {8, 0xFF0000FFu, 0, 0, 1, 1},
        {13, 0xC0000000u | (3u << 20) | (2u << 10) | 1u, 1, 2, 3, 1},
        {14, 0x1FFu | (0x201u << 10), 1, -1, 0, 1},
        {17, (1u << 30) | (1023u << 20) | (512u << 10) | 1u, -511.0f * (1.0f / 511.0f), 0, 511.0f * (1.0f / 511.0f), 1},
        {20, 0x1FFu | (1u << 30), 1, 0, 0, 1},
        {21, 2047u | (5u << 11) | (1023u << 22), 2047, 5, 1023, 1},
        {22, 2047u | (1u << 11) | (0x200u << 22), -1, 1, -512, 1},
        {25, 1023u | (2047u << 10) | (3u << 21), 1023, 2047, 3, 1},
        {30, 1023u | (0x400u << 11) | (0x1FFu << 22), 1, -1, 1, 1},
        {31, 0x7F81007Fu, 1, 0, -1, 1},
    };
    for (const SDecodeCase& c : cases) {
        float o[4] = {9, 9, 9, 9};
        Conv(c.code)->DecodeElement(o, &c.word);
        EXPECT_FLOAT_EQ(o[0], c.x) << "code " << c.code;
        EXPECT_FLOAT_EQ(o[1], c.y) << "code " << c.code;
        EXPECT_FLOAT_EQ(o[2], c.z) << "code " << c.code;
        EXPECT_FLOAT_EQ(o[3], c.w) << "code " << c.code;
    }
}

TEST(GeometryConverter, EdgeEncodings)
{
    // No scale of the table fits 5: the destination keeps its bytes.
    EXPECT_EQ(EncodeWord(17, 5, 0, 0, 1, 0xDEADBEEFu), 0xDEADBEEFu);
    EXPECT_EQ(EncodeWord(17, 3, -1, 0.5f, 1) >> 30, 3u);
    const uint32_t cmp = EncodeWord(30, 1.0f, -1.0f, 1.0f, 1);
    EXPECT_EQ(cmp & 0x7FFu, 1023u);
    EXPECT_EQ((cmp >> 11) & 0x7FFu, 0x400u); // -1024 in 11 bits
    EXPECT_EQ(cmp >> 22, 511u);
    // Bits 30-31 survive an unsigned 10-10-10 encode but not a signed normalised one.
    EXPECT_EQ(EncodeWord(13, 1, 2, 3, 0, 0xC0000000u), 0xC0000000u | (3u << 20) | (2u << 10) | 1u);
    EXPECT_EQ(EncodeWord(14, 1, 0, 0, 0, 0xC0000000u), 0x1FFu);
    // Clamped signed normalised, NaN taken as -1.
    EXPECT_EQ(EncodeWord(20, 2.0f, NAN, 0, -3.0f), 0x1FFu | (0x201u << 10) | (3u << 30));
    // Colour writes x, y, z, w to bytes 2, 1, 0, 3.
    EXPECT_EQ(EncodeWord(4, 1, 2, 3, 4), 0x04010203u);
    EXPECT_EQ(EncodeWord(31, 1, -1, 0, 0.5f), 0x3F00817Fu);

    int16_t s[4] = {7, 7, 7, 7};
    const float v[4] = {-0.6f, 1.5f, -1.6f, 32767.4f};
    Conv(7)->EncodeElement(v, s);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 2);
    EXPECT_EQ(s[2], -1);
    EXPECT_EQ(s[3], 32767);
}

TEST(GeometryConverter, PartialDecodesLeaveTheRest)
{
    const uint16_t halves[2] = {0x3C00, 0xC000};
    float o[4] = {9, 9, 9, 9};
    Conv(15)->DecodeElement(o, halves);
    EXPECT_EQ(o[0], 1.0f);
    EXPECT_EQ(o[1], -2.0f);
    EXPECT_EQ(o[2], 9.0f);
    EXPECT_EQ(o[3], 9.0f);
    const int16_t s3[3] = {1, -2, 3};
    float p[4] = {9, 9, 9, 9};
    Conv(29)->DecodeElement(p, s3);
    EXPECT_EQ(p[2], 3.0f);
    EXPECT_EQ(p[3], 9.0f);
    // Codes 9 and 11 share a converter: an unsigned value above 32767 reads negative.
    const uint16_t u[2] = {0xFFFF, 0x7FFF};
    float q[4];
    Conv(11)->DecodeElement(q, u);
    EXPECT_FLOAT_EQ(q[0], -1.0f / 32767.0f);
    EXPECT_FLOAT_EQ(q[1], 1.0f);
}

TEST(GeometryConverter, RoundTripsEveryCode)
{
    // Values every format can hold exactly after one encode.
    for (int32_t code = 0; code < 32; ++code) {
        auto c = Conv(code);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetElementSize(), GetElementFormatSize(code));
        uint8_t packed[3][16] = {};
        for (uint32_t i = 0; i < 3; ++i)
            for (uint32_t b = 0; b < c->GetElementSize(); ++b)
                packed[i][b] = static_cast<uint8_t>(0x35 + i * 7 + b * 13);
        if (code == 17) // top bits pick a scale; any index is fine
            for (auto& e : packed)
                e[3] &= 0x7F;
        float decoded[12];
        c->Decode(decoded, packed, 16, 3);
        uint8_t again[3][16] = {};
        std::memcpy(again, packed, sizeof(again));
        float first[12];
        std::memcpy(first, decoded, sizeof(first));
        c->Encode(decoded, again, 16, 3);
        float redecoded[12];
        std::memcpy(redecoded, first, sizeof(redecoded));
        c->Decode(redecoded, again, 16, 3);
        if (code == 4) // decode reads bytes 0-3 in order but encode swaps 0 and 2
        {
            EXPECT_EQ(again[0][0], packed[0][2]);
            EXPECT_EQ(again[0][2], packed[0][0]);
            continue;
        }
        for (int i = 0; i < 12; ++i) {
            if (std::isnan(first[i]))
                continue;
            EXPECT_NEAR(redecoded[i], first[i], std::fabs(first[i]) * 2e-3f + 2e-3f)
                << "code " << code << " component " << i;
        }
    }
}

TEST(GeometryConverter, UnknownCodesGiveNothing)
{
    for (int32_t code : {32, 33, 127, -1, INT32_MIN}) {
        EXPECT_EQ(CreateGeometryConverter(code), nullptr);
        EXPECT_EQ(GetElementFormatSize(code), 0u);
        uint8_t dst[16] = {0xAB};
        const float src[4] = {1, 2, 3, 4};
        EXPECT_EQ(ConvertElements(dst, code, src, 3, 1, nullptr, nullptr, nullptr, nullptr), 0u);
        EXPECT_EQ(ConvertElements(dst, 3, src, code, 1, nullptr, nullptr, nullptr, nullptr), 0u);
        EXPECT_EQ(dst[0], 0xAB);
        ksl::vector<uint8_t> v;
        EXPECT_EQ(AppendConvertedElements(v, code, src, 3, 1, nullptr, nullptr, nullptr, nullptr, false), 0u);
        EXPECT_EQ(v.size(), 0u);
    }
}

TEST(ElementConversion, ScalesOffsetsAndHalves)
{
    const float src[9] = {1, 2, 3, -4, 0.5f, 8, 0, 0, -1};
    const float one[4] = {1, 1, 1, 1};
    const float zero[4] = {};
    const float two[4] = {2, 2, 2, 2};
    uint16_t dst[12] = {};
    EXPECT_EQ(ConvertElements(dst, 16, src, 2, 3, one, zero, two, zero), 24u);
    for (int e = 0; e < 3; ++e) {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(half_to_float(dst[e * 4 + i]), src[e * 3 + i] * 2);
        EXPECT_EQ(half_to_float(dst[e * 4 + 3]), 2.0f);
    }
}

TEST(ElementConversion, RoundFlagAndAppend)
{
    ksl::vector<uint8_t> out;
    out.push_back(0x11);
    out.push_back(0x22);
    const float src[4] = {-1.5f, 2.5f, -2.25f, 0.49f};
    EXPECT_EQ(AppendConvertedElements(out, 3, src, 3, 1, nullptr, nullptr, nullptr, nullptr, true), 16u);
    ASSERT_EQ(out.size(), 18u);
    EXPECT_EQ(out[0], 0x11);
    EXPECT_EQ(out[1], 0x22);
    float r[4];
    std::memcpy(r, out.data() + 2, 16);
    EXPECT_EQ(r[0], -1.0f);
    EXPECT_EQ(r[1], 3.0f);
    EXPECT_EQ(r[2], -2.0f);
    EXPECT_EQ(r[3], 0.0f);

    // Strided: offset1 then scale2, writing every other slot.
    const float pos[2] = {1, 2};
    const float off[4] = {10, 10, 10, 10};
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    float dst[8] = {};
    EXPECT_EQ(ConvertElementsStrided(dst, 0, 8, pos, 0, 4, 2, nullptr, off, half, nullptr), 16u);
    EXPECT_EQ(dst[0], 5.5f);
    EXPECT_EQ(dst[2], 6.0f);
    EXPECT_EQ(dst[1], 0.0f);
}

TEST(ElementConversion, DeclarationSizesAndStride)
{
    EXPECT_EQ(GetDeclarationSize(1), 40u);
    EXPECT_EQ(GetDeclarationSize(2), 20u);
    EXPECT_EQ(GetDeclarationSize(3), 32u);
    EXPECT_EQ(GetDeclarationSize(4), 0u);
    EXPECT_EQ(GetCommonVertexStride(), 160u);
    EXPECT_EQ(GetCommonVertexStride(), 160u);
    EXPECT_EQ(Gcd(12, 0), 12u);
    // A negative 7-bit code counts nothing; the end word stops the walk.
    const uint16_t words[] = {static_cast<uint16_t>(0x7Fu << 9), static_cast<uint16_t>(2u << 9), 14,
                              static_cast<uint16_t>(3u << 9)};
    EXPECT_EQ(GetDeclarationWordsSize(words, 4), 12u);
}

TEST(ElementConversion, MeshElementTypes)
{
    const uint32_t mesh[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFFFFFFFFu};
    const int32_t want[] = {32, 3, 2, 1, 7, 6, 4, 10, 9, 32, 32};
    for (size_t i = 0; i < std::size(mesh); ++i)
        EXPECT_EQ(VertexElementTypeFromMeshCode(mesh[i]), want[i]) << mesh[i];
}

} // namespace

#include "enginecore/render/BufferArray.h"

#include <cstdlib>

namespace {

TEST(BufferArray, ReleaseFreesAndClears)
{
    SBufferArrayOwner empty;
    empty.m_Count = 5;
    ReleaseBufferArray(empty);
    EXPECT_EQ(empty.m_Count, 0u);
    EXPECT_EQ(empty.m_Array, nullptr);

    SBufferArrayOwner owner;
    owner.m_Array = AllocateBufferArray(3);
    ASSERT_NE(owner.m_Array, nullptr);
    owner.m_Count = 3;
    owner.m_Array[0].m_Buffer = std::malloc(8);
    owner.m_Array[2].m_Buffer = std::malloc(16); // record 1 has none
    ReleaseBufferArray(owner);                   // leaks or double frees show under the sanitizer run
    EXPECT_EQ(owner.m_Array, nullptr);
    EXPECT_EQ(owner.m_Count, 0u);
}

} // namespace
