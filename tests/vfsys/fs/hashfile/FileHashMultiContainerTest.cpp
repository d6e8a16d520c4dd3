// The hash-keyed multi-container file: its exact layout, conflicts, removal,
// compaction, fetching plain and compressed entries, Verify's table, and
// damaged or foreign files refused without harm.
#include "vfsys/fs/FileHashMultiContainer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FsTestEnv.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/VectorFile.h"
#include "zip/ZipBuilder.h"

namespace {

using C = CFileHashMultiContainer;
constexpr uint32_t kTag = 0x12345678;

uint32_t le32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) | (uint32_t(uint8_t(s[at + 1])) << 8) | (uint32_t(uint8_t(s[at + 2])) << 16) |
           (uint32_t(uint8_t(s[at + 3])) << 24);
}

std::string fetch(C& c, uint32_t container, uint32_t hash)
{
    void* data = nullptr;
    uint32_t size = 0;
    if (!c.Fetch(container, hash, &data, &size))
        return "(failed)";
    std::string out(static_cast<const char*>(data), size);
    C::Release(data);
    return out;
}

class HashFileTest : public fstest::CFsFixture {
protected:
    void SetUp() override { Start(); }
    std::string File() const { return fstest::read_file(Root() + "store/mat.hmc"); }
    void Write(const std::string& bytes) { fstest::write_file(Root() + "store/mat.hmc", bytes); }

    // One container "tex" with two entries of 3 and 5 bytes, closed.
    void MakeSmall(uint32_t flags = 0)
    {
        C c;
        ASSERT_TRUE(c.Open("store/mat.hmc", flags, kTag));
        const int32_t tex = c.CreateContainer("tex", 4, 1024);
        ASSERT_EQ(tex, 0);
        c.Save(tex, 0x20, "defgh", 5, "second");
        c.Save(tex, 0x10, "abc", 3, "first");
        c.Close();
    }
};

TEST_F(HashFileTest, SmallFileHasTheExactLayout)
{
    MakeSmall();
    const std::string f = File();
    ASSERT_EQ(f.size(), 16u + 768 + 4 + 8 + 16384);
    EXPECT_EQ(le32(f, 0), kTag);
    EXPECT_EQ(le32(f, 4), 1u);
    EXPECT_EQ(le32(f, 8), 16u);
    EXPECT_EQ(le32(f, 12), 0u);
    EXPECT_EQ(f.substr(16, 32), std::string("tex") + std::string(29, '\0'));
    EXPECT_EQ(le32(f, 48), 2u);    // entry count
    EXPECT_EQ(le32(f, 52), 1024u); // capacity
    EXPECT_EQ(le32(f, 56), 796u);  // hash table
    EXPECT_EQ(le32(f, 60), 0u);
    EXPECT_EQ(f.substr(64, 768 - 48), std::string(768 - 48, '\0')); // records beyond the count
    EXPECT_EQ(f.substr(784, 12), std::string("abc\0defgh\0\0\0", 12));
    const uint32_t expect[8] = {0x10, 784, 3, 4, 0x20, 788, 5, 8};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(le32(f, 796 + 4 * i), expect[i]) << i;
    EXPECT_EQ(f.substr(796 + 32), std::string(16384 - 32, '\0'));

    C c;
    ASSERT_TRUE(c.Open("store/mat.hmc", C::READ_ONLY | C::MUST_EXIST, kTag));
    EXPECT_EQ(c.FindContainer("TEX"), 0);
    EXPECT_EQ(c.GetNumberOfContainerEntries(0), 2u);
    EXPECT_EQ(fetch(c, 0, 0x10), std::string("abc\0", 4)); // the whole aligned slot
    EXPECT_EQ(fetch(c, 0, 0x20), std::string("defgh\0\0\0", 8));
    EXPECT_EQ(fetch(c, 0, 0x30), "(failed)");
    EXPECT_EQ(fetch(c, 1, 0x10), "(failed)");
    EXPECT_EQ(c.CalculateContainerDataSize(0), 12u);
}

TEST_F(HashFileTest, SavingAgainAndConflicts)
{
    C c;
    ASSERT_TRUE(c.Open("store/mat.hmc", 0, kTag));
    const int32_t tex = c.CreateContainer("tex", 4, 16);
    c.Save(tex, 7, "same", 4, "brick");
    ASSERT_TRUE(c.Flush());
    const std::string before = File();
    c.Save(tex, 7, "same", 4, "brick again"); // identical: nothing to write
    ASSERT_TRUE(c.Flush());
    EXPECT_EQ(File(), before);

    ksl::string_base<char> errors;
    c.SetErrorsBuffer(&errors);
    c.Save(tex, 7, "diff", 4, "stone");
    EXPECT_STREQ(errors.c_str(), "There's a conflict when saving data:\n -> hash 00000007\n -> container 'tex'\n"
                                 " -> brick 4 bytes, 34C02A38\n -> stone 4 bytes, 8DE09CD7\n");
    const void* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(c.FetchLoaded(tex, 7, &data, &size));
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "same");

    // Without a buffer the conflict still shows, in the log; nothing is stored.
    c.SetErrorsBuffer(nullptr);
    m_Log.Clear();
    c.Save(tex, 7, "longer data", 11, "other");
    EXPECT_TRUE(m_Log.Has("There's a conflict when saving data")) << fstest::CFsLog::Text();
    ASSERT_TRUE(c.FetchLoaded(tex, 7, &data, &size));
    EXPECT_EQ(size, 4u);
}

TEST_F(HashFileTest, GroupedNumbersInTheConflictText)
{
    C c;
    ASSERT_TRUE(c.Open("store/mat.hmc", 0, kTag));
    const int32_t big = c.CreateContainer("big", 16, 16);
    const std::string a(1234567, 'a');
    const std::string b(1234567, 'b');
    c.Save(big, 1, a.data(), uint32_t(a.size()), "");
    ksl::string_base<char> errors;
    c.SetErrorsBuffer(&errors);
    c.Save(big, 1, b.data(), uint32_t(b.size()), "b");
    EXPECT_NE(std::string(errors.c_str()).find(" ->  1,234,567 bytes"), std::string::npos) << errors.c_str();
    EXPECT_NE(std::string(errors.c_str()).find(" -> b 1,234,567 bytes"), std::string::npos);
}

TEST_F(HashFileTest, EmptiedContainersLeaveTheTableAndEmptyFilesGo)
{
    {
        C c;
        ASSERT_TRUE(c.Open("store/mat.hmc", 0, kTag));
        const int32_t a = c.CreateContainer("a", 4, 8);
        const int32_t b = c.CreateContainer("b", 4, 8);
        c.Save(a, 1, "x", 1, "");
        c.Save(b, 2, "y", 1, "");
        ASSERT_TRUE(c.Flush());
        EXPECT_EQ(le32(File(), 4), 2u);
        EXPECT_TRUE(c.Remove(a, 1));
        EXPECT_FALSE(c.Remove(a, 1));
        ASSERT_TRUE(c.Flush());
        EXPECT_EQ(le32(File(), 4), 1u);
        EXPECT_EQ(c.GetContainerCount(), 1u);
        EXPECT_EQ(c.FindContainer("b"), 0); // the last one moved into the gap
    }
    {
        C c;
        ASSERT_TRUE(c.Open("store/mat.hmc", 0, kTag));
        EXPECT_EQ(c.GetContainerCount(), 1u);
        c.RemoveAllContent();
        c.Close();
    }
    EXPECT_FALSE(std::filesystem::exists(Root() + "store/mat.hmc"));
}

TEST_F(HashFileTest, CompactionRemovesHolesAndReadsContainersInOnePiece)
{
    {
        C c;
        ASSERT_TRUE(c.Open("store/mat.hmc", 0, kTag));
        const int32_t a = c.CreateContainer("a", 4, 1024);
        const int32_t b = c.CreateContainer("b", 8, 1024);
        for (uint32_t h = 1; h <= 5; ++h) {
            const std::string data(h * 3, char('a' + h));
            c.Save(a, h, data.data(), uint32_t(data.size()), "");
            c.Save(b, h * 100, data.data(), 2, "");
        }
        ASSERT_TRUE(c.Flush());
        EXPECT_TRUE(c.Remove(a, 3)); // leaves a hole
        ASSERT_TRUE(c.Flush());
        c.CompactInMemory();
        EXPECT_TRUE(c.IsOpened());
        c.Close();
    }
    const std::string f = File();
    // Header, 16 records, the slots of a (4+8+12+16) and b (5 x 8), then the
    // tables of a (4 records) and b (5).
    EXPECT_EQ(f.size(), 16u + 768 + 40 + 40 + 4 * 16 + 5 * 16);
    EXPECT_FALSE(std::filesystem::exists(Root() + "store/mat.hmc.tmp"));

    C c;
    ASSERT_TRUE(c.Open("store/mat.hmc", C::READ_ONLY, kTag));
    const int32_t a = c.FindContainer("a");
    ASSERT_GE(a, 0);
    const uint64_t size = c.CalculateContainerDataSize(uint32_t(a));
    EXPECT_EQ(size, 40u);
    std::string buffer(size, '\0');
    ksl::vector<C::SContainerEntry> entries;
    ASSERT_TRUE(c.LoadContainerData(uint32_t(a), buffer.data(), entries));
    const std::string z(1, '\0');
    EXPECT_EQ(buffer,
              std::string(3, 'b') + z + std::string(6, 'c') + z + z + std::string(12, 'e') + std::string(15, 'f') + z);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].m_Hash, 4u);
    EXPECT_EQ(entries[2].m_Offset, 12u);
    EXPECT_FALSE(c.LoadContainerData(uint32_t(a), nullptr, entries));
}

TEST_F(HashFileTest, CompressedEntriesRoundTripAndDamageIsCaught)
{
    const std::string big = ziptest::sample_data(100000, 3);
    {
        C c;
        ASSERT_TRUE(c.Open("store/mat.hmc", C::COMPRESSED, kTag));
        EXPECT_TRUE(c.IsCompressed());
        const int32_t m = c.CreateContainer("mesh", 4, 64);
        c.Save(m, 1, big.data(), uint32_t(big.size()), "big");
        c.Save(m, 2, "tiny", 4, "tiny");
        c.Save(m, 3, "", 0, "empty");
        // Not flushed yet: served from memory.
        EXPECT_EQ(fetch(c, uint32_t(m), 2), "tiny");
        c.Close();
    }
    {
        C c;
        ASSERT_TRUE(c.Open("store/mat.hmc", C::READ_ONLY | C::MUST_EXIST | C::CLOSE_BETWEEN_USES, kTag));
        EXPECT_TRUE(c.IsCompressed());
        EXPECT_TRUE(fetch(c, 0, 1) == big);
        EXPECT_EQ(fetch(c, 0, 2), "tiny");
        EXPECT_EQ(fetch(c, 0, 3), "");
    }
    const std::string good = File();
    struct Case {
        const char* what;
        size_t at;
        std::string bytes;
    };
    // The first slot (hash 1) starts right after the 16 container records.
    const Case cases[] = {
        {"size word far too large", 784, std::string("\xF0\xFF\xFF\x7F", 4)},
        {"size word too small", 784, std::string("\x10\x00\x00\x00", 4)},
        {"size word too large", 784, std::string("\xA1\x86\x01\x00", 4)}, // 100001
        {"bad zlib header", 788, std::string("\x78\x00", 2)},
        {"garbage in the stream", 784 + 2000, std::string(40, '\xFF')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = good;
        damaged.replace(c.at, c.bytes.size(), c.bytes);
        Write(damaged);
        C h;
        ASSERT_TRUE(h.Open("store/mat.hmc", C::READ_ONLY, kTag));
        EXPECT_EQ(fetch(h, 0, 1), "(failed)");
        EXPECT_EQ(fetch(h, 0, 2), "tiny"); // other entries are unaffected
    }
}

TEST_F(HashFileTest, MissingFilesWithMustExistAreNotCreated)
{
    C c;
    EXPECT_FALSE(c.Open("store/none.hmc", C::READ_ONLY | C::MUST_EXIST, kTag));
    EXPECT_FALSE(c.IsOpened());
    EXPECT_FALSE(std::filesystem::exists(Root() + "store/none.hmc"));
}

TEST_F(HashFileTest, ForeignAndDamagedFilesAreRefused)
{
    MakeSmall();
    const std::string good = File();
    auto patched = [&](size_t at, uint32_t value) {
        std::string s = good;
        for (int i = 0; i < 4; ++i)
            s[at + i] = char(value >> (8 * i));
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool readOnlyOpens; // a read-only open takes it as an empty file
    };
    const Case cases[] = {
        {"another tag", patched(0, 0xCAFEBABE), true},
        {"short header", good.substr(0, 9), true},
        {"container count beyond", patched(4, 100000), false},
        {"table offset beyond", patched(8, 0x7FFFFFF0), false},
        {"table offset in the header", patched(8, 4), false},
        {"entry count beyond", patched(48, 1000000), false},
        {"hash table beyond", patched(56, uint32_t(good.size()) - 8), false},
        {"slot beyond", patched(796 + 4, uint32_t(good.size())), false},
        {"data larger than slot", patched(796 + 8, 5), false},
        {"capacity beyond the file", patched(52, 0x400000), false}, // 64 MiB of table if flushed
        {"capacity below the count", patched(52, 1), false},
        {"unterminated name",
         [&] {
             std::string s = good;
             s.replace(16, 32, std::string(32, 'n'));
             return s;
         }(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.bytes);
        m_Log.Clear();
        {
            C w;
            EXPECT_FALSE(w.Open("store/mat.hmc", 0, kTag));
            EXPECT_TRUE(m_Log.Has("CFileHashMultiContainer::Open")) << fstest::CFsLog::Text();
        }
        EXPECT_EQ(File(), c.bytes); // never emptied or removed
        C r;
        EXPECT_EQ(r.Open("store/mat.hmc", C::READ_ONLY, kTag), c.readOnlyOpens);
        if (c.readOnlyOpens) {
            EXPECT_EQ(r.GetContainerCount(), 0u);
        }
        r.Close();
        EXPECT_EQ(File(), c.bytes);
    }
}

// What a flush writes stays within the tables the directory holds: new
// entries of a reopened file add their slots only, and a growth step larger
// than the file can take gives a table of the entries themselves.
TEST_F(HashFileTest, FlushWritesOnlyWhatTheTablesHold)
{
    MakeSmall();
    const size_t before = File().size();
    {
        C c;
        ASSERT_TRUE(c.Open("store/mat.hmc", 0, kTag));
        c.Save(0, 0x30, "xyz", 3, "third");
        ASSERT_TRUE(c.Flush());
    }
    EXPECT_EQ(File().size(), before + 4); // one slot; the table had room
    C r;
    ASSERT_TRUE(r.Open("store/mat.hmc", C::READ_ONLY, kTag));
    EXPECT_EQ(r.GetNumberOfContainerEntries(0), 3u);
    EXPECT_EQ(fetch(r, 0, 0x30), std::string("xyz\0", 4));
    r.Close();

    C c;
    ASSERT_TRUE(c.Open("store/big.hmc", 0, kTag));
    const int32_t big = c.CreateContainer("big", 4, 0x40000000); // 16 GiB of table
    c.Save(big, 1, "a", 1, "");
    ASSERT_TRUE(c.Flush());
    c.Close();
    const std::string f = fstest::read_file(Root() + "store/big.hmc");
    ASSERT_EQ(f.size(), 16u + 768 + 4 + 16);
    EXPECT_EQ(le32(f, 52), 1u); // capacity
}

// Bytes overwritten anywhere in a compressed file: opening refuses it, or
// fetches and loads stay inside the file and their buffers. (A damaged hash
// record may still name another entry's intact slot; the format has no
// checksum to tell.)
TEST_F(HashFileTest, RandomDamageNeverCrashes)
{
    {
        C c;
        ASSERT_TRUE(c.Open("store/mat.hmc", C::COMPRESSED, kTag));
        const int32_t a = c.CreateContainer("a", 4, 8);
        const int32_t b = c.CreateContainer("b", 16, 4);
        for (uint32_t h = 0; h < 12; ++h) {
            const std::string data = ziptest::sample_data(100 + h * 300, h);
            c.Save(h % 2 ? a : b, h, data.data(), uint32_t(data.size()), "");
        }
    }
    const std::string good = File();
    uint32_t x = 7;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int round = 0; round < 200; ++round) {
        std::string bytes = good;
        for (int k = 0; k < 1 + round % 3; ++k)
            bytes[next() % bytes.size()] = char(next());
        Write(bytes);
        C c;
        if (!c.Open("store/mat.hmc", C::READ_ONLY, kTag))
            continue;
        for (uint32_t i = 0; i < c.GetContainerCount(); ++i) {
            ksl::set<uint32_t> hashes;
            c.EnumContainerHashes(i, hashes);
            for (uint32_t h : hashes) {
                const std::string got = fetch(c, i, h);
                EXPECT_LE(got.size(), 4000u);
            }
            std::string buffer(size_t(c.CalculateContainerDataSize(i)), '\0');
            ksl::vector<C::SContainerEntry> entries;
            c.LoadContainerData(i, buffer.data(), entries);
        }
    }
}

TEST_F(HashFileTest, VerifyCountsDuplicates)
{
    C c;
    ASSERT_TRUE(c.Open("store/mat.hmc", 0, kTag));
    const int32_t m = c.CreateContainer("mats", 4, 16);
    c.Save(m, 1, "ab", 2, "");
    c.Save(m, 2, "ab", 2, "");
    c.Save(m, 3, "cd", 2, "");
    ksl::vector<uint8_t> text;
    fs::vectorfile out;
    ASSERT_TRUE(out.open_from_memory(EFSMode::WRITE, text, false));
    c.Verify(out);
    EXPECT_EQ(std::string(text.begin(), text.end()), "name | dup | total | dup[B] | total[B] | %%\n"
                                                     "---- | --- | ----- | ------ | -------- | --\n"
                                                     "mats |   1 |     3 |      2 |        6 | 33\n");
    c.Verify(); // to the log; must not fail
}

TEST_F(HashFileTest, PreFetchKeepsUnsavedData)
{
    MakeSmall();
    C c;
    ASSERT_TRUE(c.Open("store/mat.hmc", 0, kTag));
    c.Save(0, 0x30, "new!", 4, "unsaved");
    EXPECT_EQ(c.PreFetchData(), 12u);
    const void* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(c.FetchLoaded(0, 0x30, &data, &size));
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "new!");
    ASSERT_TRUE(c.FetchLoaded(0, 0x10, &data, &size));
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), std::string("abc\0", 4));
    ksl::set<uint32_t> hashes;
    c.EnumContainerHashes(0, hashes);
    EXPECT_EQ(hashes.size(), 3u);
    EXPECT_EQ(c.CalculateContainerDataSizeFromEntries(0), 4u + 8 + 4);
    c.Close();
    C r;
    ASSERT_TRUE(r.Open("store/mat.hmc", C::READ_ONLY, kTag));
    EXPECT_EQ(fetch(r, 0, 0x30), "new!");
}

} // namespace
