// The writer's callback slots and console switch.
#include "vfsys/Log.h"

#include <gtest/gtest.h>

namespace {
void First(Log::ELevel::TYPE, const char*, const char*) {}
void Second(Log::ELevel::TYPE, const char*, const char*) {}
} // namespace

TEST(CrashConsole, CallbackSlotsReturnThePreviousOne)
{
    using Setter = LogPrintCallback (*)(LogPrintCallback);
    const Setter setters[] = {&LogSetPrintCallback, &CrashSetPrintCallback};
    for (Setter set : setters) {
        const LogPrintCallback original = set(&First);
        EXPECT_EQ(set(&Second), &First);
        EXPECT_EQ(set(nullptr), &Second);
        EXPECT_EQ(set(original), nullptr);
    }
}

TEST(CrashConsole, ConsoleSinkIsStandardOutputOrNothing)
{
    CrashInitOutToConsole();
    EXPECT_EQ(CrashGetConsoleHandle(), stdout);
    CrashDisableOutToConsole();
    EXPECT_EQ(CrashGetConsoleHandle(), nullptr);
    EXPECT_TRUE(CrashCanShowMessageBox());
    CrashShowMessageBox(false);
    EXPECT_FALSE(CrashCanShowMessageBox());
    CrashShowMessageBox(true);
}
