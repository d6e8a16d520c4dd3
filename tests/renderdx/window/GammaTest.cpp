// The gamma ramp.
#include "window/Gamma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(GammaTest, OneIsTheIdentityRamp)
{
    std::vector<float> ramp(1025);
    rdx::ComputeGammaRamp(1.0f, 1025, ramp.data());
    for (uint32_t i = 0; i < 1025; i += 64)
        EXPECT_FLOAT_EQ(ramp[i], static_cast<float>(i) / 1024.0f) << i;
    EXPECT_FLOAT_EQ(ramp[1024], 1.0f);
}

TEST(GammaTest, TwoWith1025PointsGivesHalfAtPoint256)
{
    std::vector<float> ramp(1025);
    rdx::ComputeGammaRamp(2.0f, 1025, ramp.data());
    EXPECT_FLOAT_EQ(ramp[256], 0.5f);
    EXPECT_FLOAT_EQ(ramp[0], 0.0f);
    EXPECT_FLOAT_EQ(ramp[1024], 1.0f);
}

TEST(GammaTest, ZeroSetsEveryPointToZeroAndNegativeRestoresIdentity)
{
    std::vector<float> ramp(256, 9.0f);
    rdx::ComputeGammaRamp(0.0f, 256, ramp.data());
    for (float v : ramp)
        EXPECT_EQ(v, 0.0f);
    rdx::ComputeGammaRamp(-1.0f, 256, ramp.data());
    EXPECT_FLOAT_EQ(ramp[51], 51.0f / 255.0f);
    rdx::ComputeGammaRamp(1.0f, 1, ramp.data()); // one point: no division by zero
    EXPECT_FLOAT_EQ(ramp[0], 0.0f);
}

} // namespace
