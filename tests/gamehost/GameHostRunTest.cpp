// gamehost run as a process on the bundled sample data: a clean run ends
// with 0 after the given frames or a SIGTERM, bad start-up input ends with
// its exit code.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
const char* const BASE_WORDS[] = {"--wd",     "-ami",     "-noassert",          "/norender",
                                  "/nosound", "/nobuild", "/notexturestreaming"};

struct SRun {
    int m_Exit = -1;
    std::string m_Output;
};

class CGameHostProcess {
public:
    /// Starts gamehost in `folder` with the base words and `extra`.
    CGameHostProcess(const std::string& folder, const std::vector<std::string>& extra, const std::string& home)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_Pid = ::fork();
        if (m_Pid == 0) {
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            if (::chdir(folder.c_str()) != 0)
                ::_exit(120);
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("GLOAMFALL_REGISTRY", (home + "/registry.ini").c_str(), 1);
            ::setenv("GLOAMFALL_LOCK_DIR", home.c_str(), 1);
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("SDL_VIDEODRIVER");
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(GAMEHOST_BINARY));
            for (const char* w : BASE_WORDS)
                argv.push_back(const_cast<char*>(w));
            for (const std::string& w : extra)
                argv.push_back(const_cast<char*>(w.c_str()));
            argv.push_back(nullptr);
            ::execv(GAMEHOST_BINARY, argv.data());
            ::_exit(121);
        }
        ::close(fds[1]);
        m_Read = fds[0];
    }
    ~CGameHostProcess()
    {
        if (m_Read >= 0)
            ::close(m_Read);
    }

    /// Reads output until `text` appears or the output ends.
    bool WaitFor(const std::string& text)
    {
        char buffer[4096];
        while (m_Output.find(text) == std::string::npos) {
            const ssize_t n = ::read(m_Read, buffer, sizeof(buffer));
            if (n <= 0)
                return false;
            m_Output.append(buffer, size_t(n));
        }
        return true;
    }
    void Signal(int sig) { ::kill(m_Pid, sig); }

    SRun Finish()
    {
        WaitFor("\x01never\x01");
        int status = 0;
        ::waitpid(m_Pid, &status, 0);
        SRun run;
        run.m_Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        run.m_Output = m_Output;
        return run;
    }

private:
    pid_t m_Pid = -1;
    int m_Read = -1;
    std::string m_Output;
};

class GameHostRun : public ::testing::Test {
protected:
    SRun Run(const std::vector<std::string>& extra, const std::string& folder = SAMPLE_DATA_DIR)
    {
        CGameHostProcess process(folder, extra, m_Home.Path());
        return process.Finish();
    }
    fstest::CTempDir m_Home;
};
} // namespace

TEST_F(GameHostRun, RunsTheSampleForFiftyFramesAndExitsZero)
{
    const SRun run = Run({"gn=Sample", "-quit_after_frames=50"});
    EXPECT_EQ(run.m_Exit, 0) << run.m_Output;
    EXPECT_NE(run.m_Output.find("Start-up took"), std::string::npos) << run.m_Output;
    EXPECT_NE(run.m_Output.find("Message loop ended with quit code 0: 50 frames"), std::string::npos) << run.m_Output;
    EXPECT_NE(run.m_Output.find("Shut-down took"), std::string::npos) << run.m_Output;
}

TEST_F(GameHostRun, SigtermEndsTheRunWithTheFullShutdown)
{
    CGameHostProcess process(SAMPLE_DATA_DIR, {"gn=Sample"}, m_Home.Path());
    ASSERT_TRUE(process.WaitFor("Start-up took"));
    process.Signal(SIGTERM);
    const SRun run = process.Finish();
    EXPECT_EQ(run.m_Exit, 0) << run.m_Output;
    EXPECT_NE(run.m_Output.find("Quit requested (signal)"), std::string::npos) << run.m_Output;
    EXPECT_NE(run.m_Output.find("Shut-down took"), std::string::npos) << run.m_Output;
}

TEST_F(GameHostRun, UnknownGameClassEndsWithOne)
{
    fstest::CTempDir work;
    fstest::write_file(work / "Bad/game.ini", "sub main()\n{\n    GameClassName('NoSuchGame');\n}\n");
    const SRun run = Run({"gn=Bad"}, work.Path());
    EXPECT_EQ(run.m_Exit, 1) << run.m_Output;
    EXPECT_NE(run.m_Output.find("NoSuchGame"), std::string::npos) << run.m_Output;
}

TEST_F(GameHostRun, MissingOrEmptyGameDirIsFatal)
{
    for (const char* word : {"-game_dir=", "-game_dir=/no/such/folder"}) {
        const SRun run = Run({"gn=Sample", word});
        EXPECT_EQ(run.m_Exit, 255) << word << run.m_Output;
        EXPECT_NE(run.m_Output.find("but this dir is not existing!"), std::string::npos) << run.m_Output;
    }
}

TEST_F(GameHostRun, SecondInstanceWithoutAmiExitsZeroAtOnce)
{
    // The first instance holds the lock; a second one without "-ami" stops.
    CGameHostProcess first(SAMPLE_DATA_DIR, {"gn=Sample"}, m_Home.Path());
    ASSERT_TRUE(first.WaitFor("Start-up took"));
    const pid_t child = ::fork();
    if (child == 0) {
        ::chdir(SAMPLE_DATA_DIR);
        ::setenv("GLOAMFALL_LOCK_DIR", m_Home.Path().c_str(), 1);
        ::setenv("HOME", m_Home.Path().c_str(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_VIDEODRIVER");
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        // No quit word: only the guard can end this run soon.
        ::execl(GAMEHOST_BINARY, GAMEHOST_BINARY, "--wd", "/norender", "/nosound", "gn=Sample",
                static_cast<char*>(nullptr));
        ::_exit(121);
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended)
            ::usleep(20000);
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    EXPECT_TRUE(ended) << "the second instance kept running";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Finish().m_Exit, 0);
}

TEST_F(GameHostRun, AlteredCriticalFileStopsTheStart)
{
    fstest::CTempDir work;
    for (const char* folder : {"Engine", "Sample"})
        std::filesystem::copy(std::string(SAMPLE_DATA_DIR) + "/" + folder, work / folder,
                              std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(work / "Sample/out");
    const SRun intact = Run({"gn=Sample", "-quit_after_frames=2"}, work.Path());
    EXPECT_EQ(intact.m_Exit, 0) << intact.m_Output;
    EXPECT_EQ(intact.m_Output.find("The game can't start"), std::string::npos) << intact.m_Output;

    std::string bytes = fstest::read_file(work / "Sample/Data/common_meshes_PC.rpack");
    ASSERT_FALSE(bytes.empty());
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
    fstest::write_file(work / "Sample/Data/common_meshes_PC.rpack", bytes);
    const SRun altered = Run({"gn=Sample", "-quit_after_frames=2"}, work.Path());
    EXPECT_EQ(altered.m_Exit, 1) << altered.m_Output;
    EXPECT_NE(altered.m_Output.find("Your game data appear to be corrupted. The game can't start."), std::string::npos)
        << altered.m_Output;
}
