// Packs and the server archive in the mounted file system, and the zip
// writer whose output the pack source reads back.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "FsTestEnv.h"
#include "vfsys/fs/File.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/MiniZ.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/ZipDir.h"
#include "vfsys/fs/ZippedDataArchive.h"
#include "zip/ZipBuilder.h"

namespace {

std::string read_virtual(const char* name)
{
    fs::file f;
    if (!f.open(name, EFSMode::READ, FFSOpenFlags::NONE))
        return "(missing)";
    std::string out(size_t(f.length()), '\0');
    if (f.read(out.data(), out.size()) != out.size())
        return "(short)";
    return out;
}

class PackFs : public fstest::CFsFixture {
protected:
    void SetUp() override { Start(); }
};

TEST_F(PackFs, WrittenZipMountsAsAPack)
{
    const std::string big = ziptest::sample_data(300000, 11);
    {
        MiniZ::Archive zip("packs/made.pak");
        ASSERT_TRUE(zip.IsOpen());
        EXPECT_TRUE(zip.AddData("scripts/Main.scr", "main", 4));
        EXPECT_TRUE(zip.AddData("data/big.bin", big.data(), uint32_t(big.size())));
        EXPECT_TRUE(zip.AddData("notes.txt", ksl::string_base<char>("a note")));
        // Refused without touching the archive.
        EXPECT_FALSE(zip.AddData("", "x", 1));
        EXPECT_FALSE(zip.AddData(nullptr, "x", 1));
        EXPECT_FALSE(zip.AddData("zero.txt", "x", 0));
        EXPECT_FALSE(zip.AddData("null.txt", nullptr, 3));
        EXPECT_FALSE(zip.AddData("empty.txt", ksl::string_base<char>()));
        EXPECT_TRUE(zip.Close());
        EXPECT_FALSE(zip.AddData("late.txt", "x", 1));
    }
    const std::string pack = Root() + "packs/made.pak";
    ASSERT_TRUE(fs::add_source(pack.c_str(), 0));
    EXPECT_FALSE(fs::add_source(pack.c_str(), 0)); // the same pack twice
    EXPECT_EQ(read_virtual("scripts/main.scr"), "main");
    EXPECT_EQ(read_virtual("SCRIPTS\\MAIN.SCR"), "main");
    EXPECT_TRUE(read_virtual("big.bin") == big);
    EXPECT_EQ(read_virtual("notes.txt"), "a note");
    EXPECT_EQ(read_virtual("zero.txt"), "(missing)");
    EXPECT_TRUE(fs::exists("data/big.bin"));
    EXPECT_EQ(fs::open("notes.txt", EFSMode::WRITE, FFSOpenFlags::NONE), nullptr); // a pack hides it read only

    // A file of the pack stays readable while the pack goes away.
    fs::file open;
    ASSERT_TRUE(open.open("big.bin", EFSMode::READ, FFSOpenFlags::NONE));
    EXPECT_TRUE(fs::rem_source(pack.c_str()));
    EXPECT_FALSE(fs::exists("notes.txt"));
    std::string rest(big.size(), '\0');
    EXPECT_EQ(open.read(rest.data(), rest.size()), rest.size());
    EXPECT_TRUE(rest == big);
}

TEST_F(PackFs, ZipCreateNeedsAWritableName)
{
    EXPECT_EQ(MiniZ::ZipCreate(nullptr), nullptr);
    EXPECT_EQ(MiniZ::ZipCreate(""), nullptr);
    EXPECT_FALSE(MiniZ::ZipAddData(nullptr, "a", "b", 1));
    EXPECT_FALSE(MiniZ::ZipClose(nullptr));
    MiniZ::Archive zip;
    EXPECT_FALSE(zip.AddData("a", "b", 1));
    ASSERT_TRUE(zip.Create("out/one.zip"));
    ASSERT_TRUE(zip.AddData("a.txt", "first", 5));
    ASSERT_TRUE(zip.Create("out/two.zip")); // finishes one.zip
    MiniZ::Archive moved;
    moved = std::move(zip);
    EXPECT_FALSE(zip.IsOpen());
    EXPECT_TRUE(moved.AddData("b.txt", "second", 6));
    EXPECT_TRUE(moved.Close());

    for (const char* name : {"out/one.zip", "out/two.zip"}) {
        SCOPED_TRACE(name);
        CZip_dir source;
        fs::path key;
        key.Set((Root() + "out/").c_str(), name + 4, false);
        ASSERT_TRUE(source.Mount(key, 0, nullptr));
        EXPECT_EQ(source.GetEntryCount(), 1u);
    }
}

TEST_F(PackFs, PacksThatMustNotMount)
{
    const std::string zip = ziptest::build_zip({{"a.txt", "a", true}}).bytes;
    fstest::write_file(Root() + "packs/level.edat.pak", zip);
    fstest::write_file(Root() + "packs/commented.mpak", ziptest::build_zip({{"b.txt", "b", true}}, "hi").bytes);
    fstest::write_file(Root() + "packs/good.MPAK", zip);
    m_Log.Clear();
    EXPECT_FALSE(fs::add_source((Root() + "packs/level.edat.pak").c_str(), 0));
    EXPECT_FALSE(fs::add_source((Root() + "packs/commented.mpak").c_str(), 0));
    EXPECT_FALSE(fs::add_source((Root() + "packs/missing.pak").c_str(), 0));
    EXPECT_TRUE(m_Log.Has("CZip_dir::Mount"));
    EXPECT_FALSE(fs::exists("b.txt"));
    EXPECT_TRUE(fs::add_source((Root() + "packs/good.MPAK").c_str(), 0));
    EXPECT_EQ(read_virtual("a.txt"), "a");
}

TEST_F(PackFs, ServerArchiveEntriesOpenLikeFiles)
{
    std::vector<uint8_t> block(1 << 16);
    fs::ZippedDataArchive* archive = fs::create_server_archive(block.data(), block.size());
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(fs::create_server_archive(nullptr, 0), archive);
    EXPECT_EQ(fs::get_server_archive(), archive);
    EXPECT_TRUE(archive->IsMemoryBound());

    const std::string text = "rewards from the service";
    uLongf n = compressBound(uLong(text.size()));
    std::string packed(n, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &n, reinterpret_cast<const Bytef*>(text.data()),
             uLong(text.size()));
    packed.resize(n);
    ASSERT_TRUE(archive->AddEntry("Rewards.json", packed.data(), packed.size(), text.size()));
    EXPECT_TRUE(fs::exists("online/rewards.json"));
    EXPECT_EQ(read_virtual("rewards.json"), text);
    archive->RemoveEntry("rewards.json");
    EXPECT_FALSE(fs::exists("rewards.json"));

    fs::shutdown();
    EXPECT_EQ(fs::get_server_archive(), nullptr);
}

} // namespace
