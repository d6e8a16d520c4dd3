// Quit requests of a run without a window and the message loop's exit code.
#include "loop/MessageLoop.h"
#include "loop/QuitRequests.h"

#include "platformwindow/Window.h"

#include <gtest/gtest.h>

#include <csignal>

TEST(QuitAfter, Words)
{
    const struct {
        const char* m_Line;
        int64_t m_Frames;
        double m_Seconds;
    } cases[] = {
        {"", -1, -1.0},
        {"-quit_after_frames=50", 50, -1.0},
        {"gn=x -quit_after_frames=0 -quit_after_seconds=2.5", 0, 2.5},
        {"-quit_after_frames=abc", -1, -1.0},
        {"-quit_after_frames=-3", -1, -1.0},
        {"-quit_after_frames=", -1, -1.0},
        {"-quit_after_frames=99999999999999", -1, -1.0},
        {"-quit_after_seconds=1e400", -1, -1.0},
        {"-quit_after_seconds=nan", -1, -1.0},
    };
    for (const auto& c : cases) {
        const gamehost::SQuitAfter q = gamehost::ParseQuitAfter(c.m_Line);
        EXPECT_EQ(q.m_Frames, c.m_Frames) << c.m_Line;
        EXPECT_EQ(q.m_Seconds, c.m_Seconds) << c.m_Line;
    }
}

TEST(MessageLoop, EndsWithThePostedCode)
{
    platformwindow::ClearQuitMessage();
    int frames = 0;
    const int32_t code = gamehost::RunMessageLoop(
        [&frames] {
            if (++frames == 5)
                platformwindow::PostQuitMessage(3);
        },
        gamehost::SQuitAfter());
    EXPECT_EQ(code, 3);
    EXPECT_EQ(frames, 5);
    platformwindow::ClearQuitMessage();
}

TEST(MessageLoop, FrameLimitPostsZero)
{
    platformwindow::ClearQuitMessage();
    gamehost::SQuitAfter limits;
    limits.m_Frames = 7;
    int frames = 0;
    EXPECT_EQ(gamehost::RunMessageLoop([&frames] { ++frames; }, limits), 0);
    EXPECT_EQ(frames, 7);
    platformwindow::ClearQuitMessage();
}

TEST(MessageLoop, SignalPostsZero)
{
    platformwindow::ClearQuitMessage();
    gamehost::InstallQuitSignals();
    int frames = 0;
    const int32_t code = gamehost::RunMessageLoop(
        [&frames] {
            if (++frames == 3)
                std::raise(SIGTERM);
        },
        gamehost::SQuitAfter());
    EXPECT_EQ(code, 0);
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(gamehost::QuitSignalled());
    platformwindow::ClearQuitMessage();
}
