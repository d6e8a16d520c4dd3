// The game's services, command line, view and exit statistics.
#include "enginecore/game/GameCommandLine.h"
#include "enginecore/game/GameServices.h"
#include "enginecore/game/GameViewport.h"
#include "enginecore/game/LevelActivation.h"
#include "enginecore/kernel/JobManager.h"
#include "enginecore/time/TimeManager.h"

#include "LogCapture.h"
#include "crashdump/CrashDumpGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(GameCommandLine, Words)
{
    struct Case {
        const char* text;
        std::vector<std::string> words; ///< after the executable's path
        const char* config;
    } cases[] = {
        {"-a  /b\t\tc", {"-a", "/b", "c"}, "game.ini"},
        // Only blanks: just the executable's path.
        {" \t  ", {}, "game.ini"},
        {"ini=other.ini -x", {"ini=other.ini", "-x"}, "other.ini"},
        // "ini=" alone empties the file name; no quoting.
        {"ini=", {"ini="}, ""},
        {"\"a b\"", {"\"a", "b\""}, "game.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ksl::vector<ksl::string> words;
        ksl::string config("game.ini");
        SplitGameCommandLine("/opt/game/gamehost", c.text, words, config);
        ASSERT_EQ(words.size(), c.words.size() + 1);
        EXPECT_STREQ(words[0].c_str(), "/opt/game/gamehost");
        for (uint32_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(words[i + 1].c_str(), c.words[i]);
        EXPECT_STREQ(config.c_str(), c.config);
    }
}

TEST(GameViewport, CameraAspect)
{
    SGameViewport view;
    view.Set(10, 20, 1920, 1080);
    EXPECT_FLOAT_EQ(view.m_CameraAspect, 1920.0f / 1080.0f);
    EXPECT_EQ(view.m_Y, 20);
    view.Set(0, 0, 640, 0);
    EXPECT_FLOAT_EQ(view.m_CameraAspect, 1.0f);
}

TEST(GameServices, ExitStatistics)
{
    struct Case {
        double ms;
        uint32_t updated, rendered;
        const char* fps;
    } cases[] = {
        {2000.0, 120, 60, "Average FPS: 30.000000\n"},
        // No playing time: 0, not a division by zero.
        {0.0, 0, 5, "Average FPS: 0.000000\n"},
    };
    for (const Case& c : cases) {
        testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::STRIP_CR);
        LogGameExitStatistics(c.ms, c.updated, c.rendered);
        EXPECT_TRUE(log.Contains(std::string(57, '-') + "\n")) << log.Text();
        EXPECT_TRUE(log.Contains("Time of playing game: " + std::to_string(c.ms / 1000.0) + "s\n")) << log.Text();
        EXPECT_TRUE(log.Contains("Updated frames: " + std::to_string(c.updated) +
                                 " Rendered frames: " + std::to_string(c.rendered) + "\n"));
        EXPECT_TRUE(log.Contains(c.fps)) << log.Text();
    }
}

TEST(GameServices, CreateAndShutDown)
{
    struct Case {
        const char* commandLine;
        bool singleWorker;
    } cases[] = {
        {"-window", false},
        {"-x /NoThreads", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        CGameServices services;
        services.Create(c.commandLine);
        ASSERT_NE(services.GetJobManager(), nullptr);
        ASSERT_NE(services.GetTimeManager(), nullptr);
        EXPECT_EQ(g_CQJobManager, services.GetJobManager());
        if (c.singleWorker) {
            EXPECT_EQ(services.GetJobManager()->GetActiveWorkerCount(), 1u);
        }
        for (uint32_t i = 0; i < CGameServices::TASK_KIND_COUNT; ++i)
            EXPECT_EQ(services.GetTaskKindIndex(i), i);
        EXPECT_EQ(CGameServices::GetTaskKinds()[4].m_Kind, 2u);
        // A second Create keeps what exists.
        CJobManager* jobs = services.GetJobManager();
        services.Create(c.commandLine);
        EXPECT_EQ(services.GetJobManager(), jobs);

        testsupport::CLogCapture log;
        services.Shutdown(3, 0);
        EXPECT_TRUE(log.Contains("Updated frames: 3 Rendered frames: 0"));
        EXPECT_EQ(services.GetJobManager(), nullptr);
        EXPECT_EQ(services.GetTimeManager(), nullptr);
        EXPECT_EQ(g_CQJobManager, nullptr);
    }
}

TEST(LevelActivation, PendingLevelsActivateOnce)
{
    CLevelActivation levels;
    ILevel* a = reinterpret_cast<ILevel*>(uintptr_t(0x1000));
    ILevel* b = reinterpret_cast<ILevel*>(uintptr_t(0x2000));
    levels.AddPending(a);
    levels.AddPending(a);
    levels.AddPending(nullptr);
    levels.AddPending(b);
    ASSERT_EQ(levels.GetPendingLevels().size(), 2u);
    levels.ActivatePending();
    EXPECT_TRUE(levels.GetPendingLevels().empty());
    ASSERT_EQ(levels.GetLevels().size(), 2u);
    EXPECT_EQ(levels.GetLevels()[0], a);
    // An active level is not queued again.
    levels.AddPending(a);
    EXPECT_TRUE(levels.GetPendingLevels().empty());

    // Removing the active level clears it; the order of the rest stays.
    levels.SetActiveLevel(a);
    levels.Remove(a);
    EXPECT_EQ(levels.GetActiveLevel(), nullptr);
    ASSERT_EQ(levels.GetLevels().size(), 1u);
    EXPECT_EQ(levels.GetLevels()[0], b);
    // A queued level leaves the queue too.
    levels.AddPending(a);
    levels.Remove(a);
    EXPECT_TRUE(levels.GetPendingLevels().empty());

    EXPECT_EQ(CLevelActivation::GrownCapacity(0, 1), 16u);
    EXPECT_EQ(CLevelActivation::GrownCapacity(16, 17), 32u);
    EXPECT_EQ(CLevelActivation::GrownCapacity(64, 65), 96u);
    EXPECT_EQ(CLevelActivation::GrownCapacity(0, 40), 40u);
}
