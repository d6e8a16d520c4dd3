// The console's line editor, history, hints, panel keys and files.
#include "ConsoleFixture.h"
#include "FakeConsoleRenderer.h"

#include "enginecore/console/EngineConsolePanel.h"
#include "enginecore/console/FloatingList.h"

#include "FsRoot.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/WholeFile.h"

#include <filesystem>
#include <string>

namespace {

constexpr uint32_t ENTER = 28, BACKSPACE = 14, UP = 200, DOWN = 208, F1 = 59, F2 = 60, CTRL = 29, V = 47, LEFT = 203,
                   CONSOLE_KEY = 41;

class CNamedPanel : public CEngineConsolePanel {
public:
    explicit CNamedPanel(const char* name) : CEngineConsolePanel(72), m_Name(name) {}
    const char* GetName() const override { return m_Name; }
    void OnKeyNotice(uint32_t scanCode, uint8_t, bool pressed) override
    {
        if (pressed)
            m_Keys.push_back(scanCode);
    }
    const char* m_Name;
    std::vector<uint32_t> m_Keys;
};

std::string& Clipboard()
{
    static std::string s_Text;
    return s_Text;
}

bool ReadClipboard(ksl::string& text)
{
    if (Clipboard().empty())
        return false;
    text = Clipboard().c_str();
    return true;
}

} // namespace

class ConsoleInputTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        m_Console->SetClipboardReader(&ReadClipboard);
        Clipboard().clear();
        Key(CONSOLE_KEY);
        ASSERT_FALSE(m_Console->IsClosed());
    }

    void Key(uint32_t scan, char c = 0)
    {
        m_Console->PushKey(scan, uint8_t(c), true);
        m_Console->PushKey(scan, uint8_t(c), false);
        m_Console->ProcessKeys();
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            Key(100, c); // a scan code with no meaning of its own
    }
    std::string Line() const { return m_Console->GetLine(); }
};

TEST_F(ConsoleInputTest, TypingStopsAt255CharactersAndDropsOtherBytes)
{
    Type(std::string(300, 'a'));
    EXPECT_EQ(Line().size(), 255u);
    Key(BACKSPACE);
    Key(100, char(0xE9));
    Key(100, '\t');
    EXPECT_EQ(Line().size(), 254u);
}

TEST_F(ConsoleInputTest, EnterExecutesAndKeepsOneHistoryEntryPerRepeatedLine)
{
    CVariable v;
    v.Init("speed", EVarType::INT, "1", true, false, false);
    Key(ENTER); // empty line: nothing
    EXPECT_TRUE(m_Console->GetHistory().empty());
    for (int i = 0; i < 2; ++i) {
        Type("speed 5");
        Key(ENTER);
    }
    EXPECT_EQ(v.GetInt(), 5);
    ASSERT_EQ(m_Console->GetHistory().size(), 1u);
    EXPECT_STREQ(m_Console->GetHistory()[0], "speed 5");
    EXPECT_EQ(Line(), "");
}

TEST_F(ConsoleInputTest, UpAndDownBrowseTheHistoryAndGiveBackTheTypedLine)
{
    Key(UP); // empty history: nothing
    EXPECT_EQ(Line(), "");
    Type("one");
    Key(ENTER);
    Type("two");
    Key(ENTER);
    Type("draft");
    Key(UP);
    EXPECT_EQ(Line(), "two");
    Key(UP);
    Key(UP);
    EXPECT_EQ(Line(), "one");
    Key(DOWN);
    EXPECT_EQ(Line(), "two");
    Key(DOWN);
    EXPECT_EQ(Line(), "draft");
    EXPECT_EQ(m_Console->GetCursor(), 5);
}

TEST_F(ConsoleInputTest, CtrlVPastesAtTheEndWhateverTheCursor)
{
    Type("abc");
    m_Console->PushKey(CTRL, 0, true);
    m_Console->PushKey(LEFT, 0, true);
    m_Console->ProcessKeys();
    EXPECT_EQ(m_Console->GetCursor(), 2);
    Clipboard() = "XY";
    m_Console->PushKey(V, 'v', true);
    m_Console->PushKey(CTRL, 0, false);
    m_Console->ProcessKeys();
    EXPECT_EQ(Line(), "abcXY");
    EXPECT_EQ(m_Console->GetCursor(), 5);
    Type("Z"); // Ctrl released: a plain character again
    EXPECT_EQ(Line(), "abcXYZ");
}

TEST_F(ConsoleInputTest, HintsRankNamesAndEnterAcceptsTheHighlightedOne)
{
    CFakeConsoleRenderer renderer;
    m_Console->Initialize();
    ASSERT_NE(m_Console->GetHintList(), nullptr);
    CVariable frame, fog, other;
    frame.Init("frameTime", EVarType::INT, "3", true, false, false);
    fog.Init("fog_dist", EVarType::INT, "3", true, false, false);
    other.Init("zzz", EVarType::INT, "3", true, false, false);
    Type("ft");
    CEngineGuiFloatingList* hints = m_Console->GetHintList();
    ASSERT_FALSE(hints->IsHidden());
    ASSERT_GE(hints->GetItemCount(), 1u);
    EXPECT_EQ(std::string(hints->GetItemText(0).c_str()), "frameTime"); // both words' first letters
    const int32_t count = int32_t(hints->GetItemCount());
    Key(UP); // from the first to the last
    EXPECT_EQ(hints->GetSelected(), count - 1);
    Key(DOWN); // and round again
    EXPECT_EQ(hints->GetSelected(), 0);
    Key(ENTER);
    EXPECT_EQ(Line(), "frameTime ");
    EXPECT_TRUE(m_Console->GetHistory().empty()); // nothing executed
    EXPECT_NE(Notes().find("USAGE: frameTime"), std::string::npos);
    EXPECT_TRUE(hints->IsHidden());
}

TEST(ConsoleRanking, WordsAndScatterOrderTheMatches)
{
    int32_t key = 0;
    EXPECT_FLOAT_EQ(CEngineConsole::MatchCost("ft", "frameTime", key), 0.0f);
    EXPECT_FLOAT_EQ(CEngineConsole::MatchCost("fog", "fog_dist", key), 0.0f);
    EXPECT_NEAR(CEngineConsole::MatchCost("fd", "fogdist", key), 0.001f, 1e-6f); // skipped inside one word
    EXPECT_GE(CEngineConsole::MatchCost("xyz", "frameTime", key), 2.0f);
    EXPECT_LT(CEngineConsole::MatchCost("__", "___", key), 0.0f); // no letters
}

TEST_F(ConsoleInputTest, F1AndF2WalkThePanelsAndMGoesToThePanel)
{
    CNamedPanel a("Sound"), b("Physics");
    m_Console->RegisterPanel(&a);
    m_Console->RegisterPanel(&b);
    Key(F2); // none active: the last
    EXPECT_EQ(m_Console->GetActivePanel(), &b);
    Key(F2);
    EXPECT_EQ(m_Console->GetActivePanel(), &a);
    Key(F1);
    Key(F1); // beyond the last: none
    EXPECT_EQ(m_Console->GetActivePanel(), nullptr);
    EXPECT_TRUE(m_Console->IsPanelHidden());

    m_Console->SelectPanelByName("physics");
    ASSERT_EQ(m_Console->GetActivePanel(), &b);
    Key(100, 'm');
    EXPECT_FALSE(b.IsShown());
    EXPECT_EQ(Line(), ""); // keys go to the panel, not the line
    m_Console->SelectPanelByName("nothing");
    EXPECT_EQ(m_Console->GetActivePanel(), nullptr);
    EXPECT_FALSE(b.IsActive());

    m_Console->SelectPanel(0);
    m_Console->UnregisterPanel(&a); // the next one takes over
    EXPECT_EQ(m_Console->GetActivePanel(), &b);
    m_Console->UnregisterPanel(&b);
    EXPECT_EQ(m_Console->GetActivePanel(), nullptr);
}

TEST_F(ConsoleInputTest, ClosedConsoleLeavesTheLineAlone)
{
    Key(CONSOLE_KEY);
    EXPECT_TRUE(m_Console->IsClosed());
    Type("abc");
    EXPECT_EQ(Line(), "");
}

class ConsoleFilesTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        ASSERT_TRUE(m_Fs.Start());
        fs::mkdir("out");
    }
    static void Write(const char* name, const std::string& bytes)
    {
        ASSERT_TRUE(fs::save_binary_file(bytes.data(), bytes.size(), name));
    }
    static std::string Entry(const std::string& text)
    {
        std::string out;
        out += char(text.size() & 0xFF);
        out += char(text.size() >> 8);
        return out + text;
    }
    fstest::CFsRoot m_Fs;
};

TEST_F(ConsoleFilesTest, HistoryFileSkipsItsFirstStringOverlongEntriesAndTruncation)
{
    Write("out/h.txt", Entry("header") + Entry("first") + Entry("") + Entry(std::string(1500, 'x')) + Entry("second") +
                           std::string("\x40\x00ab", 4));
    m_Console->ReadHistory("out/h.txt");
    ASSERT_EQ(m_Console->GetHistory().size(), 2u);
    EXPECT_STREQ(m_Console->GetHistory()[0], "first");
    EXPECT_STREQ(m_Console->GetHistory()[1], "second");
    EXPECT_EQ(m_Console->GetHistoryPosition(), 2);

    CEngineConsole other;
    Write("out/one.txt", Entry("only"));
    other.ReadHistory("out/one.txt");
    EXPECT_TRUE(other.GetHistory().empty());
}

TEST_F(ConsoleFilesTest, RecordedCommandsNeedTheirEndAndSurviveASave)
{
    Write("out/rec.txt", "junk\n:command first\na 1\n:command renamed\nb 2\r\n:end\n:command open\nc\n");
    m_Console->ReadRecordedCommands("out/rec.txt");
    ASSERT_EQ(m_Console->GetRecordedCommands().size(), 1u);
    const SRecordedCommand& command = m_Console->GetRecordedCommands()[0];
    EXPECT_STREQ(command.m_Name.c_str(), "renamed");
    ASSERT_EQ(command.m_Lines.size(), 3u); // "junk", "a 1" and "b 2\r"
    EXPECT_STREQ(command.m_Lines[2].c_str(), "b 2\r");

    ASSERT_TRUE(m_Console->SaveRecordedCommands("out/rec.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_Fs.Root() + "out/rec.txt.tmp"));
    CEngineConsole other;
    other.ReadRecordedCommands("out/rec.txt");
    ASSERT_EQ(other.GetRecordedCommands().size(), 1u);
    EXPECT_EQ(other.GetRecordedCommands()[0].m_Lines.size(), 3u);
}

TEST_F(ConsoleFilesTest, SettingsKeepDefaultsPastTheEndOfTheFile)
{
    Write("out/s.dat", std::string("\x07\x00\x00\x00\x01\x00\x00\x00", 8));
    m_Console->ReadSettings("out/s.dat");
    const SConsoleSettings& s = m_Console->GetSettings();
    EXPECT_EQ(s.m_Display[0], 7);
    EXPECT_EQ(s.m_Display[1], 1);
    EXPECT_EQ(s.m_Display[2], 2);
    EXPECT_EQ(s.m_SoundShownMask, 5271);
    ASSERT_TRUE(m_Console->SaveSettings("out/s2.dat"));
    CEngineConsole other;
    other.ReadSettings("out/s2.dat");
    EXPECT_EQ(other.GetSettings().m_Display[0], 7);
    EXPECT_EQ(other.GetSettings().m_Display[3], 10);
}
