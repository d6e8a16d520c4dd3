// Console lines: tokens, quotes, variables and commands.
#include "ConsoleFixture.h"

#include <cstring>
#include <vector>

namespace {

std::vector<std::string>& HandlerCalls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

int32_t RecordArgs(const ksl::vector<SConsoleParam>& args)
{
    std::string call;
    for (const SConsoleParam& a : args)
        call += "[" + std::string(a.m_Text) + "]";
    HandlerCalls().push_back(call);
    return 0;
}

int32_t WrongUse(const ksl::vector<SConsoleParam>&)
{
    HandlerCalls().push_back("wrong");
    return 1;
}

} // namespace

class ExecuteLineTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        HandlerCalls().clear();
        PushVariableGroup("Test", 0);
        m_Int.Init("testint", EVarType::INT, "7", true, false, false);
        m_Float.Init("testfloat", EVarType::FLOAT, "1.5", true, false, false);
        m_String.Init("teststr", EVarType::STRING, "abc", true, false, false);
        m_Int64.Init("testint64", EVarType::INT64, "5", true, false, false);
        m_Mouse.BindExternalFloat(&m_MouseAxis);
        const SConsoleParam params[] = {{EVarType::STRING, {}, "what"}, {EVarType::INT, {}, nullptr}};
        ASSERT_TRUE(m_Console->RegisterCommand("echo", &RecordArgs, params, 2, 1, "says it"));
        ASSERT_TRUE(m_Console->RegisterCommand("bad", &WrongUse, nullptr, 0, 0, nullptr));
    }

    CVariable m_Int, m_Float, m_String, m_Int64, m_Mouse;
    float m_MouseAxis = 0.25f;
};

TEST_F(ExecuteLineTest, VariableLines)
{
    struct Case {
        const char* line;
        bool result;
        int32_t intValue;
        float floatValue;
        const char* text;
        int64_t int64Value;
    } cases[] = {
        // Only the name: shown, unchanged.
        {"testint", true, 7, 1.5f, "abc", 5},
        // A value; later tokens are ignored.
        {"testint 1 2", true, 1, 1.5f, "abc", 5},
        // Commas and carriage returns split like spaces; base prefixes read.
        {"testint,0x10\r", true, 16, 1.5f, "abc", 5},
        {"testint 010", true, 8, 1.5f, "abc", 5},
        // Out of 32-bit range saturates instead of wrapping.
        {"testint 99999999999", true, INT32_MAX, 1.5f, "abc", 5},
        {"testfloat 2.25", true, 7, 2.25f, "abc", 5},
        // Text that does not read as a number gives 0 ...
        {"testfloat abc", true, 7, 0.0f, "abc", 5},
        // ... except for int64, which keeps its value.
        {"testint64 12345678901", true, 7, 1.5f, "abc", 12345678901LL},
        {"testint64 xyz", true, 7, 1.5f, "abc", 5},
        // A quoted value keeps its spaces and commas, without the quotes.
        {"teststr \"a b,c\"", true, 7, 1.5f, "a b,c", 5},
        // Names are case-sensitive; unknown names and empty lines fail.
        {"TESTINT 3", false, 7, 1.5f, "abc", 5},
        {"nosuch 3", false, 7, 1.5f, "abc", 5},
        {"", false, 7, 1.5f, "abc", 5},
        {" , \r,", false, 7, 1.5f, "abc", 5},
        // A borrowed value cannot be assigned from the console.
        {"InputMouseAxis 3", false, 7, 1.5f, "abc", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        m_Int.SetInt(7);
        m_Float.SetFloat(1.5f);
        m_String.SetString("abc");
        m_Int64.SetInt64(5);
        EXPECT_EQ(Execute(c.line), c.result);
        EXPECT_EQ(m_Int.GetInt(), c.intValue);
        EXPECT_EQ(m_Float.GetFloat(), c.floatValue);
        EXPECT_STREQ(m_String.GetString(), c.text);
        EXPECT_EQ(m_Int64.GetInt64(), c.int64Value);
    }
    EXPECT_EQ(m_MouseAxis, 0.25f);
}

TEST_F(ExecuteLineTest, AssignmentGoesThroughWhileFrozenOtherPathsDoNot)
{
    m_Console->SetFrozen(true);
    EXPECT_TRUE(Execute("testint 42"));
    EXPECT_EQ(m_Int.GetInt(), 42);
    EXPECT_TRUE(m_Console->IsFrozen());
    SetVariableFromText(EVarType::INT, m_Int.GetValueLocation(), "9");
    m_Int.SetFromText("9");
    EXPECT_EQ(m_Int.GetInt(), 42);
    // A variable initialised while frozen has no value at all, safely.
    CVariable late;
    late.Init("late", EVarType::FLOAT, "3", true, false, false);
    EXPECT_EQ(*late.GetValueLocation(), nullptr);
    EXPECT_EQ(late.GetFloat(), 0.0f);
    EXPECT_EQ(Display(late), "");
    EXPECT_FALSE(late.IsAlarm());
}

TEST_F(ExecuteLineTest, CommandArguments)
{
    struct Case {
        const char* line;
        bool result;
        const char* call; ///< what the handler got; null: not called
        const char* note; ///< what the trace hook got
    } cases[] = {
        {"echo hello 3", true, "[hello][3]", ""},
        // Quoted text keeps spaces and commas and loses its quotes.
        {"echo \"a b,c\"", true, "[a b,c]", ""},
        // Without a closing quote only the first character goes.
        {"echo \"abc", true, "[abc]", ""},
        {"echo \"ab\"cd\"", true, "[ab\"cd]", ""},
        // More arguments than parameters: refused, the handler is not called.
        {"echo a 1 extra", false, nullptr, "echo\n"},
        // Fewer than required: the usage text, and still true.
        {"echo", true, nullptr, "USAGE: echo what:<string> <int> INFO: says it\n"},
        // A handler reporting wrong use shows the usage text.
        {"bad", true, "wrong", "USAGE: bad\n"},
        // Command names are case-sensitive.
        {"Echo x", false, nullptr, "Echo\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HandlerCalls().clear();
        Notes().clear();
        EXPECT_EQ(Execute(c.line), c.result);
        if (c.call == nullptr)
            EXPECT_TRUE(HandlerCalls().empty());
        else
            EXPECT_EQ(HandlerCalls(), std::vector<std::string>{c.call});
        EXPECT_EQ(Notes(), c.note);
    }
}

TEST_F(ExecuteLineTest, UsageTexts)
{
    char usage[256];
    const struct {
        const char* name;
        const char* usage;
    } cases[] = {
        {"testint", "USAGE: testint int"},
        {"testfloat", "USAGE: testfloat float"},
        {"teststr", "USAGE: teststr string"},
        {"testint64", "USAGE: testint64"},
        {"echo", "USAGE: echo what:<string> <int> INFO: says it"},
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        m_Console->GetUsage(c.name, usage, sizeof(usage));
        EXPECT_STREQ(usage, c.usage);
    }
    // A small buffer is cut, never overrun.
    char small[8];
    m_Console->GetUsage("echo", small, sizeof(small));
    EXPECT_STREQ(small, "USAGE: ");
}

TEST_F(ExecuteLineTest, AssignedValueGoesToTheTraceHook)
{
    EXPECT_TRUE(Execute("testint 12"));
    EXPECT_EQ(Notes(), "testint: 12\n");
}

TEST_F(ExecuteLineTest, RegistrationRefusesBadCommands)
{
    const SConsoleParam one[] = {{EVarType::INT, {}, nullptr}};
    const std::string longName(200, 'x');
    EXPECT_FALSE(m_Console->RegisterCommand("", &RecordArgs, nullptr, 0, 0, nullptr));
    EXPECT_FALSE(m_Console->RegisterCommand(longName.c_str(), &RecordArgs, nullptr, 0, 0, nullptr));
    EXPECT_FALSE(m_Console->RegisterCommand("nohandler", nullptr, nullptr, 0, 0, nullptr));
    EXPECT_FALSE(m_Console->RegisterCommand("toomany", &RecordArgs, one, 1, 2, nullptr));
    EXPECT_EQ(m_Console->FindCommand("toomany"), nullptr);
}
