// Clearing, presenting and reading back the offscreen back buffer.
#include "DeviceFixture.h"

#include "frame/FrameQueue.h"
#include "frame/RenderContext.h"
#include "window/ReadBack.h"
#include "window/Windows.h"

#include "LogCapture.h"

#include <SDL.h>

#include <vector>

namespace {

using namespace rdx;
using rdxtest::DeviceTest;

void ClearAndPresent(const SRendererAPIOps& ops, const float colour[4])
{
    ASSERT_TRUE(ops.RBeginFrame(nullptr));
    SRenderContext& context = ImmediateContext();
    ASSERT_NE(context.m_BackBuffer, nullptr);
    CommandWriteClearRenderTarget(context.m_List, context.m_BackBuffer, colour);
    CommandWriteClearDepthStencil(context.m_List, context.m_DepthView, 3, 1.0f, 0);
    ASSERT_TRUE(ops.RPresent(nullptr, nullptr, nullptr, 0.0f));
    EXPECT_EQ(ops.REndFrame(), 0);
    ops.RSubmit(2);
    ops.RSubmit(0);
    ops.RSubmit(0);
}

TEST_F(DeviceTest, ClearPresentAndReadBackThePixels)
{
    MakeOffscreenSwapChain(64, 48);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    ClearAndPresent(Ops(), red);
    EXPECT_EQ(Windows().m_Main->m_Presents, 1u);

    std::vector<uint8_t> pixels(64 * 48 * 4, 0xCD);
    ASSERT_EQ(Ops().RReadBackBuffer(64, 48, 32, pixels.data(), 0), 0);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // Blue, green, red, alpha.
        ASSERT_EQ(pixels[i + 0], 0) << i;
        ASSERT_EQ(pixels[i + 1], 0) << i;
        ASSERT_EQ(pixels[i + 2], 255) << i;
        ASSERT_EQ(pixels[i + 3], 255) << i;
    }

    // A second frame in another colour, read into 24-bit rows with padding.
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ClearAndPresent(Ops(), green);
    const uint32_t pitch = 10 * 3 + 2;
    std::vector<uint8_t> rows(pitch * 4 + 8, 0xCD);
    ASSERT_EQ(Ops().RReadBackBuffer(10, 4, 24, rows.data(), pitch), 0);
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 10; ++x) {
            const uint8_t* p = &rows[y * pitch + x * 3];
            EXPECT_EQ(p[0], 0);
            EXPECT_EQ(p[1], 255);
            EXPECT_EQ(p[2], 0);
        }
        EXPECT_EQ(rows[y * pitch + 30], 0xCD);
        EXPECT_EQ(rows[y * pitch + 31], 0xCD);
    }
    EXPECT_EQ(rows[pitch * 4], 0xCD);
}

TEST_F(DeviceTest, ReadBackLargerThanTheBufferCopiesOnlyTheBuffer)
{
    MakeOffscreenSwapChain(8, 4);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ClearAndPresent(Ops(), white);
    std::vector<uint8_t> pixels(16 * 8 * 4, 0);
    ASSERT_EQ(Ops().RReadBackBuffer(16, 8, 32, pixels.data(), 0), 0);
    EXPECT_EQ(pixels[(3 * 16 + 7) * 4], 255); // inside the 8x4 source
    EXPECT_EQ(pixels[(3 * 16 + 8) * 4], 0);   // right of it
    EXPECT_EQ(pixels[(4 * 16 + 0) * 4], 0);   // below it
}

TEST_F(DeviceTest, ReadBackRefusesBadDestinations)
{
    testsupport::CLogCapture log;
    MakeOffscreenSwapChain(8, 8);
    std::vector<uint8_t> pixels(8 * 8 * 4, 0xCD);
    struct SCase {
        uint32_t m_Width, m_Height, m_Bits;
        void* m_Buffer;
        uint32_t m_Pitch;
    };
    const SCase cases[] = {
        {8, 8, 32, nullptr, 0},        // no buffer
        {0, 8, 32, pixels.data(), 0},  // no width
        {8, 8, 12, pixels.data(), 0},  // not whole bytes
        {8, 8, 64, pixels.data(), 0},  // more than four bytes a pixel
        {8, 8, 32, pixels.data(), 31}, // pitch below a row
    };
    for (const SCase& c : cases)
        EXPECT_LT(Ops().RReadBackBuffer(c.m_Width, c.m_Height, c.m_Bits, c.m_Buffer, c.m_Pitch), 0);
    for (uint8_t p : pixels)
        ASSERT_EQ(p, 0xCD);
    EXPECT_TRUE(log.Contains("[SRendererAPI::RReadBackBuffer]"));
}

TEST(ReadBackCopyTest, NarrowSourcesNeverReadPastAPixel)
{
    // A two-byte source: destination bytes take the nearest existing source byte.
    const uint8_t source[4] = {1, 2, 3, 4}; // two pixels of two bytes
    uint8_t out[8] = {};
    CopyReadBackPixels(source, 2, 1, 2, out, 2, 1, 4, 0);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 0); // beyond the two bytes the source has
    EXPECT_EQ(out[4], 4);
}

} // namespace

namespace {

TEST_F(DeviceTest, SharedWindowTextureIsRenderedIntoAndCopied)
{
    using namespace rdx;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("shared", 0, 0, 50, 40, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    MakeOffscreenSwapChain(16, 8);

    void* shared = Ops().RGetWindowSharedTexture(window);
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(Windows().m_Windows.size(), 1u);
    RVkImage* target = Windows().m_Windows[0]->m_Texture;
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->m_Width, 16u); // the main swap chain's size

    ASSERT_TRUE(Ops().RBeginFrame(window));
    EXPECT_EQ(ImmediateContext().m_BackBuffer, target);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    CommandWriteClearRenderTarget(ImmediateContext().m_List, target, blue);
    ASSERT_TRUE(Ops().RPresent(nullptr, nullptr, window, 0.0f));
    Ops().RSubmit(2);
    EXPECT_EQ(Ops().RGetWindowSharedTexture(window), shared);
    EXPECT_EQ(static_cast<RVkImage*>(shared)->m_Layout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);

    // The window's target reads back in the same blue-green-red order.
    uint8_t pixel[4] = {};
    ASSERT_EQ(Ops().RReadBackBuffer(1, 1, 32, pixel, 0), 0);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(pixel[3], 255);
    Ops().RShutdown();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
