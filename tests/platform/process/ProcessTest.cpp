// Installation values, the Documents folder, the instance lock and the
// free-space query of the process stand-ins.
#include "platformprocess/Process.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {
class ProcessStandIns : public ::testing::Test {
protected:
    void SetUp() override { platformprocess::SetRegistryFile((m_Dir / "registry.ini").c_str()); }
    void TearDown() override
    {
        platformprocess::SetRegistryFile(nullptr);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("GLOAMFALL_LOCK_DIR");
    }
    fstest::CTempDir m_Dir;
};
} // namespace

TEST_F(ProcessStandIns, RegistryValuesBySectionAndName)
{
    fstest::write_file(m_Dir / "registry.ini", "; comment\n"
                                               "[SOFTWARE\\Other]\nWriteDir=wrong\n"
                                               "[SOFTWARE\\Varnholt\\Gloamfall]\n"
                                               "  WriteDir = /srv/saves  \n"
                                               "Text=line one\\nline two\n"
                                               "Long=0123456789\n");
    char out[11] = "unchanged";
    EXPECT_TRUE(platformprocess::ReadRegistryText("SOFTWARE\\Varnholt\\Gloamfall", "WriteDir", out, sizeof(out)));
    EXPECT_STREQ(out, "/srv/saves");
    char text[64];
    EXPECT_TRUE(platformprocess::ReadRegistryText("SOFTWARE\\Varnholt\\Gloamfall", "Text", text, sizeof(text)));
    EXPECT_STREQ(text, "line one\nline two");
    // Ten characters do not fit ten bytes with the NUL: refused, unchanged.
    std::strcpy(out, "unchanged");
    EXPECT_FALSE(platformprocess::ReadRegistryText("SOFTWARE\\Varnholt\\Gloamfall", "Long", out, 10));
    EXPECT_STREQ(out, "unchanged");
    EXPECT_FALSE(platformprocess::ReadRegistryText("SOFTWARE\\Varnholt\\Gloamfall", "Missing", out, sizeof(out)));
    EXPECT_FALSE(platformprocess::ReadRegistryText("SOFTWARE\\Missing", "WriteDir", out, sizeof(out)));
    platformprocess::SetRegistryFile((m_Dir / "none.ini").c_str());
    EXPECT_FALSE(platformprocess::ReadRegistryText("SOFTWARE\\Varnholt\\Gloamfall", "WriteDir", out, sizeof(out)));
}

TEST_F(ProcessStandIns, DocumentsFolderFromTheUserFolders)
{
    const char* home = std::getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    ::setenv("HOME", m_Dir.Path().c_str(), 1);
    std::string out;
    EXPECT_FALSE(platformprocess::GetDocumentsFolder(out)); // nothing known, no ~/Documents

    std::filesystem::create_directories(m_Dir / "Documents");
    ASSERT_TRUE(platformprocess::GetDocumentsFolder(out));
    EXPECT_EQ(out, m_Dir / "Documents");

    fstest::write_file(m_Dir / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n");
    ASSERT_TRUE(platformprocess::GetDocumentsFolder(out));
    EXPECT_EQ(out, m_Dir / "Dokumente");

    ::setenv("XDG_CONFIG_HOME", (m_Dir / "cfg").c_str(), 1);
    fstest::write_file(m_Dir / "cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    ASSERT_TRUE(platformprocess::GetDocumentsFolder(out));
    EXPECT_EQ(out, "/srv/docs");
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(ProcessStandIns, InstanceLockAndFreeSpace)
{
    ::setenv("GLOAMFALL_LOCK_DIR", m_Dir.Path().c_str(), 1);
    bool handle = false;
    EXPECT_EQ(platformprocess::CreateInstanceLock("Global\\Test", &handle), platformprocess::EInstanceLock::CREATED);
    EXPECT_TRUE(handle);
    EXPECT_TRUE(std::filesystem::exists(m_Dir / "Test.lock"));
    EXPECT_EQ(platformprocess::CreateInstanceLock("Global\\Test", &handle),
              platformprocess::EInstanceLock::ALREADY_EXISTS);
    EXPECT_TRUE(handle);
    EXPECT_EQ(platformprocess::CreateInstanceLock("", &handle), platformprocess::EInstanceLock::FAILED);

    uint64_t bytes = 0;
    EXPECT_TRUE(platformprocess::GetFreeBytes(m_Dir.Path().c_str(), bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(platformprocess::GetFreeBytes((m_Dir / "no/such").c_str(), bytes));
}
