// The zipped data archive: block fill rules, names without regard to case,
// removal closing gaps, unpacking checks; its in-memory source.
#include "vfsys/fs/ZippedDataArchive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "FsTestEnv.h"
#include "vfsys/fs/MemZipDir.h"

namespace {

std::string zlib_pack(const std::string& data)
{
    uLongf n = compressBound(uLong(data.size()));
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()));
    out.resize(n);
    return out;
}

std::string unpacked(fs::ZippedDataArchive& a, const char* name, size_t room)
{
    std::string out(room, '\0');
    uint32_t n = 0;
    if (!a.ReadEntryAsZippedData(name, out.data(), out.size(), &n))
        return "(failed)";
    out.resize(n);
    return out;
}

TEST(ZippedDataArchive, BlockFillRules)
{
    struct Case {
        uint64_t length;
        bool ok;
        uint64_t append;
    };
    std::vector<uint8_t> block(100);
    fs::ZippedDataArchive a;
    EXPECT_FALSE(a.AddEntry("x", "abc", 3, 3)); // not bound
    EXPECT_FALSE(a.BindArchiveToMemory(nullptr, 100));
    ASSERT_TRUE(a.BindArchiveToMemory(block.data(), block.size()));
    EXPECT_FALSE(a.BindArchiveToMemory(block.data(), block.size())); // bound already
    const std::string bytes(100, 'z');
    const Case cases[] = {{60, true, 60}, {39, true, 99}, {1, false, 99}, {0, true, 99}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string name = "e" + std::to_string(i++);
        EXPECT_EQ(a.AddEntry(name.c_str(), bytes.data(), c.length, c.length), c.ok);
        EXPECT_EQ(a.GetAppendPosition(), c.append);
    }
    EXPECT_FALSE(a.AddEntry("E0", "q", 1, 1)); // the same name, other case
}

TEST(ZippedDataArchive, NamesAreCaseInsensitiveAndStoredLower)
{
    std::vector<uint8_t> block(4096);
    fs::ZippedDataArchive a;
    ASSERT_TRUE(a.BindArchiveToMemory(block.data(), block.size()));
    const std::string packed = zlib_pack("profile data");
    ASSERT_TRUE(a.AddEntry("Player/Profile.BIN", packed.data(), packed.size(), 12));
    ASSERT_TRUE(a.AddEntry("other", packed.data(), packed.size(), 12));
    EXPECT_TRUE(a.EntryExists("player/profile.bin"));
    EXPECT_EQ(a.GetEntryUnzippedLength("PLAYER/PROFILE.bin"), 12u);
    EXPECT_EQ(a.GetEntryUnzippedLength("missing"), 0u);
    void* data = nullptr;
    uint64_t length = 0;
    ASSERT_TRUE(a.GetEntry("player/PROFILE.BIN", &data, &length));
    EXPECT_EQ(data, block.data());
    EXPECT_EQ(length, packed.size());
    EXPECT_EQ(unpacked(a, "Player/profile.bin", 12), "profile data");

    ksl::list<ksl::string_base<char>> names;
    names.push_back(ksl::string_base<char>("stale"));
    a.GetAllFilenames(names);
    std::vector<std::string> got;
    for (const auto& n : names)
        got.push_back(n.c_str());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"other", "player/profile.bin"}));
}

TEST(ZippedDataArchive, RemovingClosesTheGap)
{
    std::vector<uint8_t> block(4096);
    fs::ZippedDataArchive a;
    ASSERT_TRUE(a.BindArchiveToMemory(block.data(), block.size()));
    const std::string one = zlib_pack("first entry, the longest of them all");
    const std::string two = zlib_pack("second");
    const std::string three = zlib_pack("third");
    ASSERT_TRUE(a.AddEntry("one", one.data(), one.size(), 36));
    ASSERT_TRUE(a.AddEntry("two", two.data(), two.size(), 6));
    ASSERT_TRUE(a.AddEntry("three", three.data(), three.size(), 5));
    const uint64_t before = a.GetAppendPosition();
    EXPECT_TRUE(a.RemoveEntry("ONE"));
    EXPECT_FALSE(a.RemoveEntry("one"));
    EXPECT_EQ(a.GetAppendPosition(), before - one.size());
    void* data = nullptr;
    uint64_t length = 0;
    ASSERT_TRUE(a.GetEntry("two", &data, &length));
    EXPECT_EQ(data, block.data());
    EXPECT_EQ(unpacked(a, "two", 6), "second");
    EXPECT_EQ(unpacked(a, "three", 5), "third");
    EXPECT_FALSE(a.EntryExists("one"));
}

TEST(ZippedDataArchive, UnpackingChecksTheWholeStream)
{
    std::vector<uint8_t> block(4096);
    fs::ZippedDataArchive a;
    ASSERT_TRUE(a.BindArchiveToMemory(block.data(), block.size()));
    const std::string text = "0123456789abcdefghij";
    const std::string packed = zlib_pack(text);
    const std::string cut = packed.substr(0, packed.size() - 3);
    std::string damaged = packed;
    damaged[2] = char(damaged[2] ^ 0x55);
    ASSERT_TRUE(a.AddEntry("good", packed.data(), packed.size(), text.size()));
    ASSERT_TRUE(a.AddEntry("cut", cut.data(), cut.size(), text.size()));
    ASSERT_TRUE(a.AddEntry("damaged", damaged.data(), damaged.size(), text.size()));
    ASSERT_TRUE(a.AddEntry("raw", text.data(), text.size(), text.size()));
    struct Case {
        const char* name;
        size_t room;
        std::string expect;
    };
    const Case cases[] = {
        {"good", text.size(), text},   {"good", text.size() - 1, "(failed)"}, // one byte short
        {"good", 1000, text},          {"cut", 1000, "(failed)"},
        {"damaged", 1000, "(failed)"}, {"raw", 1000, "(failed)"},
        {"missing", 1000, "(failed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.room));
        EXPECT_EQ(unpacked(a, c.name, c.room), c.expect);
    }
    uint32_t n = 99;
    EXPECT_FALSE(a.ReadEntryAsZippedData("missing", nullptr, 0, &n));
    EXPECT_EQ(n, 0u);
}

TEST(ZippedDataArchive, UnbindForgetsEntriesAndCopiesAreIndependent)
{
    std::vector<uint8_t> block(256);
    fs::ZippedDataArchive a;
    ASSERT_TRUE(a.BindArchiveToMemory(block.data(), block.size()));
    ASSERT_TRUE(a.AddEntry("x", "abc", 3, 3));
    fs::ZippedDataArchive copy(a);
    EXPECT_TRUE(copy.EntryExists("x"));
    ASSERT_TRUE(copy.AddEntry("y", "de", 2, 2));
    EXPECT_FALSE(a.EntryExists("y"));
    EXPECT_TRUE(a.UnbindArchiveFromMemory());
    EXPECT_FALSE(a.UnbindArchiveFromMemory());
    EXPECT_FALSE(a.IsMemoryBound());
    EXPECT_FALSE(a.EntryExists("x"));
    EXPECT_EQ(a.GetAppendPosition(), 3u); // kept, as the space was never reused
    EXPECT_TRUE(copy.EntryExists("x"));
}

TEST(MemZipDir, OpensEntriesAsFilesInMemory)
{
    std::vector<uint8_t> block(4096);
    fs::ZippedDataArchive a;
    ASSERT_TRUE(a.BindArchiveToMemory(block.data(), block.size()));
    const std::string text = "server side settings";
    const std::string packed = zlib_pack(text);
    ASSERT_TRUE(a.AddEntry("settings.ini", packed.data(), packed.size(), text.size()));
    const std::string cut = packed.substr(0, packed.size() / 2);
    ASSERT_TRUE(a.AddEntry("broken.ini", cut.data(), cut.size(), text.size()));
    ASSERT_TRUE(a.AddEntry("liar.ini", packed.data(), packed.size(), text.size() - 4)); // claims too few

    fs::CMemZip_dir source(&a);
    EXPECT_EQ(source.GetType(), EFSSourceType::TYPE_OVQ);
    EXPECT_TRUE(source.Exists(fs::path("any/folder/Settings.ini", true))); // the folder plays no role
    fs::path native;
    source.GetNativePath(native, fs::path("x/settings.ini", true));
    EXPECT_STREQ(native.FileName(), "settings.ini");
    EXPECT_TRUE(native.EmptyPath());
    fs::path stored;
    source.GetStoredPath(stored, fs::path("settings.ini", true));
    EXPECT_TRUE(stored.Empty());

    SFsFile* h = source.OpenRead(fs::path("settings.ini", true), FFSOpenFlags::NONE);
    ASSERT_NE(h, nullptr);
    std::string out(64, '\0');
    out.resize(size_t(h->Read(out.data(), out.size())));
    EXPECT_EQ(out, text);
    EXPECT_EQ(h->m_Source, &source);
    a.RemoveEntry("settings.ini"); // the open file keeps its own copy
    EXPECT_EQ(h->Length(), text.size());
    fs::close(h);

    fstest::CFsLog log;
    EXPECT_EQ(source.OpenRead(fs::path("broken.ini", true), FFSOpenFlags::NONE), nullptr);
    EXPECT_EQ(source.OpenRead(fs::path("liar.ini", true), FFSOpenFlags::NONE), nullptr);
    EXPECT_EQ(source.OpenRead(fs::path("settings.ini", true), FFSOpenFlags::NONE), nullptr);
}

} // namespace
