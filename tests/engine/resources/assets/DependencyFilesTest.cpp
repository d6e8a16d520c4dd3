// Dependency files: the text written, what reads back, and the out-of-date
// check built on them.
#include "AssetFixture.h"

#include "TempDir.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/Search.h"

#include <algorithm>
#include <vector>

#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <utime.h>

namespace {
const char* const SOURCE = "Data/models/crate.msh";

class DependencyFiles : public AssetFixture {
protected:
    std::string DepFile() const { return GameFile("Assets_PC/models/crate.msh_obj_dep"); }
    void WriteDep(const std::string& text) { WriteGameFile("Assets_PC/models/crate.msh_obj_dep", text); }
    /// Moves a native file's time by `seconds`.
    static void Touch(const std::string& path, long seconds)
    {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        utimbuf times{st.st_atime + seconds, st.st_mtime + seconds};
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
    }
};
} // namespace

TEST_F(DependencyFiles, EmptyRecordWritesTheTwoVersionLinesAndAnEmptyLine)
{
    std::filesystem::create_directories(GameFile("Assets_PC/models"));
    AssetManager::AssetInfoWriter* writer = m_Assets->OpenAssetInfoWriter(SOURCE);
    ASSERT_NE(writer, nullptr);
    writer->Close();
    EXPECT_EQ(fstest::read_file(DepFile()), "Version(106)\nResPackVersion(1)\n\n");
}

TEST_F(DependencyFiles, WrittenRecordReadsBack)
{
    WriteGameFile("Data/models/crate.msh", "mesh source");
    std::filesystem::create_directories(GameFile("Assets_PC/models"));
    AssetManager::AssetInfoWriter* writer = m_Assets->OpenAssetInfoWriter(SOURCE);
    writer->AddSource("Data/models/crate.msh");
    writer->AddDependency("Data/missing.tex");
    writer->AddUsedFile("Data/models/crate.msh");
    writer->AddResVersion(16, 15, 1234);
    writer->AddResVersion(0x7777, 1, 2); // not in the type table: dropped on reading
    writer->AddMeta("k", "first");
    writer->AddMeta("k", "second");
    writer->SetMeta("k", "replaced"); // only the first of the two
    writer->SetMeta("new", "v");
    writer->Close();

    const std::string text = fstest::read_file(DepFile());
    EXPECT_NE(text.find("Dependency(\"Data/missing.tex\", \"FFFFFFFFFFFFFFFF\")  // "), std::string::npos) << text;
    EXPECT_NE(text.find("ResVersion(\"_MESH_\", 15, 1234)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Meta(\"k\",\"replaced\")\nMeta(\"k\",\"second\")\nMeta(\"new\",\"v\")\n\n"), std::string::npos)
        << text;

    AssetManager::AssetInfoReader* reader = m_Assets->OpenAssetInfoReader(SOURCE);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetResPackVersion(), 1u);
    ASSERT_EQ(reader->GetResVersionCount(), 1u);
    uint32_t size = 0;
    EXPECT_EQ(reader->FindResVersion(16, &size), 15u);
    EXPECT_EQ(size, 1234u);
    EXPECT_EQ(reader->FindResVersion(32, nullptr), 0xFFFFFFFFu);
    const char* name = nullptr;
    int64_t time = 0;
    ASSERT_EQ(reader->FirstSource(), 0);
    EXPECT_EQ(reader->NextSource(0, &name, &time), 1);
    EXPECT_STREQ(name, "Data/models/crate.msh");
    EXPECT_EQ(time, fs::write_time("Data/models/crate.msh"));
    EXPECT_EQ(reader->NextSource(1, &name, &time), -1);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(reader->NextDependency(reader->FirstDependency(), &name, &time), 1);
    EXPECT_EQ(time, -1);
    const char* value = nullptr;
    ASSERT_TRUE(reader->FindMeta("k", &value));
    EXPECT_STREQ(value, "replaced");
    EXPECT_FALSE(reader->FindMeta("absent", &value));
    reader->Release();
}

TEST_F(DependencyFiles, FormatVersionRules)
{
    const std::string body = "Source(\"Data/a\", \"1F\")  // x, y\nResVersion(\"_mesh_\", 15, 9)\n";
    WriteDep("Version(105)\nResPackVersion(1)\n" + body);
    EXPECT_EQ(m_Assets->OpenAssetInfoReader(SOURCE), nullptr);

    WriteDep(body); // no version line: read as the current version
    AssetManager::AssetInfoReader* reader = m_Assets->OpenAssetInfoReader(SOURCE);
    ASSERT_NE(reader, nullptr);
    uint32_t type = 0;
    reader->GetResVersion(0, &type, nullptr, nullptr);
    EXPECT_EQ(type, 16u); // the type name matched without regard to case
    const char* name = nullptr;
    int64_t time = 0;
    reader->NextSource(0, &name, &time);
    EXPECT_EQ(time, 0x1F);
    reader->Release();

    WriteDep("Version(106)\nSource(\"Data/a\", 17)\n"); // a time that is not text reads as 0
    reader = m_Assets->OpenAssetInfoReader(SOURCE);
    ASSERT_NE(reader, nullptr);
    reader->NextSource(0, &name, &time);
    EXPECT_EQ(time, 0);
    reader->Release();
}

TEST_F(DependencyFiles, CorruptFilesGiveNoReader)
{
    for (const char* text : {"Version(106\n", "Source(\"unterminated\n", "\x01\x02\x03\xff(((", ")))"}) {
        WriteDep(text);
        EXPECT_EQ(m_Assets->OpenAssetInfoReader(SOURCE), nullptr) << text;
        EXPECT_TRUE(m_Assets->IsAssetOutdated(SOURCE, true));
    }
}

TEST_F(DependencyFiles, OutdatedByObjectSourceOrUsedFile)
{
    WriteGameFile("Data/models/crate.msh", "mesh");
    WriteGameFile("Data/used.txt", "used");
    WriteGameFile("Assets_PC/models/crate.msh_obj", "object");
    AssetManager::AssetInfoWriter* writer = m_Assets->OpenAssetInfoWriter(SOURCE);
    writer->AddSource("Data/models/crate.msh");
    writer->AddUsedFile("Data/used.txt");
    writer->AddResVersion(16, 15, 1);
    writer->Close();
    EXPECT_FALSE(m_Assets->IsAssetOutdated(SOURCE, true));

    Touch(GameFile("Data/used.txt"), 60);
    EXPECT_FALSE(m_Assets->IsAssetOutdated(SOURCE, false));
    EXPECT_TRUE(m_Assets->IsAssetOutdated(SOURCE, true));

    Touch(GameFile("Data/models/crate.msh"), 60);
    EXPECT_TRUE(m_Assets->IsAssetOutdated(SOURCE, false));
}

TEST_F(DependencyFiles, MissingObjectOrOldTypeVersion)
{
    WriteGameFile("Data/models/crate.msh", "mesh");
    AssetManager::AssetInfoWriter* writer = m_Assets->OpenAssetInfoWriter(SOURCE);
    writer->AddSource("Data/models/crate.msh");
    writer->AddResVersion(16, 14, 1); // built for an older mesh version
    writer->Close();
    EXPECT_TRUE(m_Assets->IsAssetInfoOutdated(SOURCE, false));

    writer = m_Assets->OpenAssetInfoWriter(SOURCE);
    writer->AddSource("Data/models/crate.msh");
    writer->Close();
    EXPECT_FALSE(m_Assets->IsAssetInfoOutdated(SOURCE, false));
    EXPECT_TRUE(m_Assets->IsAssetOutdated(SOURCE, false)); // the object file is missing
}

TEST_F(DependencyFiles, IteratorAndRemove)
{
    WriteGameFile("Assets_PC/a/one.msh_obj_dep", "Version(106)\n");
    WriteGameFile("Assets_PC/two.tex_obj_dep", "Version(106)\n");
    fs::refresh();
    AssetManager::AssetsIterator* it = m_Assets->CreateAssetsIterator();
    ASSERT_NE(it, nullptr);
    std::vector<std::string> names;
    for (; it->IsValid(); it->Next())
        names.push_back(it->GetName());
    EXPECT_STREQ(it->GetName(), "");
    it->Release();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Data/a/one.msh", "Data/two.tex"}));

    EXPECT_TRUE(m_Assets->RemoveAssetInfo("Data/two.tex"));
    EXPECT_FALSE(std::filesystem::exists(GameFile("Assets_PC/two.tex_obj_dep")));
}
