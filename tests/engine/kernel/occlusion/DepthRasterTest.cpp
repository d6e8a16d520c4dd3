#include "enginecore/kernel/occlusion/DepthRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using depth_raster::raster_size;

namespace {

constexpr float kFar = 1024.0f;

struct Buffer {
    explicit Buffer(int w, int h) : size{w, h}, data(static_cast<size_t>(w) * h, kFar) {}
    float& at(int x, int y) { return data[static_cast<size_t>(y) * size.width + x]; }
    raster_size size;
    std::vector<float> data;
};

// Depth plane of the test triangles: z = 0.5 + 0.1 x + 0.01 y.
vec4 V(float x, float y) { return vec4(x, y, 0.5f + 0.1f * x + 0.01f * y, 0.0f); }

} // namespace

TEST(DepthRaster, PixelSnappingIsCeilingAtQuarterByteResolution)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float v;
        int32_t limit;
        int32_t expected;
    } cases[] = {
        {2.0f, 100, 2},   {2.003f, 100, 2}, {2.0039f, 100, 2},           {2.004f, 100, 3},   {-0.5f, 100, 0},
        {-1.0f, 100, 0},  {0.0f, 100, 0},   {99.5f, 100, 100},           {150.0f, 100, 100}, {1e30f, 100, 100},
        {-1e30f, 100, 0}, {nan, 100, 0},    {3e9f, 2147483647, 8388607}, // huge values are clamped before the conversion
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(depth_raster::snap_pixel(c.v, c.limit), c.expected);
    }
}

TEST(DepthRaster, SpanDrawsNearerDepthsOnly)
{
    struct Case {
        const char* name;
        float xa, xb, za, dzdx;
        std::vector<float> expected; // row of 8 after drawing
    } cases[] = {
        {"forward", 1.5f, 5.2f, 1.0f, 0.5f, {kFar, kFar, 1.25f, 1.75f, 2.25f, 2.75f, kFar, kFar}},
        {"reversed ends", 5.2f, 1.5f, 2.85f, 0.5f, {kFar, kFar, 1.25f, 1.75f, 2.25f, 2.75f, kFar, kFar}},
        {"same pixel", 2.1f, 2.9f, 1.0f, 0.0f, {kFar, kFar, kFar, kFar, kFar, kFar, kFar, kFar}},
        {"past the right border", 5.0f, 20.0f, 3.0f, 0.0f, {kFar, kFar, kFar, kFar, kFar, 3.0f, 3.0f, 3.0f}},
        {"past the left border", -4.0f, 2.0f, 0.0f, 1.0f, {4.0f, 5.0f, kFar, kFar, kFar, kFar, kFar, kFar}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> row(8, kFar);
        depth_raster::draw_span(row.data(), c.xa, c.xb, c.za, c.dzdx, 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(row[i], c.expected[i], 1e-5f) << i;
    }
    std::vector<float> row(8, 1.5f);
    depth_raster::draw_span(row.data(), 1.5f, 5.2f, 1.0f, 0.5f, 8);
    EXPECT_EQ(row[2], 1.25f);
    EXPECT_EQ(row[3], 1.5f); // 1.75 is farther
}

TEST(DepthRaster, TriangleCoversSamplesWithInterpolatedDepth)
{
    Buffer b(8, 8);
    depth_raster::draw_triangle(V(1, 1), V(6, 1), V(1, 6), b.data.data(), b.size, 1.0f);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const bool covered = x >= 1 && y >= 1 && x + y <= 6;
            if (covered)
                EXPECT_NEAR(b.at(x, y), V(float(x), float(y)).z, 1e-5f);
            else
                EXPECT_EQ(b.at(x, y), kFar);
        }
}

TEST(DepthRaster, WindingSignSelectsDrawnTriangles)
{
    struct Case {
        const char* name;
        vec4 a, b, c;
        float sign;
        bool drawn;
    } cases[] = {
        {"positive area, +1", V(1, 1), V(6, 1), V(1, 6), 1.0f, true},
        {"positive area, -1", V(1, 1), V(6, 1), V(1, 6), -1.0f, false},
        {"other winding, -1", V(1, 1), V(1, 6), V(6, 1), -1.0f, true},
        {"other winding, +1", V(1, 1), V(1, 6), V(6, 1), 1.0f, false},
        {"rotated order keeps winding", V(6, 1), V(1, 6), V(1, 1), 1.0f, true},
        {"all on one row", V(1, 3), V(6, 3), V(3, 3), 1.0f, false},
        {"above row 0", V(1, -9), V(6, -9), V(1, -4), 1.0f, false},
        {"below the last row", V(1, 8.5f), V(6, 8.5f), V(1, 12), 1.0f, false},
        {"zero area across rows", V(1, 1), V(3, 3), V(5, 5), 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer b(8, 8);
        depth_raster::draw_triangle(c.a, c.b, c.c, b.data.data(), b.size, c.sign);
        int drawn = 0;
        for (float v : b.data)
            drawn += v != kFar;
        EXPECT_EQ(drawn > 0, c.drawn);
        for (float v : b.data)
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(DepthRaster, TriangleClipsToTheBuffer)
{
    Buffer b(4, 4);
    depth_raster::draw_triangle(vec4(-100, -100, 1, 0), vec4(300, -100, 1, 0), vec4(-100, 300, 1, 0), b.data.data(),
                                b.size, 1.0f);
    for (float v : b.data)
        EXPECT_NEAR(v, 1.0f, 1e-4f); // every sample covered, nothing written outside
}

TEST(DepthRaster, Reductions)
{
    // Aligned buffers run four lanes at a time; an unaligned input takes the
    // scalar path; both give the same values.
    alignas(16) float in[4 * 16 + 4];
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "aligned" : "unaligned");
        float* src = in + (pass == 0 ? 0 : 1);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x)
                src[y * 16 + x] = static_cast<float>(x + 100 * y);
        alignas(16) float mx[16], mn[16];
        depth_raster::reduce_max_2x2(mx, src, raster_size{8, 2});
        depth_raster::reduce_min_2x2(mn, src, raster_size{8, 2});
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 8; ++i) {
                EXPECT_EQ(mx[j * 8 + i], static_cast<float>(2 * i + 1 + 100 * (2 * j + 1)));
                EXPECT_EQ(mn[j * 8 + i], static_cast<float>(2 * i + 100 * (2 * j)));
            }
    }
}

TEST(DepthRaster, MaxReductionOfColumnIndices)
{
    alignas(16) float in[32];
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 16; ++x)
            in[y * 16 + x] = static_cast<float>(x);
    alignas(16) float out[8];
    depth_raster::reduce_max_2x2(out, in, raster_size{8, 1});
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], static_cast<float>(2 * i + 1));
}

TEST(DepthRaster, MergeMinCoversEveryElement)
{
    struct Case {
        raster_size size;
    } cases[] = {{{16, 2}}, {{5, 3}}, {{8, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height);
        const int n = c.size.width * c.size.height;
        alignas(16) float dst[32], src[32];
        for (int k = 0; k < n; ++k) {
            dst[k] = static_cast<float>(k % 3);
            src[k] = static_cast<float>(k % 5) - 1.0f;
        }
        depth_raster::merge_min(dst, src, c.size);
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(dst[k], std::fmin(static_cast<float>(k % 3), static_cast<float>(k % 5) - 1.0f)) << k;
    }
}
