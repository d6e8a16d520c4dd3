// The verdicts of the shipped-data check, and the check on a copy of the
// sample game.
#include "enginecore/mount/DataAuthentication.h"
#include "enginecore/mount/MountHelper.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
Mount::SDataCheckEntry Entry(int32_t consequence, bool required, bool found, uint32_t foundCrc, uint32_t expectedCrc,
                             bool readable = true)
{
    Mount::SDataCheckEntry e;
    e.m_Consequence = consequence;
    e.m_Expected = {required, expectedCrc, true, 10};
    e.m_Found = {found, found && readable ? foundCrc : 0, found && readable, found && readable ? 10u : 0u};
    return e;
}
} // namespace

TEST(DataAuthentication, Verdicts)
{
    using namespace Mount::EDataCheckConsequence;
    const struct {
        std::vector<Mount::SDataCheckEntry> m_Entries;
        bool m_Game;
        bool m_Multiplayer;
        uint32_t m_Crc;
    } cases[] = {
        {{Entry(NO_MULTIPLAYER, true, true, 5, 5), Entry(GAME_CANNOT_START, true, true, 7, 7)}, true, true, 0},
        {{Entry(NO_MULTIPLAYER, true, true, 6, 5)}, true, false, 6},
        {{Entry(NO_MULTIPLAYER, true, true, 6, 5), Entry(NO_MULTIPLAYER, true, true, 0xFFFFFFFF, 1)}, true, false, 5},
        {{Entry(NO_MULTIPLAYER, true, false, 0, 5)}, true, false, 0},       // missing: adds nothing
        {{Entry(NO_MULTIPLAYER, false, false, 0, 5)}, true, true, 0},       // missing and optional
        {{Entry(NO_MULTIPLAYER, true, true, 0, 5, false)}, true, false, 0}, // unreadable
        {{Entry(GAME_CANNOT_START, true, true, 8, 7), Entry(NO_MULTIPLAYER, true, true, 9, 5)}, false, false, 8},
        {{Entry(5, true, true, 8, 7)}, true, true, 0}, // another consequence changes nothing
    };
    for (const auto& c : cases) {
        Mount::SDataAuthentication a;
        a.m_Entries = c.m_Entries;
        a.Evaluate();
        EXPECT_EQ(a.m_GameAllowed, c.m_Game);
        EXPECT_EQ(a.m_MultiplayerAllowed, c.m_Multiplayer);
        EXPECT_EQ(a.m_MultiplayerFilesCrc, c.m_Crc);
    }
}

class SampleCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy(std::string(SAMPLE_DATA_DIR) + "/Sample", m_Dir / "Sample",
                              std::filesystem::copy_options::recursive);
        m_Helper = Mount::CreateMountHelper(m_Dir.Path().c_str(), "Sample", nullptr);
    }
    void TearDown() override { Mount::DestroyMountHelper(m_Helper); }
    void ChangeOneByte(const std::string& name)
    {
        std::fstream f(m_Dir / name, std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(0);
        const char c = char(f.get());
        f.seekp(0);
        f.put(char(c ^ 0x55));
    }
    fstest::CTempDir m_Dir;
    Mount::IMountHelper* m_Helper = nullptr;
};

TEST_F(SampleCopy, ShippedFilesMatchAndTheCriticalFileDecides)
{
    Mount::SDataAuthentication a;
    EXPECT_TRUE(m_Helper->AuthenticateData(a));
    EXPECT_TRUE(a.m_Done);
    EXPECT_FALSE(a.m_JapaneseEdition);
    // Base packs, 10 text and 8 speech packs, 6 content packs, the meshes.
    ASSERT_EQ(a.m_Entries.size(), 4u + 10 + 8 + 6 + 1);
    for (const Mount::SDataCheckEntry& e : a.m_Entries) {
        const std::string path = e.m_Path.c_str();
        const bool shipped =
            path.find("Data0.pak") != std::string::npos || path.find("DataEn.pak") != std::string::npos ||
            path.find("SpeechEn.pak") != std::string::npos || path.find("common_meshes_PC.rpack") != std::string::npos;
        if (shipped) {
            EXPECT_TRUE(e.m_Found.m_ChecksumValid) << path;
            EXPECT_EQ(e.m_Found.m_Checksum, e.m_Expected.m_Checksum) << path;
        }
    }
    // The sample ships only English: the other languages' packs are missing,
    // which disables multiplayer without adding to the checksum.
    EXPECT_FALSE(a.m_MultiplayerAllowed);
    EXPECT_EQ(a.m_MultiplayerFilesCrc, 0u);

    ChangeOneByte("Sample/DataEn.pak");
    EXPECT_TRUE(m_Helper->AuthenticateData(a));
    EXPECT_NE(a.m_MultiplayerFilesCrc, 0u);

    ChangeOneByte("Sample/Data/common_meshes_PC.rpack");
    EXPECT_FALSE(m_Helper->AuthenticateData(a));
    EXPECT_FALSE(a.m_GameAllowed);
}

TEST_F(SampleCopy, ContentPackOfAnotherSizeDisablesMultiplayerOnly)
{
    fstest::write_file(m_Dir / "QN_DLC16/DataDLC16_0.pak", "not the shipped pack");
    Mount::SDataAuthentication a;
    EXPECT_TRUE(m_Helper->AuthenticateData(a));
    bool seen = false;
    for (const Mount::SDataCheckEntry& e : a.m_Entries)
        if (std::string(e.m_Path.c_str()).find("DataDLC16_0.pak") != std::string::npos) {
            seen = true;
            EXPECT_TRUE(e.m_Found.m_Exists);
            EXPECT_FALSE(e.m_Expected.m_Exists);
        }
    EXPECT_TRUE(seen);
}

TEST_F(SampleCopy, JapaneseEditionSkipsTheMeshesAndOtherLanguages)
{
    fstest::write_file(m_Dir / "Sample/DataJp.pak", "jp");
    std::filesystem::remove(m_Dir / "Sample/Data/common_meshes_PC.rpack");
    Mount::SDataAuthentication a;
    EXPECT_TRUE(m_Helper->AuthenticateData(a));
    EXPECT_TRUE(a.m_JapaneseEdition);
    // Base packs, En and Jp text, En speech, 6 content packs.
    EXPECT_EQ(a.m_Entries.size(), 4u + 2 + 1 + 6);
}
