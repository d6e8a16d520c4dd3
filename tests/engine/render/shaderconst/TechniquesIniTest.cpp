// The techniques list read from "techniques.ini".
#include "enginecore/render/shaderconst/TechniquesIni.h"

#include "FsRoot.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::CLogCapture;
using testsupport::FLogCapture;

namespace {

std::string TechCalls(int count)
{
    std::string text = "sub main() {\n";
    for (int i = 0; i < count; ++i)
        text += "  tech(\"t" + std::to_string(i) + "\");\n";
    return text + "}\n";
}

class Techniques : public ::testing::Test {
protected:
    void Start(const std::string* text)
    {
        if (text != nullptr)
            fstest::write_file(m_Fs.Root() + "techniques.ini", *text);
        ASSERT_TRUE(m_Fs.Start(0));
    }
    fstest::CFsRoot m_Fs;
};

} // namespace

TEST_F(Techniques, IdsFollowFileOrderAndLookupIsExact)
{
    const std::string text = "sub main() {\n"
                             "  tech(\"depth\");\n"
                             "  TECH(\"main\");\n"
                             "  other(\"ignored\");\n"
                             "  if (1 == 2) { tech(\"skipped\"); }\n"
                             "  tech(\"depth\");\n"
                             "  tech(\"shadow\");\n"
                             "}\n";
    Start(&text);
    CTechniquesIni techniques;
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
    ASSERT_TRUE(techniques.Create());
    EXPECT_TRUE(log.Contains("Number of supported techniques: 4")) << log.Text();
    ASSERT_EQ(techniques.GetCount(), 4u);

    struct Case {
        const char* name;
        uint8_t id;
    } const cases[] = {{"depth", 0}, {"main", 1}, {"shadow", 3}, {"Main", 255}, {"skipped", 255}, {"", 255}};
    for (const Case& c : cases)
        EXPECT_EQ(techniques.GetTechniqueID(c.name), c.id) << c.name;
    EXPECT_TRUE(log.Contains("[CTechniquesIni::GetTechniqueID] unknown technique 'Main'")) << log.Text();

    ASSERT_NE(techniques.FindHistogramVar("Histogram_shadow"), nullptr);
    EXPECT_EQ(techniques.FindHistogramVar("Histogram_shadow")->m_TechniqueId, 3);
    EXPECT_EQ(techniques.FindHistogramVar("histogram_shadow"), nullptr);

    // A second call keeps what the first read.
    fstest::write_file(m_Fs.Root() + "techniques.ini", TechCalls(2));
    EXPECT_TRUE(techniques.Create());
    EXPECT_EQ(techniques.GetCount(), 4u);
}

TEST_F(Techniques, MissingFileGivesNoTechniquesAndSucceeds)
{
    Start(nullptr);
    CTechniquesIni techniques;
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR);
    EXPECT_TRUE(techniques.Create());
    EXPECT_EQ(techniques.GetCount(), 0u);
    EXPECT_TRUE(log.Contains("Number of supported techniques: 0")) << log.Text();
}

TEST_F(Techniques, SixtyFourFitAndSixtyFiveEndTheProcess)
{
    const std::string full = TechCalls(64);
    Start(&full);
    {
        CTechniquesIni techniques;
        ASSERT_TRUE(techniques.Create());
        EXPECT_EQ(techniques.GetTechniqueID("t63"), 63);
    }
    fstest::write_file(m_Fs.Root() + "techniques.ini", TechCalls(65));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CTechniquesIni techniques;
            techniques.Create();
        },
        testing::ExitedWithCode(255), "Too many techniques in techniques.ini, max is 64");
}

TEST_F(Techniques, HistogramOutsideAQueueLeavesTheValue)
{
    CHistogramVar var("main", 1);
    EXPECT_STREQ(var.m_Name.c_str(), "Histogram_main");
    int value = 17;
    var.evaluate(nullptr, &value, 0, nullptr);
    EXPECT_EQ(value, 17);
    EXPECT_EQ(var.flags(), 0u);
}
