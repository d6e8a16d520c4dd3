#include "enginecore/math/Half.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

float FromBits(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

} // namespace

TEST(Half, FloatToHalfTable)
{
    struct Case {
        float in;
        uint16_t out;
    } cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF}, // largest half
        {65519.0f, 0x7BFF}, // just below the rounding point
        {65520.0f, 0x7C00}, // rounds up into infinity
        {0.1f, 0x2E66},
        {std::ldexp(1.0f, -14), 0x0400}, // smallest normal
        {std::ldexp(1.0f, -24), 0x0001}, // smallest subnormal
        {std::ldexp(1.0f, -25), 0x0001}, // half of it: ties round away from zero
        {std::ldexp(1.0f, -26), 0x0000},
        {-std::ldexp(1.0f, -24), 0x8001}, // negative subnormal keeps its sign
        {-1e-9f, 0x0000},                 // too small: +0, sign dropped
        {-0.0f, 0x0000},
        {1.0009766f, 0x3C01},     // 1 + 2^-10
        {1.00048828125f, 0x3C01}, // 1 + 2^-11: tie, away from zero
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {FromBits(0x7FC00000u), 0x7E00}, // quiet NaN
        {FromBits(0x7F800001u), 0x7C00}, // NaN with only low mantissa bits: infinity
        {1e10f, 0x7C00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in);
        EXPECT_EQ(float_to_half(c.in), c.out);
    }
}

TEST(Half, HalfToFloatTable)
{
    EXPECT_EQ(half_to_float(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(half_to_float(0x03FF), 1023.0f * std::ldexp(1.0f, -24));
    EXPECT_EQ(half_to_float(0x0400), std::ldexp(1.0f, -14));
    EXPECT_EQ(half_to_float(0x3C00), 1.0f);
    EXPECT_EQ(half_to_float(0x7BFF), 65504.0f);
    EXPECT_EQ(half_to_float(0xC000), -2.0f);
    const float nz = half_to_float(0x8000);
    EXPECT_EQ(nz, 0.0f);
    EXPECT_TRUE(std::signbit(nz));
    EXPECT_EQ(half_to_float(0x7C00), std::numeric_limits<float>::infinity());
    EXPECT_EQ(half_to_float(0xFC00), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(half_to_float(0x7E00)));
}

TEST(Half, EveryHalfRoundTrips)
{
    for (uint32_t h = 0; h < 0x10000; ++h) {
        const uint16_t half = static_cast<uint16_t>(h);
        if ((half & 0x7C00) == 0x7C00 && (half & 0x3FF) != 0)
            continue; // NaN
        const uint16_t back = float_to_half(half_to_float(half));
        const uint16_t expected = half == 0x8000 ? 0x0000 : half; // -0 loses its sign
        ASSERT_EQ(back, expected) << std::hex << h;
    }
}
