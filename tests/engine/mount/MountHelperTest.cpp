// The mount helper: which sources a request adds, and which languages exist.
#include "enginecore/mount/MountHelper.h"

#include "FsRoot.h"
#include "vfsys/fs/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
class MountHelper : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"Work/Engine/Data", "Work/Game/Data", "Work/Game/DataEn", "Work/Game/SpeechDe"})
            std::filesystem::create_directories(m_Fs.Native(folder));
        fstest::write_file(m_Fs.Native("Work/Game/DataFr.pak"), "");
        ASSERT_TRUE(m_Fs.Start());
        m_Work = m_Fs.Native("Work/");
        m_Helper = Mount::CreateMountHelper(m_Work.c_str(), "Game", nullptr);
    }
    void TearDown() override { Mount::DestroyMountHelper(m_Helper); }

    fstest::CFsRoot m_Fs;
    std::string m_Work;
    Mount::IMountHelper* m_Helper = nullptr;
};
} // namespace

TEST_F(MountHelper, BaseMountsAddTheGameAndEngineFolders)
{
    EXPECT_TRUE(m_Helper->MountContent(15, 1, "", 2, true));
    EXPECT_TRUE(fs::source_exists((m_Work + "Game/").c_str()));
    EXPECT_TRUE(fs::source_exists((m_Work + "Engine/").c_str()));
    EXPECT_TRUE(m_Helper->MountContent(15, 2, "", 2, true));
    EXPECT_TRUE(fs::source_exists((m_Work + "Game/Data").c_str()));
    EXPECT_TRUE(fs::source_exists((m_Work + "Engine/Data").c_str()));
    // No prefix was given: its root has no folder and nothing is mounted.
    EXPECT_FALSE(fs::source_exists((m_Work + "/").c_str()));
    EXPECT_TRUE(m_Helper->Unmount(15, 2, ""));
    EXPECT_FALSE(fs::source_exists((m_Work + "Game/Data").c_str()));
}

TEST_F(MountHelper, LanguagesByPackOrFolder)
{
    EXPECT_TRUE(m_Helper->IsLocaleAvailable("En")); // folder
    EXPECT_TRUE(m_Helper->IsLocaleAvailable("Fr")); // pack
    EXPECT_FALSE(m_Helper->IsLocaleAvailable("De"));
    EXPECT_FALSE(m_Helper->IsLocaleAvailable(""));
    EXPECT_TRUE(m_Helper->IsSpeechAvailable("De"));
    EXPECT_FALSE(m_Helper->IsSpeechAvailable("En"));
}

TEST_F(MountHelper, CloneKeepsTheFolders)
{
    Mount::IMountHelper* clone = m_Helper->Clone();
    EXPECT_STREQ(clone->GetRootFolder().c_str(), m_Work.c_str());
    EXPECT_STREQ(clone->GetGameFolder().c_str(), (m_Work + "Game/").c_str());
    Mount::DestroyMountHelper(clone);
    Mount::DestroyMountHelper(nullptr);
}
