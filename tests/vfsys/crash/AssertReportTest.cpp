// The assertion report text and the route of a failed invariant.
#include "../log/ChildProcess.h"

#include "vfsys/AssertReport.h"
#include "vfsys/Log.h"

#include "ksl/assert.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(AssertReport, Lines)
{
    struct Case {
        const char* name;
        const char* info;
        const char* callstack;
        const char* expected;
    } cases[] = {
        {"no info, no call stack: three lines", "", "",
         "Assertion failed!\nCondition: a < b\nSource: src/Game.cpp(42) [CGame::Tick]\n"},
        {"info line before the condition", "count is 3", "",
         "Assertion failed!\nInfo: count is 3\nCondition: a < b\nSource: src/Game.cpp(42) [CGame::Tick]\n"},
        {"a one-line call stack follows on the same line", "", "main+0x10",
         "Assertion failed!\nCondition: a < b\nSource: src/Game.cpp(42) [CGame::Tick]\nCall stack: main+0x10\n"},
        {"a multi-line call stack starts on the next line", "", "f+1\nmain+2\n",
         "Assertion failed!\nCondition: a < b\nSource: src/Game.cpp(42) [CGame::Tick]\nCall stack:\nf+1\nmain+2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        smart_assert_data data;
        data.condition = "a < b";
        data.info = c.info;
        data.file = "src/Game.cpp";
        data.function = "CGame::Tick";
        data.callstack = c.callstack;
        data.line = 42;
        EXPECT_STREQ(BuildAssertionReport(data).c_str(), c.expected);
    }
}

TEST(AssertReport, TextsWithoutBufferAreEmpty)
{
    smart_assert_data data; // every text without a buffer
    data.line = -1;
    EXPECT_STREQ(BuildAssertionReport(data).c_str(), "Assertion failed!\nCondition: \nSource: (-1) []\n");
}

TEST(AssertReport, FailedInvariantEndsThroughTheLog)
{
    const testutil::SChildResult child = testutil::RunInChild([] {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        ksl::assert_failed("count > 0", "src/List.cpp", 17);
    });
    EXPECT_EQ(child.exitCode, 255);
    EXPECT_EQ(child.err, "CrashExit...\nAssertion failed!\nCondition: count > 0\nSource: src/List.cpp(17) []\n");
}
