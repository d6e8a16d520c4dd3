// Statistics groups: names, graphs and colours, the per-frame reset and the
// graph sampling.
#include "ConsoleFixture.h"

#include "vfsys/fs/MemFile.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

TEST_F(ConsoleTest, GroupsAreFoundIgnoringCase)
{
    ASSERT_EQ(m_Console->GetGroups().size(), 2u);
    EXPECT_EQ(m_Console->GetGroups()[0]->GetId(), 0);
    EXPECT_EQ(m_Console->GetGroups()[1]->GetId(), 1);
    EXPECT_STREQ(GetCurrentVariableGroup()->GetName(), "Console");

    const auto terrain = PushVariableGroup("Terrain", 3);
    EXPECT_EQ(terrain.first, m_Console->GetGroups()[0]);
    EXPECT_EQ(terrain.second->GetId(), 2);
    EXPECT_EQ(terrain.second->GetDefaultDisplay(), 3);
    const auto again = PushVariableGroup("terrain", 0);
    EXPECT_EQ(again.first, terrain.second);
    EXPECT_EQ(again.second, terrain.second);
    EXPECT_EQ(m_Console->GetGroups().size(), 3u);
    EXPECT_EQ(FindVariableGroup("TERRAIN"), terrain.second);
    EXPECT_EQ(FindVariableGroup("none"), nullptr);

    // Popping null keeps the current group.
    PopVariableGroup(nullptr);
    EXPECT_EQ(GetCurrentVariableGroup(), terrain.second);
    PopVariableGroup(terrain.first);
    EXPECT_EQ(GetCurrentVariableGroup(), m_Console->GetGroups()[0]);
    EXPECT_EQ(PushVariableGroup(nullptr, 0).second, nullptr);
}

TEST_F(ConsoleTest, ShowHideAndAlarms)
{
    CVariableGroup* group = PushVariableGroup("Page", 0).second;
    CVariable listed, stranger;
    listed.Init("listed", EVarType::INT, "1", false, false, false);
    EXPECT_TRUE(group->Show(&listed));
    EXPECT_TRUE(group->Show(&listed));
    EXPECT_EQ(group->GetShown().size(), 2u);
    EXPECT_TRUE(group->Hide(&listed));
    EXPECT_TRUE(group->GetShown().empty());
    EXPECT_FALSE(group->Show(&stranger));
    EXPECT_FALSE(group->Hide(&stranger));

    group->AddAlarm(&listed);
    group->AddAlarm(&listed);
    group->AddAlarm(nullptr);
    EXPECT_EQ(group->GetAlarms().size(), 1u);
}

TEST_F(ConsoleTest, GraphColoursFollowTheListPosition)
{
    CVariableGroup* group = PushVariableGroup("Graphs", 0).second;
    std::vector<std::unique_ptr<CVariable>> vars;
    for (int i = 0; i < 17; ++i) {
        vars.push_back(std::make_unique<CVariable>());
        vars.back()->Init(("g" + std::to_string(i)).c_str(), EVarType::INT, "0", true, false, true);
    }
    ASSERT_EQ(group->GetGraphs().size(), 17u);
    EXPECT_EQ(group->GetGraphs()[0]->m_Colour, 0xFFFF8080u);
    EXPECT_EQ(group->GetGraphs()[15]->m_Colour, 0xFFFF8000u);
    // The 17th wraps round to the first colour.
    EXPECT_EQ(vars[16]->GetGraph()->m_Colour, 0xFFFF8080u);

    // Removing the first moves the last to the front and recolours all.
    SVariableGraph* last = vars[16]->GetGraph();
    vars[0]->EnableGraph(false);
    ASSERT_EQ(group->GetGraphs().size(), 16u);
    EXPECT_EQ(group->GetGraphs()[0], last);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(group->GetGraphs()[i]->m_Colour, CVariableGroup::PaletteColour(i));

    // Strings get no graph; a second enable adds nothing.
    CVariable text;
    text.Init("text", EVarType::STRING, "x", true, false, true);
    EXPECT_FALSE(text.HasGraph());
    vars[1]->EnableGraph(true);
    EXPECT_EQ(group->GetGraphs().size(), 16u);

    // Reapplying follows each shown variable's request.
    vars[0]->EnableGraph(false);
    group->ReapplyGraphs();
    EXPECT_TRUE(vars[0]->HasGraph());
    EXPECT_EQ(group->GetGraphs().size(), 17u);
}

TEST_F(ConsoleTest, ResetEachFrameAndFreezing)
{
    CVariable counter, kept, wide;
    counter.Init("counter", EVarType::INT, "5", false, true, false);
    kept.Init("kept", EVarType::INT, "5", false, false, false);
    wide.Init("wide", EVarType::INT64, "5", false, true, false);
    ResetFrameStatistics();
    EXPECT_EQ(counter.GetInt(), 0);
    EXPECT_EQ(wide.GetInt64(), 0);
    EXPECT_EQ(kept.GetInt(), 5);

    // A freeze request takes effect at the next reset: counters keep values.
    m_Console->RequestFreeze();
    EXPECT_FALSE(m_Console->IsFrozen());
    counter.SetInt(7);
    ResetFrameStatistics();
    EXPECT_TRUE(m_Console->IsFrozen());
    EXPECT_EQ(counter.GetInt(), 7);
}

TEST_F(ConsoleTest, GraphSampling)
{
    PushVariableGroup("Sampling", 0);
    CVariable v;
    v.Init("fps", EVarType::FLOAT, "0", true, false, true);
    SVariableGraph* graph = v.GetGraph();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->m_Samples.size(), SVariableGraph::SAMPLE_COUNT);

    // A quarter: one sample per four frames, of the average.
    const float values[] = {1.0f, 2.0f, 3.0f, 6.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(graph->m_WritePos, 0);
        v.SetFloat(values[i]);
        UpdateVariableGraph(graph, 0.25f);
    }
    EXPECT_EQ(graph->m_WritePos, 1);
    EXPECT_FLOAT_EQ(graph->m_Samples[0], std::log10(1.0f + 3.0f));
    EXPECT_EQ(graph->m_Frames, 0);

    // A scale of 0 or less, or not a number, samples every frame.
    const float odd[] = {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), 4.0f};
    for (float scale : odd) {
        const int32_t before = graph->m_WritePos;
        UpdateVariableGraph(graph, scale);
        EXPECT_EQ(graph->m_WritePos, before + 1) << scale;
    }

    // Frozen statistics stand still.
    m_Console->SetFrozen(true);
    UpdateVariableGraph(graph, 1.0f);
    EXPECT_EQ(graph->m_WritePos, 5);
    m_Console->SetFrozen(false);

    // The write position wraps at the end.
    graph->m_WritePos = int32_t(SVariableGraph::SAMPLE_COUNT) - 1;
    UpdateVariableGraph(graph, 1.0f);
    EXPECT_EQ(graph->m_WritePos, 0);
}

TEST_F(ConsoleTest, GraphScaleChangeRescalesStoredSamples)
{
    PushVariableGroup("Scale", 0);
    CVariable v;
    v.Init("bytes", EVarType::INT, "99", true, false, true);
    SVariableGraph* graph = v.GetGraph();
    UpdateVariableGraph(graph, 1.0f);
    ASSERT_FLOAT_EQ(graph->m_Samples[0], 2.0f); // log10(1 + 99)
    // 0.03 rounds to the power of ten 0.01.
    graph->m_TargetScale = 0.03f;
    UpdateVariableGraph(graph, 1.0f);
    EXPECT_FLOAT_EQ(graph->m_AppliedScale, 0.01f);
    EXPECT_FLOAT_EQ(graph->m_Samples[0], std::log10(0.99f + 1.0f));
    EXPECT_FLOAT_EQ(graph->m_Samples[1], std::log10(0.99f + 1.0f));
    // Out of range targets are clamped to 1 and 0.00001.
    graph->m_TargetScale = 50.0f;
    UpdateVariableGraph(graph, 1.0f);
    EXPECT_FLOAT_EQ(graph->m_AppliedScale, 1.0f);
    graph->m_TargetScale = 0.0f;
    UpdateVariableGraph(graph, 1.0f);
    EXPECT_FLOAT_EQ(graph->m_AppliedScale, 0.00001f);
}

TEST(ConsoleHelpers, ColourLerpAndFontLines)
{
    struct Case {
        uint32_t a, b;
        float t;
        uint32_t result;
    } cases[] = {
        {0x00000000, 0xFFFFFFFF, 0.5f, 0x7F7F7F7F},
        {0xFF102030, 0x00000000, 0.0f, 0xFF102030},
        // t is clamped to 0..1.
        {0x10203040, 0x50607080, 2.0f, 0x50607080},
        {0x10203040, 0x50607080, -1.0f, 0x10203040},
        {0x10203040, 0x50607080, std::numeric_limits<float>::quiet_NaN(), 0x10203040},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColourLerp(c.a, c.b, c.t), c.result) << c.t;
    EXPECT_EQ(FontLinesPerHundredPixels(16.0f), 6);
    EXPECT_EQ(FontLinesPerHundredPixels(0.0f), 0);
}

TEST_F(ConsoleTest, DumpListsEveryGroupAndVariable)
{
    const auto dump = PushVariableGroup("Dump", 0);
    CVariable f, i, s, w, unset;
    f.Init("f", EVarType::FLOAT, "0.5", false, false, false);
    i.Init("i", EVarType::INT, "-3", false, false, false);
    s.Init("s", EVarType::STRING, "txt", false, false, false);
    w.Init("w", EVarType::INT64, "12345678901", false, false, false);
    m_Console->SetFrozen(true);
    unset.Init("unset", EVarType::INT, "1", false, false, false); // no value: left out
    m_Console->SetFrozen(false);
    PopVariableGroup(dump.first);

    char block[512] = {};
    fs::memfile file;
    ASSERT_TRUE(file.open_from_memory(EFSMode::WRITE, block, sizeof(block) - 1, false));
    DumpVariables(&file);
    const std::string text(block, size_t(file.length()));
    const size_t tab = text.find('\t');
    ASSERT_NE(tab, std::string::npos);
    EXPECT_GT(std::stoll(text.substr(0, tab)), 0);
    EXPECT_EQ(text.substr(tab + 1),
              "Console\r\nDefault display\r\nDump\r\nf: 0.500000\r\ni: -3\r\ns: \"txt\"\r\nw: 12345678901\r\n\n");
}
