// Debug panels: widget layout, tabs, mouse input and text clipping.
#include "ConsoleFixture.h"
#include "FakeConsoleRenderer.h"

#include "enginecore/console/EngineConsolePanel.h"

#include <vector>

namespace {

constexpr uint32_t PRESS_LEFT = 0x101, RELEASE_LEFT = 0x001;

class CTestPanel : public CEngineConsolePanel {
public:
    CTestPanel() : CEngineConsolePanel(72) {}
    const char* GetName() const override { return "Test"; }
    void OnItemActivated(SEngineGuiItem* item) override { m_Activated.push_back(item->m_Id); }
    void OnTabSelected(CEngineGuiNode*, CEngineGuiNode* tab, bool) override { m_Tabs.push_back(tab); }
    std::vector<int32_t> m_Activated;
    std::vector<CEngineGuiNode*> m_Tabs;
};

} // namespace

class PanelTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        m_Panel.SetRows(18); // 800 x 288
    }
    /// Moves to (x, y) and clicks the left button there.
    void Click(float x, float y)
    {
        m_Panel.OnMouseMove(x, y, 0.0f, false);
        m_Panel.OnMouseInput(-1, 0.0f, PRESS_LEFT);
        m_Panel.OnMouseInput(-1, 0.0f, RELEASE_LEFT);
    }
    CFakeConsoleRenderer m_Renderer;
    CTestPanel m_Panel;
};

TEST_F(PanelTest, LabelsTakeTheirTextSizeWhenNoneIsGiven)
{
    SEngineGuiItem* label = m_Panel.GetRoot().AddLabel(1, 0, 0, -1, -1, "abc\nde", 0);
    EXPECT_FLOAT_EQ(label->m_Width, 24.0f);
    EXPECT_FLOAT_EQ(label->m_Height, 32.0f);
    SEngineGuiItem* fixed = m_Panel.GetRoot().AddLabel(2, 0, 0, 50, -1, "abc", 0);
    EXPECT_FLOAT_EQ(fixed->m_Width, 50.0f);
    EXPECT_FLOAT_EQ(fixed->m_Height, 16.0f);
}

TEST_F(PanelTest, TabsAndHideAll)
{
    CEngineGuiNode* tabs = m_Panel.GetRoot().AddNode(5, 0, 0, 400, 200, nullptr);
    CEngineGuiNode* one = tabs->AddNode(0, 0, 0, 10, 10, "One");
    CEngineGuiNode* two = tabs->AddNode(0, 0, 0, 10, 10, nullptr);
    tabs->MakeTabs(80);
    ASSERT_EQ(tabs->m_Items.size(), 3u);
    EXPECT_EQ(tabs->m_Items[0].m_Id, -1024);
    EXPECT_EQ(tabs->m_Items[1].m_Id, -1025);
    EXPECT_STREQ(tabs->m_Items[1].m_Text, "Frame");
    EXPECT_EQ(tabs->m_Items[2].m_Id, -1026);
    EXPECT_STREQ(tabs->m_Items[2].m_Text, "Hide All");
    EXPECT_TRUE(one->IsHidden() && two->IsHidden());
    EXPECT_FLOAT_EQ(one->m_Height, 184.0f);

    Click(90, 8); // the second tab
    EXPECT_TRUE(one->IsHidden());
    EXPECT_FALSE(two->IsHidden());
    EXPECT_NE(tabs->m_Items[1].m_Flags & EEngineGuiFlags::SELECTED_TAB, 0);
    Click(170, 8); // "Hide All"
    EXPECT_TRUE(one->IsHidden() && two->IsHidden());
    ASSERT_EQ(m_Panel.m_Tabs.size(), 2u);
    EXPECT_EQ(m_Panel.m_Tabs[0], two);
    EXPECT_EQ(m_Panel.m_Tabs[1], nullptr);
    EXPECT_TRUE(m_Panel.m_Activated.empty());
}

TEST_F(PanelTest, SliderFollowsThePressAndTheDrag)
{
    SEngineGuiItem* slider = m_Panel.GetRoot().AddSlider(7, 100, 40, 200, 16, 0, 100, 0);
    m_Panel.OnMouseMove(150, 48, 0.0f, false);
    m_Panel.OnMouseInput(-1, 0.0f, PRESS_LEFT);
    EXPECT_EQ(slider->m_Value, 25);
    m_Panel.OnMouseMove(500, 48, 0.0f, false); // dragged beyond its end
    EXPECT_EQ(slider->m_Value, 100);
    m_Panel.OnMouseInput(-1, 0.0f, RELEASE_LEFT);
    EXPECT_GE(m_Panel.m_Activated.size(), 2u);
}

TEST_F(PanelTest, CheckBoxFlipsAtThePressOnly)
{
    SEngineGuiItem* box = m_Panel.GetRoot().AddCheckBox(3, 10, 10, 16, 16, false);
    m_Panel.OnMouseMove(15, 15, 0.0f, false);
    m_Panel.OnMouseInput(-1, 0.0f, PRESS_LEFT);
    EXPECT_TRUE(box->m_Checked);
    EXPECT_EQ(m_Panel.m_Activated.size(), 1u);
    m_Panel.OnMouseInput(-1, 0.0f, RELEASE_LEFT);
    EXPECT_TRUE(box->m_Checked);
    EXPECT_EQ(m_Panel.m_Activated.size(), 1u);
}

TEST_F(PanelTest, MouseIsIgnoredWhileHiddenUntilMBringsThePanelBack)
{
    SEngineGuiItem* box = m_Panel.GetRoot().AddCheckBox(3, 10, 10, 16, 16, false);
    m_Panel.OnKey(50, 'M', true);
    EXPECT_FALSE(m_Panel.IsShown());
    Click(15, 15);
    EXPECT_FALSE(box->m_Checked);
    m_Panel.OnKey(50, 'm', true);
    Click(15, 15);
    EXPECT_TRUE(box->m_Checked);
}

TEST_F(PanelTest, WheelOverADialStopsAtItsLimits)
{
    SEngineGuiItem dial;
    dial.m_Kind = EEngineGuiItem::DIAL;
    dial.m_Id = 9;
    dial.m_X = 10;
    dial.m_Y = 10;
    dial.m_Width = 32;
    dial.m_Height = 32;
    dial.m_Min = 0;
    dial.m_Max = 10;
    dial.m_Value = 10;
    SEngineGuiItem* item = m_Panel.GetRoot().AppendItem(dial);
    m_Panel.OnMouseMove(20, 20, -120.0f, false); // one step up
    EXPECT_EQ(item->m_Value, 10);
    m_Panel.OnMouseMove(20, 20, 300.0f, false); // three steps down
    EXPECT_EQ(item->m_Value, 7);
}

TEST_F(PanelTest, ListBoxTrackTooShortForItsHeightDoesNotScroll)
{
    static const char* const ENTRIES[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    SEngineGuiItem* list = m_Panel.GetRoot().AddListBox(4, 0, 0, 200);
    list->m_Entries = ENTRIES;
    list->m_EntryCount = 12;
    list->m_Open = true;
    list->m_Height = 60; // 98 - 2 x 60 < 0: no track
    SEngineGuiTarget target{&m_Panel.GetRoot(), list};
    m_Panel.Drag(target, 195, 60 * 0.9f + 2 + 70, 0);
    EXPECT_EQ(list->m_FirstRow, 0);

    list->m_Height = 16; // the track runs from 32 to 98 below the box's top
    m_Panel.Drag(target, 195, 97, 0);
    EXPECT_EQ(list->m_FirstRow, 5); // 12 entries, 6 visible: the last first row
    m_Panel.Drag(target, 195, 33, 0);
    EXPECT_EQ(list->m_FirstRow, 0);
}

TEST_F(PanelTest, TextStopsAtTheLastGlyphThatFits)
{
    DrawTextInBox(&m_Renderer, 0, 0, 30, 16, "abcdef", 0x80FFFFFFu, false, EEngineGuiAlign::LEFT);
    ASSERT_EQ(m_Renderer.m_Quads.size(), 3u);
    for (const SConsoleQuad& q : m_Renderer.m_Quads)
        EXPECT_LE(q.m_X + q.m_Width, 30.0f);
    m_Renderer.m_Quads.clear();
    DrawTextInBox(&m_Renderer, 0, 0, 100, 16, "ab", 0xFFFFFFFFu, true, EEngineGuiAlign::LEFT);
    EXPECT_EQ(m_Renderer.m_Quads.size(), 10u); // four shadow copies per glyph
}

TEST(PanelWithoutRenderer, LaysOutAndTakesInputWithoutDrawing)
{
    CEngineConsole console;
    SetEngineConsole(&console);
    {
        CTestPanel panel;
        console.RegisterPanel(&panel);
        console.SelectPanel(0);
        panel.GetRoot().AddLabel(1, 0, 0, -1, -1, "text", 0);
        EXPECT_EQ(console.SetupDynRendering(3), 1);
        EXPECT_FALSE(panel.OnMouseMove(5, 5, 0.0f, true)); // a panel of no size
    }
    EXPECT_TRUE(console.GetPanels().empty());
    SetEngineConsole(nullptr);
}
