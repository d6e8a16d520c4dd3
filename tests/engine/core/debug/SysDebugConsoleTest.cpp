// The terminal console fed through a pipe: routing, the statistics display
// and the end of input.
#include "enginecore/console/EngineConsole.h"
#include "enginecore/console/Variable.h"
#include "enginecore/console/VariableGroup.h"
#include "enginecore/debug/SysDebugConsole.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string>& ScriptLines()
{
    static std::vector<std::string> s_Lines;
    return s_Lines;
}

void ScriptConsole(const char* line) { ScriptLines().push_back(line); }

template <typename F>
bool WaitFor(F condition)
{
    for (int i = 0; i < 400 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return condition();
}

} // namespace

class SysDebugConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScriptLines().clear();
        m_Console = new CEngineConsole();
        SetEngineConsole(m_Console);
        PushVariableGroup("Game", 0);
        m_Simulate.Init("Simulate", EVarType::INT, "1", true, false, false);
        ASSERT_EQ(::pipe(m_In), 0);
        ASSERT_EQ(::pipe(m_Out), 0);
        CSysDebugConsole::SetGameScriptConsole(&ScriptConsole);
    }
    void TearDown() override
    {
        CSysDebugConsole::SetGameScriptConsole(nullptr);
        for (int fd : {m_In[0], m_In[1], m_Out[0], m_Out[1]})
            if (fd >= 0)
                ::close(fd);
        m_Simulate.Unregister();
        m_Console->Shutdown();
        SetEngineConsole(nullptr);
        delete m_Console;
    }
    void Send(const std::string& text) { ASSERT_EQ(::write(m_In[1], text.data(), text.size()), ssize_t(text.size())); }

    CEngineConsole* m_Console = nullptr;
    CVariable m_Simulate;
    int m_In[2] = {-1, -1};
    int m_Out[2] = {-1, -1};
};

TEST_F(SysDebugConsoleTest, LinesAreRoutedByTheirFirstCharacter)
{
    CSysDebugConsole terminal(m_In[0], m_Out[1], false);
    ASSERT_TRUE(terminal.Start());
    Send(".Simulate 0\nsay hello\n/other\n");
    ASSERT_TRUE(WaitFor([&] { return terminal.GetQueuedCount() == 3; }));
    terminal.ExecuteQueuedLines();
    EXPECT_EQ(m_Simulate.GetInt(), 0);
    ASSERT_EQ(ScriptLines().size(), 1u);
    EXPECT_EQ(ScriptLines()[0], "say hello");
    EXPECT_EQ(terminal.GetQueuedCount(), 1u); // "/other" stays, never run
}

TEST_F(SysDebugConsoleTest, StatisticsDisplayUntilAnEmptyLine)
{
    CSysDebugConsole terminal(m_In[0], m_Out[1], false);
    ASSERT_TRUE(terminal.Start());
    Send("/sysdbg\n");
    ASSERT_TRUE(WaitFor([&] { return terminal.IsDebugMode(); }));
    Send(".Simulate 0\n");
    ASSERT_TRUE(WaitFor([&] { return terminal.GetQueuedCount() == 1; }));
    terminal.ExecuteQueuedLines(); // nothing runs in the display
    EXPECT_EQ(m_Simulate.GetInt(), 1);
    terminal.PrintStatistics();
    char buffer[4096];
    const ssize_t n = ::read(m_Out[0], buffer, sizeof(buffer));
    ASSERT_GT(n, 0);
    EXPECT_NE(std::string(buffer, size_t(n)).find("Simulate: 1"), std::string::npos) << std::string(buffer, size_t(n));
    Send("\n");
    ASSERT_TRUE(WaitFor([&] { return !terminal.IsDebugMode(); }));
    terminal.ExecuteQueuedLines();
    EXPECT_EQ(m_Simulate.GetInt(), 0);
}

TEST_F(SysDebugConsoleTest, EndOfInputStopsOnlyTheReader)
{
    CSysDebugConsole terminal(m_In[0], m_Out[1], false);
    ASSERT_TRUE(terminal.Start());
    Send(".Simulate 0"); // the last line has no newline
    ::close(m_In[1]);
    m_In[1] = -1;
    ASSERT_TRUE(WaitFor([&] { return !terminal.IsReading(); }));
    terminal.ExecuteQueuedLines();
    EXPECT_EQ(m_Simulate.GetInt(), 0);
}

TEST_F(SysDebugConsoleTest, QueueIsBounded)
{
    CSysDebugConsole terminal(m_In[0], m_Out[1], false);
    for (uint32_t i = 0; i < CSysDebugConsole::QUEUE_LIMIT + 10; ++i)
        terminal.TakeLine("/waiting");
    EXPECT_EQ(terminal.GetQueuedCount(), CSysDebugConsole::QUEUE_LIMIT);
}

TEST(SysDebugConsoleStart, WhenItIsWanted)
{
    EXPECT_TRUE(SysDebugConsoleWanted(true, true, false, ""));
    EXPECT_TRUE(SysDebugConsoleWanted(false, false, true, ""));
    EXPECT_FALSE(SysDebugConsoleWanted(false, false, false, "game.exe"));
    EXPECT_FALSE(SysDebugConsoleWanted(false, true, true, ""));
    EXPECT_TRUE(SysDebugConsoleWanted(false, true, false, "game -sysdbgconsole"));
}
