// Post-process buffer declarations read from a "Buffers" function.
#include "enginecore/render/postprocess/PPBufferContainer.h"

#include "../FakeBackEnd.h"
#include "LogCapture.h"
#include "enginecore/parser/CallIterator.h"
#include "enginecore/parser/Unit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::CLogCapture;
using testsupport::FLogCapture;

namespace {

struct SShaderBufferCall {
    uint32_t m_FormatOrStride, m_Count, m_Flags;
    std::string m_Name;
};
std::vector<SShaderBufferCall> g_ShaderBuffers;
uint32_t g_FormatSupport = 0x40;

class PPBuffers : public testing::Test {
protected:
    void SetUp() override
    {
        FakeBackEnd::Get().Reset();
        m_Ops = FakeBackEnd::Get().MakeOps();
        g_ShaderBuffers.clear();
        g_FormatSupport = 0x40;
        m_Ops.RCreateShaderBuffer = [](uint32_t formatOrStride, uint32_t count, uint32_t, uint32_t flags, uint32_t,
                                       const void*, uint32_t, const char* name) -> RShaderBuffer* {
            g_ShaderBuffers.push_back({formatOrStride, count, flags, name});
            return nullptr;
        };
        m_Ops.RGetFormatSupport = [](uint32_t, uint32_t, uint32_t* support, uint32_t*, uint32_t*) {
            *support = g_FormatSupport;
        };
        m_Api.m_Ops = &m_Ops;
        m_Saved = g_RendererAPI;
        g_RendererAPI = &m_Api;
    }
    void TearDown() override { g_RendererAPI = m_Saved; }

    /// Runs every statement of `body` (the inside of "Buffers") through the
    /// container; returns the statements it did not know.
    int Read(const std::string& body)
    {
        const std::string text = "sub Buffers() {\n" + body + "\n}\n";
        parser::unit* unit = parser::parse_unit_text(text.c_str(), text.size(), "buffers", nullptr, nullptr, nullptr);
        EXPECT_NE(unit, nullptr);
        if (unit == nullptr)
            return -1;
        parser::subtree* buffers = unit->find_function("Buffers");
        unit->release();
        int unknown = 0;
        parser::call_iterator it;
        it.start(buffers);
        for (it.next(); it.m_Current != nullptr; it.advance())
            if (!m_Buffers.ParseBufferScript(it))
                ++unknown;
        buffers->release();
        return unknown;
    }

    SRendererAPIOps m_Ops{};
    SRendererAPI m_Api{};
    SRendererAPI* m_Saved = nullptr;
    CPPBufferContainer m_Buffers;
};

TEST_F(PPBuffers, StatementShapes)
{
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
    EXPECT_EQ(Read("Buffer(\"fixed\", 256, 128, 32, 8, \"rt fsaa\");\n"
                   "BUFFERSCREEN(\"half\", 2, \"temp\");\n"
                   "BufferScreenX(\"x\", 64, 4, \"start\");\n"
                   "BufferScreenYBPP(\"ybpp\", 8, 32, 16, 0, \"ds ua esram mipmaps\");\n"
                   "BufferScreenXYFormat(\"xy\", 2, 4, \"r16g16_float\", \"rt\");\n"
                   "BufferFormat(\"named\", 16, 16, \"d32_float\", \"\");\n"
                   "Unknown(\"x\");\n"),
              1)
        << log.Text();
    ASSERT_EQ(m_Buffers.m_NumBuffers, 6);
    struct Case {
        const char* name;
        int16_t width, height;
        uint16_t wd, hd;
        uint8_t colour, alpha, flags, flags2;
        uint32_t format;
    } const cases[] = {
        {"fixed", 256, 128, 0, 0, 32, 8, FPPBufferRecord::RENDER_TARGET | FPPBufferRecord::FSAA, 0, 0xFFFF},
        {"half", 0, 0, 2, 2, 0, 0, FPPBufferRecord::TEMP | FPPBufferRecord::SCREEN_FORMAT, 0, 0xFFFF},
        {"x", 64, 0, 0, 4, 0, 0, FPPBufferRecord::RENDER_TARGET | FPPBufferRecord::SCREEN_FORMAT, 0, 0xFFFF},
        {"ybpp", 0, 32, 8, 0, 16, 0, FPPBufferRecord::DEPTH_STENCIL | FPPBufferRecord::UNORDERED_ACCESS,
         FPPBufferRecord::ESRAM | FPPBufferRecord::MIPMAPS, 0xFFFF},
        {"xy", 0, 0, 2, 4, 0, 0, FPPBufferRecord::RENDER_TARGET, 0, 29},
        {"named", 16, 16, 0, 0, 0, 0, 0, 0, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SPPBuffer* b = m_Buffers.FindBuffer(c.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->m_Width, c.width);
        EXPECT_EQ(b->m_Height, c.height);
        EXPECT_EQ(b->m_WidthDivisor, c.wd);
        EXPECT_EQ(b->m_HeightDivisor, c.hd);
        EXPECT_EQ(b->m_ColourBits, c.colour);
        EXPECT_EQ(b->m_AlphaBits, c.alpha);
        EXPECT_EQ(b->m_Flags, c.flags);
        EXPECT_EQ(b->m_Flags2, c.flags2);
        EXPECT_EQ(b->m_Format, c.format);
    }
}

TEST_F(PPBuffers, FormatNamesFirstMatchIgnoringCase)
{
    const struct {
        const char* name;
        uint32_t code;
    } cases[] = {{"R8G8B8", 0},     {"a8r8g8b8", 2},
                 {"D16S8", 97},     {"UNKNOWN", 65535},
                 {"bc7_unorm", 96}, {"R32G32B32A32_FLOAT", 33},
                 {"d32_float", 37}, {"X24_TYPELESS_G8_UINT", 92}};
    for (const auto& c : cases)
        EXPECT_EQ(CPPBufferContainer::ParseFormatName(c.name), c.code) << c.name;
}

TEST_F(PPBuffers, LimitsAndDuplicates)
{
    std::string body;
    for (int i = 0; i < 97; ++i)
        body += "Buffer(\"b" + std::to_string(i) + "\", 4, 4, 32, 8, \"\");\n";
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
    Read("Buffer(\"Same\", 4, 4, 32, 8, \"\");\nBuffer(\"SAME\", 8, 8, 32, 8, \"\");\n" + body);
    EXPECT_TRUE(log.Contains("Buffer 'SAME' already declared!")) << log.Text();
    EXPECT_TRUE(log.Contains("Buffers limit reached: 96")) << log.Text();
    EXPECT_EQ(m_Buffers.m_NumBuffers, 96);
    EXPECT_EQ(m_Buffers.FindBuffer("same")->m_Width, 4);
    EXPECT_EQ(m_Buffers.FindBufferIndex("b94"), 95);
    EXPECT_EQ(m_Buffers.FindBufferIndex("b95"), -1);
    EXPECT_EQ(m_Buffers.FindBuffer(nullptr), nullptr);

    std::string data;
    for (int i = 0; i < 9; ++i)
        data += "DataBuffer(\"d" + std::to_string(i) + "\", 16, 1024, \"struct\");\n";
    Read(data + "DataBuffer(\"D0\", 16, 4, \"struct\");\n");
    EXPECT_TRUE(log.Contains("RW Buffers limit reached: 8")) << log.Text();
    EXPECT_EQ(m_Buffers.m_NumDataBuffers, 8);
}

TEST_F(PPBuffers, DataBuffersAreCreatedWhenDeclared)
{
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
    Read("DataBuffer(\"s\", 16, 1024, \"STRUCT\");\n"
         "DataBuffer(\"typed\", \"R32_UINT\", 64, \"args\");\n"
         "DataBuffer(\"s\", 16, 4, \"struct\");\n");
    ASSERT_EQ(g_ShaderBuffers.size(), 2u);
    EXPECT_EQ(g_ShaderBuffers[0].m_FormatOrStride, 16u);
    EXPECT_EQ(g_ShaderBuffers[0].m_Count, 1024u);
    EXPECT_EQ(g_ShaderBuffers[0].m_Flags, 0x1088u);
    EXPECT_EQ(g_ShaderBuffers[0].m_Name, "s");
    EXPECT_EQ(g_ShaderBuffers[1].m_FormatOrStride, 75u);
    EXPECT_EQ(g_ShaderBuffers[1].m_Flags, 0x2088u);
    EXPECT_TRUE(log.Contains("RW Buffer 's' already declared!")) << log.Text();

    g_FormatSupport = 0;
    Read("DataBuffer(\"plain\", \"R32_UINT\", 64, \"\");\n");
    EXPECT_TRUE(log.Contains("DataBuffer (plain) UAV format not supported")) << log.Text();
    EXPECT_EQ(m_Buffers.FindDataBuffer("plain"), -1);
}

TEST_F(PPBuffers, AliasChains)
{
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
    Read("Buffer(\"A\", 4, 4, 32, 8, \"\");\nBuffer(\"B\", 4, 4, 32, 8, \"\");\n"
         "Buffer(\"C\", 4, 4, 32, 8, \"\");\nBuffer(\"E\", 4, 4, 32, 8, \"\");\n"
         "Alias(\"a\", \"  b   c \");\nAlias(\"missing\", \"E\");\n"
         "Alias(\"A\", \"" +
         std::string(128, 'x') + " E\");\n");
    const SPPBuffer* a = m_Buffers.FindBuffer("A");
    const SPPBuffer* b = m_Buffers.FindBuffer("B");
    const SPPBuffer* c = m_Buffers.FindBuffer("C");
    EXPECT_EQ(b->m_AliasOf, a);
    EXPECT_EQ(b->m_AliasChained, 0);
    EXPECT_EQ(c->m_AliasOf, b);
    EXPECT_EQ(c->m_AliasChained, 1);
    EXPECT_EQ(a->m_AliasOf, nullptr);
    EXPECT_TRUE(log.Contains("Aliased buffer 'missing' not found!")) << log.Text();
    EXPECT_EQ(m_Buffers.FindBuffer("E")->m_AliasOf, nullptr) << "a name of 128 characters refuses the statement";
    EXPECT_TRUE(log.Contains("Alias('A'): a listed name is longer than 127 characters")) << log.Text();
}

TEST_F(PPBuffers, RenderTargetSets)
{
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
    Read("Buffer(\"depth\", 4, 4, 32, 8, \"ds\");\nBuffer(\"colour\", 4, 4, 32, 8, \"rt\");\n"
         "RenderTargetsView(\"mrt\", \"Z:depth colour BackBuffer f:msaa_aliasingsrgb\");\n"
         "RenderTargetsView(\"srgb\", \"colour f:SRGB o:colour nothing\");\n"
         "RenderTargetsView(\"six\", \"colour colour colour colour colour colour\");\n"
         "RenderTargetsView(\"five\", \"colour colour colour colour colour\");\n");
    ASSERT_EQ(m_Buffers.m_RenderTargetViews.size(), 3u);
    const SPPRenderTargetView& mrt = m_Buffers.m_RenderTargetViews[0];
    EXPECT_EQ(mrt.m_Count & FPPTarget::COUNT_MASK, 3u);
    EXPECT_EQ(mrt.m_Count & ~uint32_t(FPPTarget::COUNT_MASK), uint32_t(FPPTarget::MSAA_ALIASING | FPPTarget::SRGB));
    EXPECT_EQ(mrt.m_Targets[0], m_Buffers.FindBuffer("depth"));
    EXPECT_EQ(mrt.m_TargetFlags[0], uint32_t(FPPTarget::DEPTH));
    EXPECT_EQ(mrt.m_Targets[1], m_Buffers.FindBuffer("colour"));
    EXPECT_EQ(mrt.m_Targets[2], nullptr);
    EXPECT_EQ(mrt.m_TargetFlags[2], uint32_t(FPPTarget::BACK_BUFFER));
    EXPECT_NE(m_Buffers.FindBuffer("depth")->m_Flags & FPPBufferRecord::IN_TARGET_SET, 0);

    const SPPRenderTargetView& srgb = m_Buffers.m_RenderTargetViews[1];
    EXPECT_EQ(srgb.m_Count, 1u | FPPTarget::SRGB);
    EXPECT_TRUE(log.Contains("RenderTargetView flag \"o:\" is skiped on this platform.")) << log.Text();
    EXPECT_TRUE(log.Contains("MRT buffer 'srgb' uses unknown buffer 'nothing'!")) << log.Text();
    EXPECT_TRUE(log.Contains("RenderTargetsView('six'): more than 5 targets")) << log.Text();
    EXPECT_EQ(m_Buffers.FindRenderTargetView("FIVE"), 2);
    EXPECT_EQ(m_Buffers.FindRenderTargetView("six"), -1);
}

TEST_F(PPBuffers, LongFlagsTextRefusesTheStatement)
{
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
    Read("BufferScreen(\"long\", 2, \"" + std::string(128, 't') +
         "\");\n"
         "BufferScreen(\"fits\", 2, \"" +
         std::string(127, 't') + "\");\n");
    EXPECT_EQ(m_Buffers.FindBuffer("long"), nullptr);
    EXPECT_NE(m_Buffers.FindBuffer("fits"), nullptr);
    EXPECT_TRUE(log.Contains("BufferScreen('long'): flags text longer than 127 characters")) << log.Text();
}

TEST(PPBufferSizes, ScreenDivisorsAndLimits)
{
    const struct {
        int16_t width, height;
        uint16_t wd, hd;
        uint32_t maxSize, outW, outH;
    } cases[] = {
        {0, 0, 2, 2, 16384, 960, 540}, // half screen
        {0, 0, 0, 0, 16384, 1, 1},     // divisor 0 on a screen statement: raised to 1
        {64, 0, 0, 4, 16384, 64, 270}, {0, 0, 4000, 4000, 16384, 1, 1}, {-5, 20000, 0, 0, 8192, 1, 8192},
    };
    for (const auto& c : cases) {
        SPPBuffer b;
        b.m_Width = c.width;
        b.m_Height = c.height;
        b.m_WidthDivisor = c.wd;
        b.m_HeightDivisor = c.hd;
        uint32_t w = 0, h = 0;
        CPPBufferContainer::ResolveBufferSize(b, 1920, 1080, c.maxSize, &w, &h);
        EXPECT_EQ(w, c.outW);
        EXPECT_EQ(h, c.outH);
    }
    EXPECT_EQ(CPPBufferContainer::FormatFromBits(128, 0), 33u);
    EXPECT_EQ(CPPBufferContainer::FormatFromBits(64, 16), 30u);
    EXPECT_EQ(CPPBufferContainer::FormatFromBits(32, 8), 2u);
    EXPECT_EQ(CPPBufferContainer::FormatFromBits(24, 0), 0u);
    EXPECT_EQ(CPPBufferContainer::FormatFromBits(16, 4), 11u);
    EXPECT_EQ(CPPBufferContainer::FormatFromBits(16, 0), 8u);
}

} // namespace
