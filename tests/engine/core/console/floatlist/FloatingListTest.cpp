// The floating candidate list: sizing, line limits, item colours, the
// pulsing highlight and adding lines from several threads.
#include "../FakeConsoleRenderer.h"
#include "enginecore/console/FloatingList.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// A taller screen with a 20-pixel font, to check the line limit.
class CTallRenderer : public CFakeConsoleRenderer {
public:
    float GetLineHeight() const override { return 20.0f; }
    float GetScreenHeight() const override { return 720.0f; }
};

ksl::vector<ksl::pair<const char*, float>> Names(std::initializer_list<ksl::pair<const char*, float>> names)
{
    ksl::vector<ksl::pair<const char*, float>> out;
    for (const auto& n : names)
        out.push_back(n);
    return out;
}

} // namespace

TEST(FloatingListTest, EmptyListTakesTheMinimumSizeAndDrawsNothing)
{
    CFakeConsoleRenderer renderer;
    CEngineGuiFloatingList list;
    ASSERT_TRUE(list.Initialize());
    list.UpdateSize();
    EXPECT_EQ(list.GetWidth(), 60.0f);
    EXPECT_EQ(list.GetHeight(), 32.0f);
    list.Render();
    for (const SConsoleQuad& quad : renderer.m_Quads)
        EXPECT_EQ(quad.m_Glyph, 0); // no text
}

TEST(FloatingListTest, SizeFitsTheMeasuredTexts)
{
    CFakeConsoleRenderer renderer; // 8 x 16 per character
    CEngineGuiFloatingList list;
    ASSERT_TRUE(list.Initialize());
    list.SetLineLimit(10);
    list.SetItems(Names({{"abcdefghijklmnopqrstuvwxy", 0.5f}})); // 25 characters: 200 x 16
    EXPECT_EQ(list.GetWidth(), 210.0f);
    EXPECT_EQ(list.GetHeight(), 36.0f);
    list.SetItems(Names({{"ab", 0.5f}, {"abcd", 0.5f}, {"abc", 2.0f}}));
    EXPECT_EQ(list.GetWidth(), 60.0f); // 42 is below the minimum
    EXPECT_EQ(list.GetHeight(), 68.0f);
}

TEST(FloatingListTest, LineLimitFollowsTheRoomBelowTheAnchor)
{
    struct SCase {
        float anchorY;
        int32_t limit;
    };
    const SCase cases[] = {{600.0f, 5}, {0.0f, 35}, {690.0f, 0}, {710.0f, 0}, {900.0f, 0}};
    CTallRenderer renderer;
    for (const SCase& c : cases) {
        CEngineGuiFloatingList list;
        list.SetAnchor(0.0f, c.anchorY);
        list.UpdateLineLimit();
        EXPECT_EQ(list.GetLineLimit(), c.limit) << "anchor " << c.anchorY;
        list.SetItems(Names({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}, {"f", 0}}));
        EXPECT_EQ(list.GetItemCount(), uint32_t(std::min(c.limit, 6))) << "anchor " << c.anchorY;
    }
}

TEST(FloatingListTest, LineLimitIsKeptWithoutAFont)
{
    CEngineGuiFloatingList list;
    list.SetLineLimit(7);
    list.SetAnchor(0.0f, 100.0f);
    list.UpdateLineLimit(); // no renderer installed
    EXPECT_EQ(list.GetLineLimit(), 7);
}

TEST(FloatingListTest, WeightChoosesTheItemColour)
{
    CFakeConsoleRenderer renderer;
    CEngineGuiFloatingList list;
    ASSERT_TRUE(list.Initialize());
    list.SetLineLimit(10);
    list.SetItems(Names({{"a", 0.5f}, {"b", 1.0f}, {"c", 3.0f}, {"d", 0.0f}}));
    list.Render();
    std::string seen;
    for (const SConsoleQuad& quad : renderer.m_Quads) {
        if (quad.m_Glyph == 0)
            continue;
        seen += char(quad.m_Glyph);
        EXPECT_EQ(quad.m_Colour, quad.m_Glyph == 'a' || quad.m_Glyph == 'd' ? 0xFFFFFFFFu : 0xFF999999u)
            << char(quad.m_Glyph);
    }
    EXPECT_EQ(seen, "abcd");
}

TEST(FloatingListTest, AddItemPacksItsColour)
{
    CFakeConsoleRenderer renderer;
    CEngineGuiFloatingList list;
    ASSERT_TRUE(list.Initialize());
    list.AddItem("x", 1.0f, 0.5f, 0.0f, 1.0f);
    list.Render();
    ASSERT_FALSE(renderer.m_Quads.empty());
    EXPECT_EQ(renderer.m_Quads.back().m_Glyph, u'x');
    EXPECT_EQ(renderer.m_Quads.back().m_Colour, 0xFFFF7F00u); // 0.5 * 255 truncates to 127
}

TEST(FloatingListTest, HighlightBarOnlyOnTheSelectedLine)
{
    struct SCase {
        int32_t selected;
        bool drawn;
    };
    const SCase cases[] = {{0, true}, {2, true}, {3, false}, {-1, false}};
    for (const SCase& c : cases) {
        CFakeConsoleRenderer renderer;
        CEngineGuiFloatingList list;
        ASSERT_TRUE(list.Initialize());
        list.SetLineLimit(10);
        list.SetItems(Names({{"one", 0}, {"two", 0}, {"six", 0}}));
        list.SetSelected(c.selected);
        list.Render();
        int bars = 0;
        for (const SConsoleQuad& quad : renderer.m_Quads) {
            if (quad.m_Glyph == 0 && quad.m_Width == list.GetWidth() - 10.0f && quad.m_Height == 16.0f) {
                ++bars;
                EXPECT_EQ(quad.m_Y, 10.0f + 16.0f * float(c.selected));
            }
        }
        EXPECT_EQ(bars, c.drawn ? 1 : 0) << "selected " << c.selected;
    }
}

TEST(FloatingListTest, HighlightPulsesEveryPeriod)
{
    CEngineGuiFloatingList list;
    float at0[4], peak[4], trough[4], later[4];
    list.GetHighlightColourAt(0, at0);
    list.GetHighlightColourAt(375, peak);    // a quarter period: the second colour
    list.GetHighlightColourAt(1125, trough); // three quarters: as far past the first
    list.GetHighlightColourAt(375 + 1500, later);
    EXPECT_FLOAT_EQ(at0[3], 0.4f);
    EXPECT_FLOAT_EQ(peak[3], 0.6f);
    EXPECT_NEAR(trough[3], 0.2f, 1e-5f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(later[i], peak[i], 1e-4f);
    EXPECT_FLOAT_EQ(peak[0], 1.0f);
    EXPECT_FLOAT_EQ(peak[2], 0.0f);
}

TEST(FloatingListTest, AddItemFromTwoThreadsLosesNothing)
{
    CEngineGuiFloatingList list;
    auto add = [&list] {
        for (int i = 0; i < 2000; ++i)
            list.AddItem("name", 1, 1, 1, 1);
    };
    std::thread a(add), b(add);
    a.join();
    b.join();
    EXPECT_EQ(list.GetItemCount(), 4000u);
}
