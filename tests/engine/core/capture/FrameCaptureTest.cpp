#include "CaptureTestFiles.h"

#include "enginecore/capture/AviRecorder.h"
#include "enginecore/capture/FrameCapture.h"
#include "enginecore/capture/GameplayVideoRecorder.h"
#include "imagekit/ImageKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each pass fills the read-back with a value of its own (10 x pass + 1),
// and records the camera offsets it was given.
class CPassRenderer : public IFrameCaptureRenderer {
public:
    void SetLodBias(float bias) override { m_Bias.push_back(bias); }
    void SetCameraOffset(const vec3& offset) override { m_Offsets.push_back(offset); }
    void RestoreCameras() override { ++m_Restores; }
    void DrawAndPresent(uint32_t flags) override { m_Flags = flags; }
    bool ReadBackBuffer(uint8_t* pixels, uint32_t width, uint32_t height) override
    {
        for (uint32_t i = 0; i < width * height * 3; ++i)
            pixels[i] = uint8_t(10 * m_Pass + 1);
        ++m_Pass;
        return true;
    }
    std::vector<float> m_Bias;
    std::vector<vec3> m_Offsets;
    int m_Restores = 0;
    uint32_t m_Flags = 0;
    uint32_t m_Pass = 0;
};

TEST(FrameCapture, PassesAndImageSizes)
{
    struct {
        int32_t s, f;
        uint32_t passes, w, h;
    } const cases[] = {{1, 1, 1, 1280, 720}, {2, 1, 4, 1280, 720}, {1, 2, 4, 2560, 1440}, {3, 2, 36, 2560, 1440}};
    for (const auto& c : cases) {
        CPassRenderer renderer;
        SFrameCaptureRequest request;
        request.m_Supersampling = c.s;
        request.m_OutputFactor = c.f;
        std::vector<uint8_t> readBack(1280 * 720 * 3);
        SFrameCaptureResult result;
        ASSERT_TRUE(CaptureFrame(renderer, request, 1280, 720, readBack.data(), &result));
        EXPECT_EQ(result.m_Passes, c.passes);
        EXPECT_EQ(result.m_Width, c.w);
        EXPECT_EQ(result.m_Height, c.h);
        EXPECT_EQ(renderer.m_Flags, 6u);
        ASSERT_EQ(renderer.m_Bias.size(), 2u);
        EXPECT_FLOAT_EQ(renderer.m_Bias[0], -std::log2(float(c.s * c.f)));
        EXPECT_EQ(renderer.m_Bias[1], 0.0f);
        EXPECT_EQ(renderer.m_Offsets.back(), vec3());
    }
}

TEST(FrameCapture, SupersamplingAveragesQuarterPixelOffsets)
{
    CPassRenderer renderer;
    SFrameCaptureRequest request;
    request.m_Supersampling = 2;
    std::vector<uint8_t> readBack(1280 * 720 * 3);
    SFrameCaptureResult result;
    ASSERT_TRUE(CaptureFrame(renderer, request, 1280, 720, readBack.data(), &result));
    ASSERT_EQ(renderer.m_Offsets.size(), 5u);
    const float qx = 2.0f / 1280.0f / 4.0f, qy = 2.0f / 720.0f / 4.0f;
    EXPECT_FLOAT_EQ(renderer.m_Offsets[0].x, qx);
    EXPECT_FLOAT_EQ(renderer.m_Offsets[0].y, -qy);
    EXPECT_FLOAT_EQ(renderer.m_Offsets[1].x, -qx);
    EXPECT_FLOAT_EQ(renderer.m_Offsets[3].y, qy);
    EXPECT_EQ(renderer.m_Restores, 4);
    // (1 + 11 + 21 + 31) / 4 = 16 everywhere.
    ASSERT_EQ(result.m_Image.size(), readBack.size());
    for (uint8_t v : result.m_Image)
        ASSERT_EQ(v, 16);
}

TEST(FrameCapture, AnOutputFactorInterleavesThePasses)
{
    CPassRenderer renderer;
    SFrameCaptureRequest request;
    request.m_OutputFactor = 2;
    std::vector<uint8_t> readBack(4 * 2 * 3);
    SFrameCaptureResult result;
    ASSERT_TRUE(CaptureFrame(renderer, request, 4, 2, readBack.data(), &result));
    ASSERT_EQ(result.m_Image.size(), 8u * 4u * 3u);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(result.m_Image[(y * 8 + x) * 3], uint8_t(10 * ((y % 2) * 2 + x % 2) + 1)) << x << "," << y;
}

TEST(FrameCapture, OversizedCapturesAreRefused)
{
    CPassRenderer renderer;
    SFrameCaptureRequest request;
    std::vector<uint8_t> readBack(3);
    struct {
        int32_t s, f;
        uint32_t w, h;
    } const cases[] = {{1, 64, 16384, 16384}, {17, 1, 1, 1}, {0, 1, 1, 1}, {1, -2, 1, 1}};
    for (const auto& c : cases) {
        request.m_Supersampling = c.s;
        request.m_OutputFactor = c.f;
        EXPECT_FALSE(CaptureFrame(renderer, request, c.w, c.h, readBack.data(), nullptr));
    }
    EXPECT_EQ(renderer.m_Pass, 0u);
    EXPECT_FALSE(CaptureFrame(renderer, SFrameCaptureRequest(), 1, 1, nullptr, nullptr));
}

TEST(FrameCapture, TheResultGoesToTheRequestedFile)
{
    CScratchFolder folder;
    CPassRenderer renderer;
    std::vector<uint8_t> readBack(4 * 2 * 3);
    SFrameCaptureRequest shot;
    shot.m_Screenshot = true;
    shot.m_CustomFileName = "custom.tga";
    SFrameCaptureResult result;
    ASSERT_TRUE(CaptureFrame(renderer, shot, 4, 2, readBack.data(), &result));
    EXPECT_EQ(result.m_WrittenFile, "custom.tga");
    EXPECT_TRUE(std::filesystem::exists("custom.tga"));

    SFrameCaptureRequest continuous;
    continuous.m_Continuous = true;
    continuous.m_SequencePattern = "seq_%d_%04u.tga";
    continuous.m_SequenceValue = 3;
    continuous.m_SequenceCounter = 12;
    ASSERT_TRUE(CaptureFrame(renderer, continuous, 4, 2, readBack.data(), &result));
    EXPECT_TRUE(std::filesystem::exists("seq_3_0012.tga"));
    EXPECT_FALSE(result.m_SentToAvi);
}

class CClipService : public IGameplayVideoRecorderImpl {
public:
    int32_t RecordClip(const char16_t*, const char16_t*, float, float, float, IRecorderClientCallback*) override
    {
        return 5;
    }
};

TEST(GameplayVideoRecorder, WithoutAServiceARequestAnswersZero)
{
    CGameplayVideoRecorder recorder;
    EXPECT_EQ(recorder.RecordClip(u"t", u"d", 1.0f, 2.0f, 3.0f, nullptr), 0);
    recorder.SetImplementation(new CClipService());
    EXPECT_EQ(recorder.RecordClip(u"t", u"d", 1.0f, 2.0f, 3.0f, nullptr), 5);
}

} // namespace
