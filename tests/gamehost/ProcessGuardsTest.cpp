// The single-instance and free-space guards with their registry texts.
#include "guards/ProcessGuards.h"

#include "TempDir.h"
#include "platformprocess/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct SBox {
    int m_Count = 0;
    std::string m_Caption;
    std::string m_Text;
    uint32_t m_Flags = 0;
    int32_t m_Answer = platformprocess::EMessageBox::ID_OK;
};
SBox s_Box;
uint64_t s_FreeBytes = 0;
bool s_QueryWorks = true;

int32_t RecordBox(const char* caption, const char* text, uint32_t flags)
{
    ++s_Box.m_Count;
    s_Box.m_Caption = caption;
    s_Box.m_Text = text;
    s_Box.m_Flags = flags;
    return s_Box.m_Answer;
}

bool FakeFreeSpace(const char*, uint64_t& bytes)
{
    bytes = s_FreeBytes;
    return s_QueryWorks;
}

class ProcessGuards : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_Box = SBox();
        s_QueryWorks = true;
        platformprocess::SetMessageBoxHandler(&RecordBox);
        gamehost::SetFreeSpaceQuery(&FakeFreeSpace);
        platformprocess::SetRegistryFile((m_Dir / "registry.ini").c_str());
        ::setenv("GLOAMFALL_LOCK_DIR", m_Dir.Path().c_str(), 1);
    }
    void TearDown() override
    {
        platformprocess::SetMessageBoxHandler(nullptr);
        gamehost::SetFreeSpaceQuery(nullptr);
        platformprocess::SetRegistryFile(nullptr);
        ::unsetenv("GLOAMFALL_LOCK_DIR");
    }
    void Registry(const std::string& lines)
    {
        fstest::write_file(m_Dir / "registry.ini", "[SOFTWARE\\Varnholt\\Gloamfall]\n" + lines);
    }
    /// Runs the single-instance check in a child process; its result.
    static bool CheckInChild(const char* commandLine)
    {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(gamehost::CheckSingleInstance(commandLine) ? 0 : 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    fstest::CTempDir m_Dir;
};
} // namespace

TEST_F(ProcessGuards, FreeSpaceThresholdsAndTexts)
{
    const uint64_t MB = 1048576;
    const struct {
        uint64_t m_Bytes;
        bool m_Box;
        const char* m_Missing;
    } cases[] = {
        {150 * MB, true, "free up 50 MB"}, {199 * MB + MB * 9 / 10, true, "free up 1 MB"},
        {0, true, "free up 200 MB"},       {200 * MB, false, nullptr},
        {5000 * MB, false, nullptr},
    };
    for (const auto& c : cases) {
        s_Box = SBox();
        s_FreeBytes = c.m_Bytes;
        EXPECT_EQ(gamehost::CheckFreeDiskSpace(m_Dir.Path().c_str()), !c.m_Box) << c.m_Bytes;
        EXPECT_EQ(s_Box.m_Count, c.m_Box ? 1 : 0) << c.m_Bytes;
        if (c.m_Box) {
            EXPECT_EQ(s_Box.m_Caption, "Free disk space warning");
            EXPECT_NE(s_Box.m_Text.find(c.m_Missing), std::string::npos) << s_Box.m_Text;
            EXPECT_EQ(s_Box.m_Text.find("You have insufficient disk space on drive " + m_Dir.Path() + "\n"), 0u);
            EXPECT_EQ(s_Box.m_Flags,
                      uint32_t(platformprocess::EMessageBox::ICON_WARNING | platformprocess::EMessageBox::OK_CANCEL));
        }
    }
}

TEST_F(ProcessGuards, CancelGoesOnAndAFailedQueryCountsAsEnough)
{
    s_FreeBytes = 0;
    s_Box.m_Answer = platformprocess::EMessageBox::ID_CANCEL;
    EXPECT_TRUE(gamehost::CheckFreeDiskSpace(m_Dir.Path().c_str()));
    s_Box = SBox();
    s_QueryWorks = false;
    EXPECT_TRUE(gamehost::CheckFreeDiskSpace(m_Dir.Path().c_str()));
    EXPECT_EQ(s_Box.m_Count, 0);
}

TEST_F(ProcessGuards, RegistryTextsReplaceTheDefaultsOnlyWhenSafe)
{
    s_FreeBytes = 100 * 1048576;
    Registry("FreeDiskSpaceWarningCaption=Low space\nFreeDiskSpaceWarningText=Drive %s: 100%% full, need %d MB\n");
    EXPECT_FALSE(gamehost::CheckFreeDiskSpace("/x"));
    EXPECT_EQ(s_Box.m_Caption, "Low space");
    EXPECT_EQ(s_Box.m_Text, "Drive /x: 100% full, need 100 MB");

    Registry("FreeDiskSpaceWarningText=need %d MB on %s\n"); // integer before string: not used
    EXPECT_FALSE(gamehost::CheckFreeDiskSpace("/x"));
    EXPECT_EQ(s_Box.m_Caption, "Free disk space warning");
    EXPECT_EQ(s_Box.m_Text.find("You have insufficient disk space on drive /x\n"), 0u);
}

TEST(WarningFormat, OnlyOneStringThenOneInteger)
{
    const struct {
        const char* m_Format;
        bool m_Safe;
    } cases[] = {
        {"%s %d", true},     {"a %s b %d c", true}, {"%%%s%%%d%%", true}, {"%d %s", false},
        {"%s", false},       {"%s %d %d", false},   {"%s %s %d", false},  {"%s %n %d", false},
        {"%s %5d", false},   {"%10s %d", false},    {"%s %d %", false},   {"%s %x", false},
        {"%s %d %p", false}, {"", false},           {nullptr, false},     {"%s %ld", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gamehost::IsWarningFormatSafe(c.m_Format), c.m_Safe) << (c.m_Format ? c.m_Format : "(null)");
}

TEST_F(ProcessGuards, SecondInstanceIsStoppedUnlessAmi)
{
    ASSERT_TRUE(gamehost::CheckSingleInstance("gn=Sample"));
    EXPECT_EQ(s_Box.m_Count, 0);
    // Another process finds the lock held (the box is shown in the child).
    EXPECT_FALSE(CheckInChild("gn=Sample"));
    EXPECT_TRUE(CheckInChild("gn=Sample -ami"));
}

TEST_F(ProcessGuards, AlreadyRunningTextsComeFromTheRegistry)
{
    ASSERT_TRUE(gamehost::CheckSingleInstance(""));
    // A second open of the lock file is a holder of its own, so it plays
    // the other instance.
    EXPECT_FALSE(gamehost::CheckSingleInstance(""));
    EXPECT_EQ(s_Box.m_Caption, "Gloamfall Error");
    EXPECT_EQ(s_Box.m_Text, "Gloamfall is already running");
    EXPECT_EQ(s_Box.m_Flags, uint32_t(platformprocess::EMessageBox::ICON_ERROR));
    Registry("AlreadyRunningCaption=Busy\nAlreadyRunningText=\n");
    EXPECT_FALSE(gamehost::CheckSingleInstance(""));
    EXPECT_EQ(s_Box.m_Caption, "Busy");
    EXPECT_EQ(s_Box.m_Text, "Gloamfall is already running"); // empty value: the default
}

TEST_F(ProcessGuards, ALockFileWeMayNotOpenCountsAsAnotherInstance)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may open any file";
    fstest::write_file(m_Dir / "VantorEngine4KVMutex.lock", "");
    ASSERT_EQ(::chmod((m_Dir / "VantorEngine4KVMutex.lock").c_str(), 0), 0);
    EXPECT_FALSE(gamehost::CheckSingleInstance(""));
    EXPECT_EQ(s_Box.m_Count, 1);
}
