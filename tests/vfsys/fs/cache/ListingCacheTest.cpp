// The folder listing cache: the key and file name, the file format, damaged
// and discarded files, replaying a listing with the live listing's filters,
// and when the registry reads and writes listing files.
#include "vfsys/fs/ListingCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FsTestEnv.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/Win32Dir.h"

namespace {

namespace stdfs = std::filesystem;
using namespace EFSFileAttributes;
using fstest::names_of;
using fstest::write_file;

fs::path key_of(const std::string& folder)
{
    fs::path key;
    key.Set(folder.c_str(), nullptr, false);
    return key;
}

std::vector<std::string> sorted_names(CWin32_dir& d)
{
    std::vector<std::string> names = names_of(d.Search(nullptr, nullptr, true));
    std::sort(names.begin(), names.end());
    return names;
}

void add(SFsListingRecord& r, const char* name, uint32_t attributes)
{
    SFsListingEntry& e = r.m_Entries.emplace_back();
    e.m_Name = name;
    e.m_Attributes = attributes;
}

std::string bytes_of(const SFsListingRecord& r, const char* path)
{
    ksl::vector<uint8_t> out;
    fs::serialize_listing(r, path, out);
    return std::string(reinterpret_cast<const char*>(out.begin()), out.size());
}

TEST(ListingKeyTest, KeyAndFileName)
{
    EXPECT_EQ(fs::listing_key("ab"), 0x36du);
    EXPECT_EQ(fs::listing_key(""), 0u);
    // Bytes above 127 count as negative.
    EXPECT_EQ(fs::listing_key("\xff"), uint32_t(-1 + -2));
}

TEST(ListingFormatTest, RoundTripAndExactBytes)
{
    SFsListingRecord r;
    add(r, ".", DIRECTORY);
    add(r, "a.txt", NORMAL);
    add(r, "", 0);
    const std::string bytes = bytes_of(r, "/d");
    const std::string expected = std::string("\x02\x00/d\x00\x00\x00\x00", 8) +
                                 std::string("\x10\x00\x00\x00\x01\x00.", 7) +
                                 std::string("\x80\x00\x00\x00\x05\x00"
                                             "a.txt",
                                             11) +
                                 std::string("\x00\x00\x00\x00\x00\x00", 6);
    EXPECT_EQ(bytes, expected);

    SFsListingRecord back;
    ASSERT_TRUE(fs::parse_listing(back, bytes.data(), bytes.size()));
    EXPECT_TRUE(back.m_Replay);
    ASSERT_EQ(back.m_Entries.size(), 3u);
    EXPECT_STREQ(back.m_Entries[1].m_Name.c_str(), "a.txt");
    EXPECT_EQ(back.m_Entries[1].m_Attributes, uint32_t(NORMAL));

    // A file of length 0 replays as an empty folder.
    EXPECT_TRUE(fs::parse_listing(back, nullptr, 0));
    EXPECT_TRUE(back.m_Replay);
    EXPECT_TRUE(back.m_Entries.empty());
}

TEST(ListingFormatTest, DamagedOrDiscardedFilesAreNotReplayed)
{
    fstest::CFsLog log;
    SFsListingRecord r;
    add(r, ".", DIRECTORY);
    add(r, "a.txt", NORMAL);
    add(r, "", 0);
    const std::string good = bytes_of(r, "/data");

    std::string discarded = good;
    discarded[2 + 5] = 1; // discard flag
    std::string slash = good;
    slash.replace(good.find("a.txt"), 5, "a/txt");
    std::string dotdot = good;
    dotdot.replace(good.find("a.txt"), 5, "..\\xt");
    std::string longName = good;
    longName[good.find("a.txt") - 2] = char(0x7F); // name length beyond the data
    std::string longPath = good;
    longPath[0] = char(0xFF);

    struct Case {
        const char* what;
        std::string data;
    } cases[] = {
        {"path length cut", good.substr(0, 1)},
        {"path cut", good.substr(0, 4)},
        {"discard flag cut", good.substr(0, 9)},
        {"entry header cut", good.substr(0, 13)},
        {"entry name cut", good.substr(0, good.size() - 8)},
        {"name length beyond the data", longName},
        {"path length beyond the data", longPath},
        {"separator in a name", slash},
        {"backslash in a name", dotdot},
        {"discard flag set", discarded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SFsListingRecord out;
        add(out, "stale", 0);
        EXPECT_FALSE(fs::parse_listing(out, c.data.data(), c.data.size()));
        EXPECT_FALSE(out.m_Replay);
        EXPECT_TRUE(out.m_Entries.empty());
    }
}

class ReplayTest : public ::testing::Test {
protected:
    std::unique_ptr<CWin32_dir> Mount(SFsListingRecord* record, uint32_t flags = FFSAddSourceFlags::RECURSIVE,
                                      const char* const* keep = nullptr)
    {
        auto d = std::make_unique<CWin32_dir>(EFSSourceType::TYPE_DIR, keep);
        EXPECT_TRUE(d->Mount(key_of(m_Dir / "data/"), flags, record));
        return d;
    }
    fstest::CTempDir m_Dir;
    fstest::CFsLog m_Log;
};

TEST_F(ReplayTest, ReplayGivesTheNamesOfTheLiveListing)
{
    write_file(m_Dir / "data/Readme.TXT", "");
    write_file(m_Dir / "data/maps/Town/house.msh", "");
    write_file(m_Dir / "data/maps/Town/Deep/x.bin", "");
    write_file(m_Dir / "data/maps/tree.msh", "");
    write_file(m_Dir / "data/#skip/no.txt", "");
    write_file(m_Dir / "data/sound/a.ogg", "");
    stdfs::create_directories(m_Dir / "data/empty");

    SFsListingRecord record;
    auto live = Mount(&record);
    ASSERT_FALSE(record.m_Entries.empty());
    const std::string bytes = bytes_of(record, "/data");

    SFsListingRecord replay;
    ASSERT_TRUE(fs::parse_listing(replay, bytes.data(), bytes.size()));
    // The disk changes; the replay must not look at it.
    write_file(m_Dir / "data/later.txt", "");
    auto replayed = Mount(&replay);
    EXPECT_EQ(sorted_names(*replayed), sorted_names(*live));
    EXPECT_EQ(replayed->GetNameCount(), 5u);
    EXPECT_FALSE(replayed->Exists(fs::path("later.txt", true)));
    // The on-disk spelling comes back with the names.
    fs::path native;
    replayed->GetNativePath(native, fs::path("maps/town/house.msh", true));
    EXPECT_EQ(std::string(native.PathName()) + native.FileName(), m_Dir / "data/maps/Town/house.msh");
    EXPECT_EQ(replayed->GetDirTree()->first_child() != nullptr, live->GetDirTree()->first_child() != nullptr);
}

TEST_F(ReplayTest, ReplaySkipsTheRepeatedFirstEntryAndFiltersLikeALiveListing)
{
    stdfs::create_directories(m_Dir / "data");
    // A listing whose search began with a file: the first entry repeats it.
    SFsListingRecord r;
    add(r, "a.txt", NORMAL); // repeated first result
    add(r, "a.txt", NORMAL);
    add(r, "b.txt", NORMAL);
    add(r, "#hidden.txt", NORMAL);
    add(r, "offline.txt", NORMAL | OFFLINE);
    add(r, "check", NORMAL);
    add(r, "sub", DIRECTORY);
    add(r, "", 0);
    add(r, ".", DIRECTORY); // listing of sub/
    add(r, ".", DIRECTORY);
    add(r, "..", DIRECTORY);
    add(r, "c.txt", NORMAL);
    add(r, "", 0);
    const std::string bytes = bytes_of(r, "/data");

    SFsListingRecord replay;
    ASSERT_TRUE(fs::parse_listing(replay, bytes.data(), bytes.size()));
    auto d = Mount(&replay);
    EXPECT_EQ(sorted_names(*d), (std::vector<std::string>{"a.txt", "b.txt", "check", "sub/c.txt"}));

    const char* keep[] = {"check", nullptr};
    ASSERT_TRUE(fs::parse_listing(replay, bytes.data(), bytes.size()));
    auto kept = Mount(&replay, FFSAddSourceFlags::RECURSIVE, keep);
    EXPECT_EQ(sorted_names(*kept), (std::vector<std::string>{"check"}));

    // Without recursion the subfolder's listing is not read.
    ASSERT_TRUE(fs::parse_listing(replay, bytes.data(), bytes.size()));
    auto flat = Mount(&replay, 0);
    EXPECT_EQ(sorted_names(*flat), (std::vector<std::string>{"a.txt", "b.txt", "check"}));
}

TEST_F(ReplayTest, ListingThatStopsAfterAClosingEntryIsComplete)
{
    write_file(m_Dir / "data/on_disk.txt", "");
    SFsListingRecord r;
    add(r, ".", DIRECTORY);
    add(r, "x.txt", NORMAL);
    add(r, "sub", DIRECTORY);
    add(r, "", 0); // sub's listing is missing: complete all the same
    const std::string bytes = bytes_of(r, "/data");
    SFsListingRecord replay;
    ASSERT_TRUE(fs::parse_listing(replay, bytes.data(), bytes.size()));
    auto d = Mount(&replay);
    EXPECT_EQ(sorted_names(*d), (std::vector<std::string>{"x.txt"}));
    EXPECT_TRUE(replay.m_Replay);
}

TEST_F(ReplayTest, ListingCutInsideAFolderFallsBackToTheDisk)
{
    write_file(m_Dir / "data/on_disk.txt", "");
    SFsListingRecord r;
    add(r, ".", DIRECTORY);
    add(r, "x.txt", NORMAL); // no closing entry
    const std::string bytes = bytes_of(r, "/data");
    SFsListingRecord replay;
    ASSERT_TRUE(fs::parse_listing(replay, bytes.data(), bytes.size()));
    auto d = Mount(&replay);
    EXPECT_EQ(sorted_names(*d), (std::vector<std::string>{"on_disk.txt"}));
    // The record now holds a fresh recording for the registry to save.
    EXPECT_FALSE(replay.m_Replay);
    EXPECT_FALSE(replay.m_Entries.empty());
}

class ListingFileTest : public fstest::CFsFixture {
protected:
    std::string ListingFile() const
    {
        const std::string lower = [&] {
            std::string s = m_Dir / "Game";
            for (char& c : s)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            return s;
        }();
        char name[32];
        std::snprintf(name, sizeof(name), "win64_%08x.fsc", fs::listing_key(lower.c_str()));
        return m_Dir / ("Root/out/cache/filesystem/win64/" + std::string(name));
    }
};

TEST_F(ListingFileTest, WrittenOnFirstMountAndReplayedOnTheNext)
{
    stdfs::create_directories(m_Dir / "Root/out/cache/filesystem/win64");
    write_file(m_Dir / "Game/a.txt", "");
    Start();
    const std::string game = m_Dir / "Game";
    EXPECT_EQ(std::string(fs::listing_file_name("x").c_str()), "out/cache/filesystem/win64/Win64_00000168.fsc");

    ASSERT_TRUE(fs::add_source(game.c_str(), FFSAddSourceFlags::RECURSIVE));
    ASSERT_TRUE(stdfs::is_regular_file(ListingFile()));
    EXPECT_TRUE(fs::exists("a.txt"));

    // The next mount replays the file, not the disk.
    ASSERT_TRUE(fs::rem_source(game.c_str()));
    write_file(m_Dir / "Game/b.txt", "");
    ASSERT_TRUE(fs::add_source(game.c_str(), FFSAddSourceFlags::RECURSIVE));
    EXPECT_TRUE(fs::exists("a.txt"));
    EXPECT_FALSE(fs::exists("b.txt"));

    // NO_LISTING_CACHE lists the disk.
    ASSERT_TRUE(fs::rem_source(game.c_str()));
    ASSERT_TRUE(fs::add_source(game.c_str(), FFSAddSourceFlags::RECURSIVE | FFSAddSourceFlags::NO_LISTING_CACHE));
    EXPECT_TRUE(fs::exists("b.txt"));
}

TEST_F(ListingFileTest, DamagedOrDiscardedFileIsRewritten)
{
    stdfs::create_directories(m_Dir / "Root/out/cache/filesystem/win64");
    write_file(m_Dir / "Game/a.txt", "");
    Start();
    const std::string game = m_Dir / "Game";
    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        {"discarded", std::string("\x00\x00\x01\x00\x00\x00", 6)},
        {"cut", std::string("\x05\x00/ga", 5)},
        {"hostile name",
         std::string("\x00\x00\x00\x00\x00\x00", 6) + std::string("\x80\x00\x00\x00\x0C\x00../../secret", 18)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(ListingFile(), c.content);
        fs::refresh(); // the root learns of the file written behind its back
        ASSERT_TRUE(fs::add_source(game.c_str(), FFSAddSourceFlags::RECURSIVE));
        EXPECT_TRUE(fs::exists("a.txt"));
        EXPECT_NE(fstest::read_file(ListingFile()), c.content); // written anew
        ASSERT_TRUE(fs::rem_source(game.c_str()));
    }
}

TEST_F(ListingFileTest, NoCacheFolderNoListingFile)
{
    write_file(m_Dir / "Game/a.txt", "");
    Start();
    ASSERT_TRUE(fs::add_source((m_Dir / "Game").c_str(), FFSAddSourceFlags::RECURSIVE));
    EXPECT_FALSE(stdfs::exists(m_Dir / "Root/out"));
}

} // namespace
