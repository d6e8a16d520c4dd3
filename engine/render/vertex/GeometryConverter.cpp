#include "enginecore/render/GeometryConverter.h"

#include "enginecore/math/Half.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Float to integer toward zero without undefined behaviour: NaN and values
// outside the 32-bit range give the hardware's "integer indefinite" value.
inline int32_t Trunc(float v)
{
    if (!(v >= -2147483648.0f && v < 2147483648.0f))
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

inline uint32_t Field(float v, uint32_t bits) { return static_cast<uint32_t>(Trunc(v)) & ((1u << bits) - 1u); }

inline int32_t SignedField(uint32_t word, uint32_t shift, uint32_t bits)
{
    uint32_t f = (word >> shift) & ((1u << bits) - 1u);
    uint32_t sign = 1u << (bits - 1u);
    return static_cast<int32_t>(f ^ sign) - static_cast<int32_t>(sign);
}

inline uint32_t UnsignedField(uint32_t word, uint32_t shift, uint32_t bits)
{
    return (word >> shift) & ((1u << bits) - 1u);
}

constexpr float Inv(double k) { return static_cast<float>(1.0 / k); }

inline uint32_t Load32(const void* p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

inline void Store32(void* p, uint32_t w) { std::memcpy(p, &w, 4); }

inline int16_t LoadI16(const uint8_t* p, uint32_t i)
{
    int16_t v;
    std::memcpy(&v, p + i * 2, 2);
    return v;
}

inline void StoreI16(uint8_t* p, uint32_t i, uint32_t v)
{
    uint16_t s = static_cast<uint16_t>(v);
    std::memcpy(p + i * 2, &s, 2);
}

// Each format supplies Dec/Enc on one element; the template adds the array forms.
template <class F>
class TConverter final : public IGeometryConverter {
public:
    void DecodeElement(float* out4, const void* packed) const override
    {
        F::Dec(out4, static_cast<const uint8_t*>(packed));
    }
    void EncodeElement(const float* in4, void* packed) const override { F::Enc(in4, static_cast<uint8_t*>(packed)); }
    void Decode(float* out, const void* src, uint32_t srcStride, uint32_t count) const override
    {
        const uint8_t* s = static_cast<const uint8_t*>(src);
        for (uint32_t i = 0; i < count; ++i, s += srcStride, out += 4)
            F::Dec(out, s);
    }
    void Encode(const float* in, void* dst, uint32_t dstStride, uint32_t count) const override
    {
        uint8_t* d = static_cast<uint8_t*>(dst);
        for (uint32_t i = 0; i < count; ++i, d += dstStride, in += 4)
            F::Enc(in, d);
    }
    uint32_t GetElementSize() const override { return F::SIZE; }
};

template <uint32_t N>
struct SFloatN {
    static constexpr uint32_t SIZE = N * 4;
    static void Dec(float* o, const uint8_t* p)
    {
        o[0] = 0.0f;
        o[1] = 0.0f;
        o[2] = 0.0f;
        o[3] = 1.0f;
        std::memcpy(o, p, N * 4);
    }
    static void Enc(const float* v, uint8_t* p) { std::memcpy(p, v, N * 4); }
};

// Bytes 0-3 as x, y, z, w on decode, but written to bytes 2, 1, 0, 3.
struct SColor {
    static constexpr uint32_t SIZE = 4;
    static void Dec(float* o, const uint8_t* p)
    {
        for (int i = 0; i < 4; ++i)
            o[i] = static_cast<float>(p[i]);
    }
    static void Enc(const float* v, uint8_t* p)
    {
        p[2] = static_cast<uint8_t>(Trunc(v[0]));
        p[1] = static_cast<uint8_t>(Trunc(v[1]));
        p[0] = static_cast<uint8_t>(Trunc(v[2]));
        p[3] = static_cast<uint8_t>(Trunc(v[3]));
    }
};

template <bool Norm>
struct SUByte4 {
    static constexpr uint32_t SIZE = 4;
    static constexpr float SCALE = Norm ? Inv(255) : 1.0f;
    static void Dec(float* o, const uint8_t* p)
    {
        o[0] = static_cast<float>(p[2]) * SCALE;
        o[1] = static_cast<float>(p[1]) * SCALE;
        o[2] = static_cast<float>(p[0]) * SCALE;
        o[3] = static_cast<float>(p[3]) * SCALE;
    }
    static void Enc(const float* v, uint8_t* p)
    {
        const float k = Norm ? 255.0f : 1.0f;
        p[2] = static_cast<uint8_t>(Trunc(Norm ? v[0] * k : v[0]));
        p[1] = static_cast<uint8_t>(Trunc(Norm ? v[1] * k : v[1]));
        p[0] = static_cast<uint8_t>(Trunc(Norm ? v[2] * k : v[2]));
        p[3] = static_cast<uint8_t>(Trunc(Norm ? v[3] * k : v[3]));
    }
};

// N signed 16-bit values; Norm scales by 32767. With WriteRest the missing
// components decode as 0 and 1, otherwise they are left alone.
template <uint32_t N, bool Norm, bool WriteRest>
struct SShort {
    static constexpr uint32_t SIZE = N * 2;
    static void Dec(float* o, const uint8_t* p)
    {
        if (WriteRest) {
            o[2] = 0.0f;
            o[3] = 1.0f;
        }
        for (uint32_t i = 0; i < N; ++i)
            o[i] = Norm ? static_cast<float>(LoadI16(p, i)) * Inv(32767) : static_cast<float>(LoadI16(p, i));
    }
    static void Enc(const float* v, uint8_t* p)
    {
        for (uint32_t i = 0; i < N; ++i)
            StoreI16(p, i, static_cast<uint32_t>(Trunc(Norm ? v[i] * 32767.0f + 0.5f : v[i] + 0.5f)));
    }
};

template <uint32_t N>
struct SHalf {
    static constexpr uint32_t SIZE = N * 2;
    static void Dec(float* o, const uint8_t* p)
    {
        for (uint32_t i = 0; i < N; ++i) {
            uint16_t h;
            std::memcpy(&h, p + i * 2, 2);
            o[i] = half_to_float(h);
        }
    }
    static void Enc(const float* v, uint8_t* p)
    {
        for (uint32_t i = 0; i < N; ++i) {
            uint16_t h = float_to_half(v[i]);
            std::memcpy(p + i * 2, &h, 2);
        }
    }
};

// Three packed fields of widths A, B, C at bits 0, A, A+B, each scaled by its
// own factor; w decodes as 1. KeepTop keeps the destination's bits 30-31.
template <uint32_t A, uint32_t B, uint32_t C, bool Signed, int KA, int KB, int KC, bool KeepTop>
struct SPacked3 {
    static constexpr uint32_t SIZE = 4;
    static float Get(uint32_t w, uint32_t shift, uint32_t bits, int k)
    {
        float f = Signed ? static_cast<float>(SignedField(w, shift, bits))
                         : static_cast<float>(UnsignedField(w, shift, bits));
        return k == 1 ? f : f * Inv(k);
    }
    static void Dec(float* o, const uint8_t* p)
    {
        uint32_t w = Load32(p);
        o[0] = Get(w, 0, A, KA);
        o[1] = Get(w, A, B, KB);
        o[2] = Get(w, A + B, C, KC);
        o[3] = 1.0f;
    }
    static void Enc(const float* v, uint8_t* p)
    {
        uint32_t w = Field(KA == 1 ? v[0] : v[0] * static_cast<float>(KA), A) |
                     (Field(KB == 1 ? v[1] : v[1] * static_cast<float>(KB), B) << A) |
                     (Field(KC == 1 ? v[2] : v[2] * static_cast<float>(KC), C) << (A + B));
        if (KeepTop)
            w |= Load32(p) & 0xC0000000u;
        Store32(p, w);
    }
};

// Ten-bit x, y, z plus a two-bit w; a scale of 1 in KXYZ or KW means unscaled.
template <bool Signed, int KXYZ, int KW>
struct SDec4 {
    static constexpr uint32_t SIZE = 4;
    static float Get(uint32_t w, uint32_t shift, uint32_t bits, int k)
    {
        float f = Signed ? static_cast<float>(SignedField(w, shift, bits))
                         : static_cast<float>(UnsignedField(w, shift, bits));
        return k == 1 ? f : f * Inv(k);
    }
    static void Dec(float* o, const uint8_t* p)
    {
        uint32_t w = Load32(p);
        o[0] = Get(w, 0, 10, KXYZ);
        o[1] = Get(w, 10, 10, KXYZ);
        o[2] = Get(w, 20, 10, KXYZ);
        o[3] = Get(w, 30, 2, KW);
    }
    static void Enc(const float* v, uint8_t* p)
    {
        const float kx = static_cast<float>(KXYZ);
        const float kw = static_cast<float>(KW);
        uint32_t w = Field(v[0] * kx, 10) | (Field(v[1] * kx, 10) << 10) | (Field(v[2] * kx, 10) << 20) |
                     (Field(v[3] * kw, 2) << 30);
        Store32(p, w);
    }
};

inline float ClampUnit(float v)
{
    if (!(v >= -1.0f))
        return -1.0f;
    return v > 1.0f ? 1.0f : v;
}

struct SDec4N {
    static constexpr uint32_t SIZE = 4;
    static void Dec(float* o, const uint8_t* p)
    {
        uint32_t w = Load32(p);
        o[0] = static_cast<float>(SignedField(w, 0, 10)) * Inv(511);
        o[1] = static_cast<float>(SignedField(w, 10, 10)) * Inv(511);
        o[2] = static_cast<float>(SignedField(w, 20, 10)) * Inv(511);
        o[3] = static_cast<float>(SignedField(w, 30, 2));
    }
    static void Enc(const float* v, uint8_t* p)
    {
        uint32_t w = Field(ClampUnit(v[0]) * 511.0f, 10) | (Field(ClampUnit(v[1]) * 511.0f, 10) << 10) |
                     (Field(ClampUnit(v[2]) * 511.0f, 10) << 20) | (Field(ClampUnit(v[3]), 2) << 30);
        Store32(p, w);
    }
};

constexpr float kUDec4Scales[4] = {0.5f, 1.0f, 2.0f, 4.0f};

struct SUDec4 {
    static constexpr uint32_t SIZE = 4;
    static void Dec(float* o, const uint8_t* p)
    {
        uint32_t w = Load32(p);
        float s = kUDec4Scales[w >> 30];
        for (uint32_t i = 0; i < 3; ++i)
            o[i] = static_cast<float>(static_cast<int32_t>(UnsignedField(w, i * 10, 10)) - 512) * s * Inv(511);
        o[3] = 1.0f;
    }
    static void Enc(const float* v, uint8_t* p)
    {
        float mn = std::fmin(std::fmin(v[0], v[1]), v[2]);
        float mx = std::fmax(std::fmax(v[0], v[1]), v[2]);
        float m = std::fabs(mn) > std::fabs(mx) ? std::fabs(mn) : std::fabs(mx);
        uint32_t index = 0;
        while (index < 4 && !(kUDec4Scales[index] >= m))
            ++index;
        if (index == 4)
            return; // no scale fits: the destination keeps its bytes
        float s = kUDec4Scales[index];
        uint32_t w = index << 30;
        for (uint32_t i = 0; i < 3; ++i)
            w |= Field((v[i] / s) * 511.0f + 512.0f, 10) << (i * 10);
        Store32(p, w);
    }
};

struct SCmp111110 {
    static constexpr uint32_t SIZE = 4;
    static float Xy(int32_t f)
    {
        return f <= 0 ? static_cast<float>(f) * Inv(1024) : static_cast<float>(f) * Inv(1023);
    }
    static void Dec(float* o, const uint8_t* p)
    {
        uint32_t w = Load32(p);
        o[0] = Xy(SignedField(w, 0, 11));
        o[1] = Xy(SignedField(w, 11, 11));
        int32_t z = SignedField(w, 22, 10);
        o[2] = static_cast<int32_t>(w) < 0x400000 ? static_cast<float>(z) * Inv(512) : static_cast<float>(z) * Inv(511);
        o[3] = 1.0f;
    }
    static uint32_t EncOne(float v, float kPos, float kNeg, uint32_t bits)
    {
        uint32_t f = v > 0.0f ? static_cast<uint32_t>(Trunc(v * kPos)) : 0u - static_cast<uint32_t>(Trunc(-v * kNeg));
        return f & ((1u << bits) - 1u);
    }
    static void Enc(const float* v, uint8_t* p)
    {
        uint32_t w = EncOne(v[0], 1023.0f, 1024.0f, 11) | (EncOne(v[1], 1023.0f, 1024.0f, 11) << 11) |
                     (EncOne(v[2], 511.0f, 512.0f, 10) << 22);
        Store32(p, w);
    }
};

struct SSByte4N {
    static constexpr uint32_t SIZE = 4;
    static void Dec(float* o, const uint8_t* p)
    {
        for (int i = 0; i < 4; ++i)
            o[i] = static_cast<float>(static_cast<int8_t>(p[i])) * Inv(127);
    }
    static void Enc(const float* v, uint8_t* p)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<uint8_t>(Trunc(v[i] * 127.0f));
    }
};

using SConvFloat = TConverter<SFloatN<1>>;
using SConvFloatVec2 = TConverter<SFloatN<2>>;
using SConvFloatVec3 = TConverter<SFloatN<3>>;
using SConvFloatVec4 = TConverter<SFloatN<4>>;
using SConvColor = TConverter<SColor>;
using SConvUByte4 = TConverter<SUByte4<false>>;
using SConvShortVec2 = TConverter<SShort<2, false, true>>;
using SConvShortVec4 = TConverter<SShort<4, false, true>>;
using SConvUByte4N = TConverter<SUByte4<true>>;
using SConvShortVec2N = TConverter<SShort<2, true, true>>;
using SConvShortVec4N = TConverter<SShort<4, true, true>>;
using SConvUDec3 = TConverter<SPacked3<10, 10, 10, false, 1, 1, 1, true>>;
using SConvDec3N = TConverter<SPacked3<10, 10, 10, true, 511, 511, 511, false>>;
using SConvFloat16Vec2 = TConverter<SHalf<2>>;
using SConvFloat16Vec4 = TConverter<SHalf<4>>;
using SConvUDec4 = TConverter<SUDec4>;
using SConvDec4 = TConverter<SDec4<true, 1, 1>>;
using SConvUDec4N = TConverter<SDec4<false, 1023, 3>>;
using SConvDec4N = TConverter<SDec4N>;
using SConvUHEnd3 = TConverter<SPacked3<11, 11, 10, false, 1, 1, 1, false>>;
using SConvHEnd3 = TConverter<SPacked3<11, 11, 10, true, 1, 1, 1, false>>;
using SConvUHEnd3N = TConverter<SPacked3<11, 11, 10, false, 2047, 2047, 1023, false>>;
using SConvHEnd3N = TConverter<SPacked3<11, 11, 10, true, 1023, 1023, 511, false>>;
using SConvUDHen3 = TConverter<SPacked3<10, 11, 11, false, 1, 1, 1, false>>;
using SConvDHen3 = TConverter<SPacked3<10, 11, 11, true, 1, 1, 1, false>>;
using SConvUDHen3N = TConverter<SPacked3<10, 11, 11, false, 1023, 2047, 2047, false>>;
using SConvDHen3N = TConverter<SPacked3<10, 11, 11, true, 511, 1023, 1023, false>>;
using SConvShortVec3 = TConverter<SShort<3, false, false>>;
using SConvCMP111110 = TConverter<SCmp111110>;
using SConvDX11SByte4N = TConverter<SSByte4N>;

template <class T>
IGeometryConverter* Make()
{
    return new (std::nothrow) T();
}

using FMake = IGeometryConverter* (*)();

// Codes 11 and 12 share the converters of 9 and 10.
constexpr FMake kMakers[32] = {
    Make<SConvFloat>,       Make<SConvFloatVec2>,   Make<SConvFloatVec3>,  Make<SConvFloatVec4>, Make<SConvColor>,
    Make<SConvUByte4>,      Make<SConvShortVec2>,   Make<SConvShortVec4>,  Make<SConvUByte4N>,   Make<SConvShortVec2N>,
    Make<SConvShortVec4N>,  Make<SConvShortVec2N>,  Make<SConvShortVec4N>, Make<SConvUDec3>,     Make<SConvDec3N>,
    Make<SConvFloat16Vec2>, Make<SConvFloat16Vec4>, Make<SConvUDec4>,      Make<SConvDec4>,      Make<SConvUDec4N>,
    Make<SConvDec4N>,       Make<SConvUHEnd3>,      Make<SConvHEnd3>,      Make<SConvUHEnd3N>,   Make<SConvHEnd3N>,
    Make<SConvUDHen3>,      Make<SConvDHen3>,       Make<SConvUDHen3N>,    Make<SConvDHen3N>,    Make<SConvShortVec3>,
    Make<SConvCMP111110>,   Make<SConvDX11SByte4N>,
};

const SConvFloat g_Float;
const SConvFloatVec2 g_FloatVec2;
const SConvFloatVec3 g_FloatVec3;
const SConvFloatVec4 g_FloatVec4;
const SConvColor g_Color;
const SConvUByte4 g_UByte4;
const SConvShortVec2 g_ShortVec2;
const SConvShortVec4 g_ShortVec4;
const SConvUByte4N g_UByte4N;
const SConvShortVec2N g_ShortVec2N;
const SConvShortVec4N g_ShortVec4N;
const SConvUDec3 g_UDec3;
const SConvDec3N g_Dec3N;
const SConvFloat16Vec2 g_Float16Vec2;
const SConvFloat16Vec4 g_Float16Vec4;
const SConvUDec4 g_UDec4;
const SConvDec4 g_Dec4;
const SConvUDec4N g_UDec4N;
const SConvDec4N g_Dec4N;
const SConvUHEnd3 g_UHEnd3;
const SConvHEnd3 g_HEnd3;
const SConvUHEnd3N g_UHEnd3N;
const SConvHEnd3N g_HEnd3N;
const SConvUDHen3 g_UDHen3;
const SConvDHen3 g_DHen3;
const SConvUDHen3N g_UDHen3N;
const SConvDHen3N g_DHen3N;
const SConvShortVec3 g_ShortVec3;
const SConvCMP111110 g_Cmp111110;
const SConvDX11SByte4N g_SByte4N;

const IGeometryConverter* const kShared[32] = {
    &g_Float,     &g_FloatVec2,   &g_FloatVec3,   &g_FloatVec4,  &g_Color,      &g_UByte4,     &g_ShortVec2,
    &g_ShortVec4, &g_UByte4N,     &g_ShortVec2N,  &g_ShortVec4N, &g_ShortVec2N, &g_ShortVec4N, &g_UDec3,
    &g_Dec3N,     &g_Float16Vec2, &g_Float16Vec4, &g_UDec4,      &g_Dec4,       &g_UDec4N,     &g_Dec4N,
    &g_UHEnd3,    &g_HEnd3,       &g_UHEnd3N,     &g_HEnd3N,     &g_UDHen3,     &g_DHen3,      &g_UDHen3N,
    &g_DHen3N,    &g_ShortVec3,   &g_Cmp111110,   &g_SByte4N,
};

constexpr uint32_t kSizes[32] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4,
                                 8, 4, 4,  4,  4, 4, 4, 4, 4, 4, 4, 4, 4, 6, 4, 4};

} // namespace

IGeometryConverter* CreateGeometryConverter(int32_t code)
{
    if (code < 0 || code > 31)
        return nullptr;
    return kMakers[code]();
}

const IGeometryConverter* GetGeometryConverter(int32_t code)
{
    if (code < 0 || code > 31)
        return nullptr;
    return kShared[code];
}

uint32_t GetElementFormatSize(int32_t code)
{
    if (code < 0 || code > 31)
        return 0;
    return kSizes[code];
}
