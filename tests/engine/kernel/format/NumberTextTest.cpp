#include "enginecore/kernel/format/NumberText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

TEST(NumberText, FormatsIntoTheSharedBuffer)
{
    struct Case {
        const char* (*fn)();
        const char* expected;
    } cases[] = {
        {[] { return int_to_text(-5); }, "-5"},
        {[] { return int_to_text(0); }, "0"},
        {[] { return int_to_text(INT32_MIN); }, "-2147483648"},
        {[] { return float_to_text(1.5f, 3); }, "1.500"},
        {[] { return float_to_text(2.0f, 0); }, "2"},
        {[] { return float_to_text(-0.125f, 2); }, "-0.12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_STREQ(c.fn(), c.expected);
    }
}

TEST(NumberText, SecondCallOverwritesTheFirst)
{
    const char* a = int_to_text(1);
    const char* b = float_to_text(3.25f, 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, GetNumberTextBuffer());
    EXPECT_STREQ(a, "3.2");
}

TEST(NumberText, LongOutputIsCutAndTerminated)
{
    const char* t = float_to_text(1.0f, 400);
    EXPECT_EQ(std::strlen(t), NUMBER_TEXT_SIZE - 1);
    EXPECT_EQ(std::string(t, 2), "1.");
    t = float_to_text(3e38f, 2);
    EXPECT_EQ(std::strlen(t), 42u);
}

TEST(NumberText, ThreadsDoNotShareTheBuffer)
{
    const char* mine = int_to_text(111);
    std::string theirs;
    std::thread other([&] {
        for (int i = 0; i < 1000; ++i)
            theirs = int_to_text(222 + i);
    });
    other.join();
    EXPECT_STREQ(mine, "111");
    EXPECT_EQ(theirs, "1221");
}
