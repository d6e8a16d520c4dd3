// Profiler samples: reference counts, periods, display texts and the dump name.
#include "enginecore/console/EngineConsole.h"
#include "enginecore/profiler/Profiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

uint32_t g_Now = 0;

uint32_t TestClock() { return g_Now; }


} // namespace

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Console = new CEngineConsole();
        SetEngineConsole(m_Console);
        m_Profiler = new CProfiler();
        SetProfiler(m_Profiler);
        m_Profiler->SetClock(&TestClock);
        g_Now = 10000;
    }
    void TearDown() override
    {
        delete m_Profiler;
        m_Console->Shutdown();
        SetEngineConsole(nullptr);
        delete m_Console;
    }
    std::string Text(const SProfileSample& s, int32_t type)
    {
        char text[128];
        float value = 0.0f;
        m_Profiler->FormatDisplay(s, type, text, sizeof(text), value);
        return text;
    }
    CEngineConsole* m_Console = nullptr;
    CProfiler* m_Profiler = nullptr;
};

TEST_F(ProfilerTest, SamplesAreSharedByNameAndFreedWithTheLastReference)
{
    SProfileSample* a = FindOrCreateVariable("Render", "Whole frame", 0);
    SProfileSample* b = FindOrCreateVariable("Render", "Whole frame", 0);
    ASSERT_EQ(a, b);
    EXPECT_EQ(a->m_RefCount, 2);
    EXPECT_EQ(FindProfileSample(nullptr, "Whole frame"), a);
    EXPECT_EQ(FindProfileSample("Other", "Whole frame"), nullptr);
    ReleaseProfileSample(a);
    EXPECT_EQ(FindProfileSample("Render", "Whole frame"), a);
    ReleaseProfileSample(a);
    EXPECT_EQ(FindProfileSample("Render", "Whole frame"), nullptr);
}

TEST_F(ProfilerTest, GroupDefaultDisplayIsRememberedAsTheDefault)
{
    const auto pushed = PushVariableGroup("Physics", 1);
    SProfileSample* s = FindOrCreateVariable("Physics", "Step", EProfileDisplay::GROUP_DEFAULT);
    PopVariableGroup(pushed.first);
    EXPECT_EQ(s->m_DisplayType, EProfileDisplay::FAVG);
    EXPECT_EQ(s->m_DefaultDisplayType, EProfileDisplay::FAVG);
    SetProfileDisplayType("Physics", EProfileDisplay::GFAVG);
    EXPECT_EQ(s->m_Graph.m_Samples.size(), 1280u);
    SetProfileDisplayType("Physics", EProfileDisplay::GROUP_DEFAULT);
    EXPECT_EQ(s->m_DisplayType, EProfileDisplay::FAVG);
    EXPECT_TRUE(s->m_Graph.m_Samples.empty());
    ReleaseProfileSample(s);
}

TEST_F(ProfilerTest, PeriodsRollOverByWholePeriodLengths)
{
    m_Profiler->Update(); // first update: starts the period
    EXPECT_EQ(m_Profiler->GetPeriodStart(), 10000u);
    int32_t rollovers = 0;
    std::vector<int32_t> gaps;
    int32_t since = 0;
    for (int32_t frame = 1; frame <= 200; ++frame) {
        g_Now += 16;
        const uint32_t before = m_Profiler->GetPeriodStart();
        m_Profiler->Update();
        ++since;
        if (m_Profiler->GetPeriodStart() != before) {
            EXPECT_EQ(m_Profiler->GetPeriodStart(), before + 500);
            gaps.push_back(since);
            since = 0;
            ++rollovers;
        }
    }
    ASSERT_GE(gaps.size(), 3u);
    EXPECT_EQ(gaps[0], 32);
    for (size_t i = 1; i < gaps.size(); ++i)
        EXPECT_TRUE(gaps[i] == 31 || gaps[i] == 32) << gaps[i];
}

TEST_F(ProfilerTest, DisplayTexts)
{
    const double T = m_Profiler->GetTicksPerMs();
    SProfileSample s;
    s.m_FrameSum = int64_t(2.5 * T);
    s.m_LastPeriodTotal = int64_t(std::ceil(500 * T)); // the whole 0.5 s period
    s.m_PeriodTotal = int64_t(100 * T);
    s.m_LastPeriodFrames = 30;
    s.m_Frames = 10;
    s.m_LastPeriodCount = 160;
    s.m_PeriodCount = 40;
    s.m_PeriodMax = int64_t(7 * T);
    const struct {
        int32_t type;
        const char* text;
    } cases[] = {
        {EProfileDisplay::FSUM, "2.500 fsum!"}, {EProfileDisplay::FAVG, "15.000 favg!"},
        {EProfileDisplay::AVG, "3.000 avg!"},   {EProfileDisplay::MIN, "0.000 min!"},
        {EProfileDisplay::MAX, "7.000 max!"},   {EProfileDisplay::POS, "0.000 pos!"},
        {EProfileDisplay::FI, "1000.0 fi!"},    {EProfileDisplay::PERCENT, "100.000 %!"},
        {EProfileDisplay::GPOS, "0.000 gpos!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(s, c.type), c.text) << c.type;
    s.m_PeriodCount = 60; // exactly 100 fewer: no mark
    EXPECT_EQ(Text(s, EProfileDisplay::FSUM), "2.500 fsum");
}

TEST_F(ProfilerTest, DisplayVariablesAreEmptyWhileTheConsoleIsClosed)
{
    SProfileSample* s = FindOrCreateVariable("Render", "Frame", EProfileDisplay::FSUM);
    const int64_t start = s->Begin();
    s->End(start);
    m_Profiler->Update();
    EXPECT_STREQ(s->m_Display.GetString(), "");
    m_Console->Open();
    s->End(s->Begin());
    m_Profiler->Update();
    EXPECT_NE(std::strstr(s->m_Display.GetString(), " fsum"), nullptr);
    m_Console->Close();
    ReleaseProfileSample(s);
}

TEST(ProfileDump, NameKeepsToSafeCharacters)
{
    char name[128];
    BuildProfileDumpName("2026-12-17", "235959", name, sizeof(name));
    EXPECT_STREQ(name, "DumpProfile_2026-12-17_235959.txt");
    BuildProfileDumpName("../x", "a/b c", name, sizeof(name));
    EXPECT_STREQ(name, "DumpProfile____x_a_b_c.txt");
}
