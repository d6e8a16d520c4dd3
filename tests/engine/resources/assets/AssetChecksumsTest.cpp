// File checksums, their persistent cache and the checksum check of an asset.
#include "AssetFixture.h"

#include "TempDir.h"
#include "enginecore/kernel/checksum/Crc.h"

#include <cstring>
#include <filesystem>

namespace {
class AssetChecksums : public AssetFixture {
protected:
    std::string CacheFile() const { return m_Fs.Root() + "out/build_server_checksums.bin"; }
    void WriteCache(const std::string& bytes)
    {
        fstest::write_file(CacheFile(), bytes);
        fs::refresh();
    }
};

uint64_t ContentCrc(const std::string& text) { return checksum::crc64(text.data(), text.size()); }
} // namespace

TEST_F(AssetChecksums, MissingFileIsAllOnesWithoutAnEntry)
{
    uint64_t c = 0;
    EXPECT_TRUE(m_Assets->GetFileChecksum("Data/none.bin", &c, false));
    EXPECT_EQ(c, ~uint64_t(0));
    m_Assets->SaveChecksums(); // nothing cached: nothing written
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
}

TEST_F(AssetChecksums, ContentChecksumIsCachedAndSurvivesARestart)
{
    WriteGameFile("Data/a.bin", "alpha");
    WriteGameFile("Data/A.BIN2", "beta");
    uint64_t c = 0;
    ASSERT_TRUE(m_Assets->GetFileChecksum("Data/a.bin", &c, false));
    EXPECT_EQ(c, ContentCrc("alpha"));
    // A stored value for an unchanged file is answered from the cache.
    ASSERT_TRUE(m_Assets->SetFileChecksum("Data/A.BIN2", 42));
    ASSERT_TRUE(m_Assets->GetFileChecksum("Data/A.BIN2", &c, false));
    EXPECT_EQ(c, 42u);
    m_Assets->SaveChecksums();
    ASSERT_TRUE(std::filesystem::exists(CacheFile()));
    EXPECT_FALSE(std::filesystem::exists(CacheFile() + ".tmp"));

    m_Assets->LoadChecksums();
    ASSERT_TRUE(m_Assets->GetFileChecksum("Data/A.BIN2", &c, false));
    EXPECT_EQ(c, 42u);
    ASSERT_TRUE(m_Assets->GetFileChecksum("Data/A.BIN2", &c, true)); // forced: read again
    EXPECT_EQ(c, ContentCrc("beta"));
}

TEST_F(AssetChecksums, CacheFileLayoutAndCutRecords)
{
    WriteGameFile("Data/a.bin", "alpha");
    ASSERT_TRUE(m_Assets->SetFileChecksum("Data/a.bin", 7));
    m_Assets->SaveChecksums();
    const std::string file = fstest::read_file(CacheFile());
    // Version, then one record: key, length, name, time, checksum.
    ASSERT_EQ(file.size(), 4u + 8 + 2 + 10 + 8 + 8);
    EXPECT_EQ(file.substr(0, 4), std::string("\x04\0\0\0", 4));
    EXPECT_EQ(file.substr(12, 2), std::string("\x0a\0", 2));
    EXPECT_EQ(file.substr(14, 10), "Data/a.bin");

    // Each cut of the record is refused without reading past the end.
    for (size_t cut = 5; cut < file.size(); ++cut) {
        WriteCache(file.substr(0, cut));
        m_Assets->LoadChecksums();
        uint64_t c = 0;
        ASSERT_TRUE(m_Assets->GetFileChecksum("Data/a.bin", &c, false)) << cut;
        EXPECT_EQ(c, ContentCrc("alpha")) << cut;
    }
    // A length field that claims more than the file holds.
    std::string lying = file;
    lying[12] = '\xff';
    lying[13] = '\xff';
    WriteCache(lying);
    m_Assets->LoadChecksums();
    uint64_t c = 0;
    ASSERT_TRUE(m_Assets->GetFileChecksum("Data/a.bin", &c, false));
    EXPECT_EQ(c, ContentCrc("alpha"));
    // Another version: the cache stays empty.
    std::string other = file;
    other[0] = '\x05';
    WriteCache(other);
    m_Assets->LoadChecksums();
    ASSERT_TRUE(m_Assets->GetFileChecksum("Data/a.bin", &c, false));
    EXPECT_EQ(c, ContentCrc("alpha"));
}

TEST_F(AssetChecksums, StampedChecksumsDecideTheCheck)
{
    const char* source = "Data/m.msh";
    WriteGameFile("Data/m.msh", "mesh");
    WriteGameFile("Assets_PC/m.msh_obj", "object");
    AssetManager::AssetInfoWriter* writer = m_Assets->OpenAssetInfoWriter(source);
    writer->AddSource(source);
    writer->Close();
    EXPECT_EQ(m_Assets->CheckAssetChecksums(source), 1); // no checksum metas

    AssetManager::AssetInfoReader* reader = m_Assets->OpenAssetInfoReader(source);
    uint64_t input = 0;
    ASSERT_TRUE(m_Assets->ComputeInputChecksum(reader, &input));
    reader->Release();
    writer = m_Assets->OpenAssetInfoWriter(source);
    writer->AddSource(source);
    writer->SetMeta("input_checksum", (" " + std::to_string(input)).c_str()); // leading blank
    writer->SetMeta("output_checksum", std::to_string(ContentCrc("object")).c_str());
    writer->Close();
    EXPECT_EQ(m_Assets->CheckAssetChecksums(source), 3);

    std::filesystem::remove(GameFile("Assets_PC/m.msh_obj"));
    EXPECT_EQ(m_Assets->CheckAssetChecksums(source), 2); // only the output is gone

    WriteGameFile("Data/m.msh", "changed mesh");
    EXPECT_TRUE(m_Assets->GetFileChecksum("Data/m.msh", &input, true));
    EXPECT_EQ(m_Assets->CheckAssetChecksums(source), 1);
}

TEST_F(AssetChecksums, WriteTimeCacheCountsAndRefreshes)
{
    WriteGameFile("Data/t.bin", "t");
    const int64_t first = m_Assets->GetWriteTime("Data/t.bin", false);
    EXPECT_NE(first, ASSET_TIME_MISSING);
    EXPECT_EQ(m_Assets->GetWriteTime("Data/none", false), ASSET_TIME_MISSING);
    EXPECT_FALSE(m_Assets->EnableWriteTimeCache(true));
    EXPECT_EQ(m_Assets->GetWriteTime("Data/t.bin", false), first);
    std::filesystem::remove(GameFile("Data/t.bin"));
    EXPECT_EQ(m_Assets->GetWriteTime("Data/t.bin", false), first); // cached
    EXPECT_EQ(m_Assets->GetWriteTime("Data/t.bin", true), ASSET_TIME_MISSING);
    EXPECT_TRUE(m_Assets->EnableWriteTimeCache(false));
}

TEST_F(AssetChecksums, StampingWritesBothChecksums)
{
    const char* source = "Data/s.msh";
    WriteGameFile("Data/s.msh", "mesh");
    WriteGameFile("Assets_PC/s.msh_obj", "object");
    EXPECT_FALSE(m_Assets->StampAssetChecksums(source)); // no dependency information yet
    AssetManager::AssetInfoWriter* writer = m_Assets->OpenAssetInfoWriter(source);
    writer->AddSource(source);
    writer->AddUsedFile("Data/s.msh");
    writer->AddResVersion(16, 15, 3);
    writer->AddMeta("tool", "x");
    writer->Close();
    EXPECT_EQ(m_Assets->CheckAssetChecksums(source), 1);
    EXPECT_TRUE(m_Assets->StampAssetChecksums(source));
    EXPECT_EQ(m_Assets->CheckAssetChecksums(source), 3);
    AssetManager::AssetInfoReader* reader = m_Assets->OpenAssetInfoReader(source);
    ASSERT_NE(reader, nullptr);
    const char* value = nullptr;
    EXPECT_TRUE(reader->FindMeta("tool", &value));
    EXPECT_EQ(reader->GetResVersionCount(), 1u);
    EXPECT_EQ(reader->FirstUsedFile(), 0);
    reader->Release();
}

TEST_F(AssetChecksums, MissingCompilerFailsTheBuild)
{
    // The compiler is an outside program that this machine does not have.
    EXPECT_FALSE(m_Assets->RebuildAssets("Data/s.msh", 0, true, "extra words"));
}
