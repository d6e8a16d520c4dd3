// The executable's word table: splitting rules and its fixed limits.
#include "startup/CommandLineWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> Words(const gamehost::SCommandLineWords& t)
{
    return std::vector<std::string>(t.m_Words, t.m_Words + t.m_Count);
}
} // namespace

TEST(SplitCommandLine, BlanksTabsAndQuotesArePlainSeparatorsAndCharacters)
{
    const struct {
        const char* m_Line;
        std::vector<std::string> m_Expected;
    } cases[] = {
        {"", {"/g/gamehost"}},
        {"   \t ", {"/g/gamehost"}},
        {"a b", {"/g/gamehost", "a", "b"}},
        {"\ta\t\t b  ", {"/g/gamehost", "a", "b"}},
        {"\"C:/My Games\" gn=x", {"/g/gamehost", "\"C:/My", "Games\"", "gn=x"}},
    };
    for (const auto& c : cases) {
        gamehost::SCommandLineWords t;
        gamehost::SplitCommandLine(t, "/g/gamehost", c.m_Line);
        EXPECT_EQ(Words(t), c.m_Expected) << c.m_Line;
        EXPECT_EQ(t.m_Dropped, 0);
    }
}

TEST(SplitCommandLine, WordsBeyondTheTableAreDropped)
{
    std::string line;
    for (int i = 0; i < 70; ++i)
        line += "w" + std::to_string(i) + " ";
    gamehost::SCommandLineWords t;
    gamehost::SplitCommandLine(t, "/g/gamehost", line.c_str());
    EXPECT_EQ(t.m_Count, gamehost::SCommandLineWords::MAX_WORDS);
    EXPECT_EQ(t.m_Dropped, 70 - 63);
    EXPECT_STREQ(t.m_Words[63], "w62");
}

TEST(SplitCommandLine, WordsBeyondTheTextAreaAreDroppedAndShortOnesStillFit)
{
    // 1024 bytes: the module path (12 + NUL), then a 1000-character word,
    // then a word that no longer fits, then one that still does.
    const std::string big(1000, 'x');
    const std::string line = big + " " + std::string(20, 'y') + " zz";
    gamehost::SCommandLineWords t;
    gamehost::SplitCommandLine(t, "/g/gamehostA", line.c_str());
    ASSERT_EQ(t.m_Count, 3);
    EXPECT_EQ(std::string(t.m_Words[1]), big);
    EXPECT_STREQ(t.m_Words[2], "zz");
    EXPECT_EQ(t.m_Dropped, 1);
}

TEST(SplitCommandLine, ModulePathIsCutTo255Characters)
{
    const std::string module(400, 'm');
    gamehost::SCommandLineWords t;
    gamehost::SplitCommandLine(t, module.c_str(), "a");
    EXPECT_EQ(std::string(t.m_Words[0]).size(), 255u);
    EXPECT_STREQ(t.m_Words[1], "a");
}
