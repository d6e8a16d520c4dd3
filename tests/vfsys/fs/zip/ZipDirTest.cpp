// The pack source: mounting, lookups by name and folder, reading stored and
// deflated entries in pieces and with seeks, searches, and every kind of
// damaged or unsupported archive failing cleanly.
#include "vfsys/fs/ZipDir.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "FsTestEnv.h"
#include "vfsys/fs/FsFile.h"
#include "zip/ZipBuilder.h"

namespace {

using ziptest::SEntryDesc;

fs::path vpath(const char* name) { return fs::path(name, true); }

// The pack's key as the registry builds it: folder and file, spelling kept.
fs::path pack_key(const std::string& native)
{
    const size_t slash = native.rfind('/');
    fs::path key;
    key.Set(native.substr(0, slash + 1).c_str(), native.substr(slash + 1).c_str(), false);
    return key;
}

std::string read_all(SFsFile* h)
{
    std::string out(size_t(h->Length()), '\0');
    const uint64_t got = h->Read(out.data(), out.size());
    EXPECT_EQ(got, out.size());
    return out;
}

std::string read_in_steps(SFsFile* h, size_t step)
{
    std::string out;
    std::string piece(step, '\0');
    for (;;) {
        const uint64_t got = h->Read(piece.data(), step);
        EXPECT_NE(got, fs::INVALID_SIZE);
        if (got == 0 || got == fs::INVALID_SIZE)
            break;
        out.append(piece.data(), size_t(got));
    }
    return out;
}

class ZipDirTest : public ::testing::Test {
protected:
    // Writes the archive under a mixed-case folder and mounts it.
    bool MountBytes(const std::string& bytes, uint32_t flags = 0, const char* name = "Packs/Data.pak")
    {
        m_Native = m_Dir / name;
        fstest::write_file(m_Native, bytes);
        return m_Source.Mount(pack_key(m_Native), flags, nullptr);
    }
    bool Mount(const std::vector<SEntryDesc>& entries, uint32_t flags = 0)
    {
        return MountBytes(ziptest::build_zip(entries).bytes, flags);
    }

    fstest::CTempDir m_Dir;
    fstest::CFsLog m_Log;
    std::string m_Native;
    CZip_dir m_Source;
};

const std::string kBig = ziptest::sample_data(100000, 7);

std::vector<SEntryDesc> sample_entries()
{
    return {
        {"a/same.txt", "from a", true},        {"b/same.txt", "from b", false},
        {"Readme.TXT", "top level", true},     {"dir/", "", false},
        {"x/#hidden.txt", "hidden", false},    {"Maps/Town/big.bin", kBig, true},
        {"maps/town/stored.bin", kBig, false}, {"empty.txt", "", false},
    };
}

TEST_F(ZipDirTest, MountsAndAnswersAsAReadOnlyPack)
{
    ASSERT_TRUE(Mount(sample_entries()));
    EXPECT_EQ(m_Source.GetEntryCount(), 6u); // no folder entry, no "/#" name
    EXPECT_EQ(m_Source.GetType(), EFSSourceType::TYPE_PACK);
    EXPECT_FALSE(m_Source.IsWritable());
    EXPECT_TRUE(m_Source.IsReadOnly(vpath("a/same.txt")));
    EXPECT_STREQ(m_Source.GetPath().FileName(), "Data.pak");
    fs::path p = vpath("new.txt");
    EXPECT_EQ(m_Source.CreateWrite(p, FFSOpenFlags::CREATE), nullptr);
    EXPECT_EQ(m_Source.OpenWrite(vpath("a/same.txt"), FFSOpenFlags::NONE), nullptr);
    EXPECT_FALSE(m_Source.Exists(vpath("x/#hidden.txt")));
    EXPECT_FALSE(m_Source.Exists(vpath("dir")));

    // Folders of the archive are in its tree.
    fs::idir* tree = m_Source.GetDirTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_NE(fs::dir::find(static_cast<fs::dir*>(tree), "maps/town"), nullptr);
}

TEST_F(ZipDirTest, LookupsByNameAndFolder)
{
    ASSERT_TRUE(Mount(sample_entries()));
    struct Case {
        const char* path;
        const char* data; // null: not found
        const char* native;
    };
    const Case cases[] = {
        {"same.txt", "from a", "a/same.txt"},
        {"a/same.txt", "from a", "a/same.txt"},
        {"b/same.txt", "from b", "b/same.txt"},
        {"c/b/same.txt", "from b", "b/same.txt"},
        {"A/SAME.TXT", "from a", "a/same.txt"},
        {"d/same.txt", nullptr, ""},
        {"readme.txt", "top level", "readme.txt"},
        {"somewhere/readme.txt", nullptr, ""}, // an entry without folder matches no folder
        {"data/maps/town/big.bin", nullptr, "maps/town/big.bin"},
        {"missing.txt", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const fs::path p = vpath(c.path);
        fs::path native;
        m_Source.GetNativePath(native, p);
        std::string full;
        if (!native.Empty())
            full = std::string(native.PathName()) + native.FileName();
        EXPECT_EQ(full, c.native);
        if (c.data == nullptr)
            continue;
        EXPECT_TRUE(m_Source.Exists(p));
        SFsFile* h = m_Source.OpenRead(p, FFSOpenFlags::NONE);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(read_all(h), c.data);
        EXPECT_EQ(std::string(h->m_Name.c_str()), c.native);
        fs::close(h);
    }
}

TEST_F(ZipDirTest, PiecesReadInStepsEqualAWholeRead)
{
    ASSERT_TRUE(Mount(sample_entries()));
    for (const char* name : {"maps/town/big.bin", "maps/town/stored.bin"}) {
        for (size_t step : {size_t(1), size_t(4096), size_t(32768), size_t(40000), size_t(65536)}) {
            SCOPED_TRACE(std::string(name) + " step " + std::to_string(step));
            SFsFile* h = m_Source.OpenRead(vpath(name), FFSOpenFlags::NONE);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->Length(), kBig.size());
            EXPECT_TRUE(read_in_steps(h, step) == kBig);
            char after[10];
            EXPECT_EQ(h->Read(after, 10), 0u); // at the end
            fs::close(h);
        }
    }
}

TEST_F(ZipDirTest, SeeksBackAndForth)
{
    ASSERT_TRUE(Mount(sample_entries()));
    for (const char* name : {"maps/town/big.bin", "maps/town/stored.bin"}) {
        SCOPED_TRACE(name);
        SFsFile* h = m_Source.OpenRead(vpath(name), FFSOpenFlags::NONE);
        ASSERT_NE(h, nullptr);
        struct Step {
            int64_t offset;
            EFSSeek::TYPE origin;
            uint64_t at; // where the next read starts
        };
        std::string buf(40000, '\0');
        ASSERT_EQ(h->Read(buf.data(), 40000), 40000u);
        const Step steps[] = {
            {-100, EFSSeek::CURRENT, 39900},                                 // inside the windows
            {0, EFSSeek::BEGIN, 0},          {99000, EFSSeek::BEGIN, 99000}, // forward skip
            {-500, EFSSeek::END, 99500},     {10, EFSSeek::BEGIN, 10},       // behind both windows: a new pass
            {70000, EFSSeek::BEGIN, 70000},  {-40000, EFSSeek::CURRENT, 30300},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.at);
            ASSERT_TRUE(h->Seek(s.offset, s.origin));
            EXPECT_EQ(h->Tell(), s.at);
            char piece[300];
            const uint64_t got = h->Read(piece, sizeof(piece));
            const uint64_t expect = std::min<uint64_t>(sizeof(piece), kBig.size() - s.at);
            ASSERT_EQ(got, expect);
            EXPECT_EQ(std::string(piece, size_t(got)), kBig.substr(size_t(s.at), size_t(got)));
        }
        EXPECT_FALSE(h->Seek(-1, EFSSeek::BEGIN));
        EXPECT_TRUE(h->Seek(10, EFSSeek::END)); // past the end: reads give nothing
        EXPECT_EQ(h->Read(buf.data(), 10), 0u);
        fs::close(h);
    }
}

// The two windows hold the last two 32 KiB blocks: seeking back into them
// needs no archive reads, so it works even once the pack is gone from disk;
// seeking further back starts over from the archive.
TEST_F(ZipDirTest, WindowsServeShortSeeksBack)
{
    struct Case {
        const char* name;
        uint64_t readFirst;
        uint64_t seekTo;
        bool servedFromWindows;
    };
    const Case cases[] = {
        {"big.bin", 40000, 39900, true},  {"big.bin", 40000, 0, true},      {"stored.bin", 40000, 0, true},
        {"big.bin", 100000, 0, false},    {"stored.bin", 100000, 0, false}, {"big.bin", 100000, 40000, false},
        {"big.bin", 100000, 65536, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.readFirst) + " -> " + std::to_string(c.seekTo));
        ASSERT_TRUE(Mount(sample_entries()));
        SFsFile* h = m_Source.OpenRead(vpath(c.name), FFSOpenFlags::NONE);
        ASSERT_NE(h, nullptr);
        std::string buf(size_t(c.readFirst), '\0');
        ASSERT_EQ(h->Read(buf.data(), buf.size()), buf.size());
        std::filesystem::resize_file(m_Native, 0);
        ASSERT_TRUE(h->Seek(int64_t(c.seekTo), EFSSeek::BEGIN));
        char piece[300];
        const uint64_t got = h->Read(piece, sizeof(piece));
        if (c.servedFromWindows) {
            ASSERT_EQ(got, sizeof(piece));
            EXPECT_EQ(std::string(piece, sizeof(piece)), kBig.substr(size_t(c.seekTo), sizeof(piece)));
        }
        else {
            EXPECT_EQ(got, fs::INVALID_SIZE);
        }
        fs::close(h);
    }
}

TEST_F(ZipDirTest, EmptyEntryAndInMemoryMount)
{
    ASSERT_TRUE(Mount(sample_entries(), FFSAddSourceFlags::IN_MEMORY));
    SFsFile* h = m_Source.OpenRead(vpath("empty.txt"), FFSOpenFlags::NONE);
    ASSERT_NE(h, nullptr);
    char c;
    EXPECT_EQ(h->Length(), 0u);
    EXPECT_EQ(h->Read(&c, 1), 0u);
    fs::close(h);
    h = m_Source.OpenRead(vpath("big.bin"), FFSOpenFlags::NONE);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(read_all(h) == kBig);
    fs::close(h);
}

TEST_F(ZipDirTest, FilesOutliveTheirSource)
{
    CZip_dir* source = new CZip_dir;
    m_Native = m_Dir / "Packs/own.pak";
    fstest::write_file(m_Native, ziptest::build_zip(sample_entries()).bytes);
    ASSERT_TRUE(source->Mount(pack_key(m_Native), 0, nullptr));
    SFsFile* h = source->OpenRead(vpath("big.bin"), FFSOpenFlags::NONE);
    ASSERT_NE(h, nullptr);
    char first[10];
    ASSERT_EQ(h->Read(first, 10), 10u);
    source->Clear();
    EXPECT_FALSE(source->Exists(vpath("big.bin")));
    delete source;
    std::string rest(kBig.size() - 10, '\0');
    EXPECT_EQ(h->Read(rest.data(), rest.size()), rest.size());
    EXPECT_TRUE(std::string(first, 10) + rest == kBig);
    fs::close(h);
}

TEST_F(ZipDirTest, ConcurrentReadersShareTheArchive)
{
    ASSERT_TRUE(Mount(sample_entries()));
    std::vector<std::thread> threads;
    bool ok[4] = {};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t, &ok] {
            SFsFile* h = m_Source.OpenRead(vpath(t % 2 ? "big.bin" : "stored.bin"), FFSOpenFlags::NONE);
            if (h == nullptr)
                return;
            std::string out = read_in_steps(h, 1000 + t * 333);
            ok[t] = out == kBig;
            fs::close(h);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (bool b : ok)
        EXPECT_TRUE(b);
}

TEST_F(ZipDirTest, Searches)
{
    ASSERT_TRUE(Mount(sample_entries()));
    struct Case {
        const char* folder;
        const char* pattern;
        bool subtree;
        std::vector<std::string> expect; // sorted
    };
    const Case cases[] = {
        {nullptr, "*.txt", false, {"a/same.txt", "b/same.txt", "empty.txt", "readme.txt"}},
        {"maps", nullptr, true, {"maps/town/big.bin", "maps/town/stored.bin"}},
        {"maps", nullptr, false, {}},
        {"town", "s?ored.*", false, {"maps/town/stored.bin"}},
        {"Maps/Town/", "*", false, {"maps/town/big.bin", "maps/town/stored.bin"}},
        {"", nullptr, false, {"empty.txt", "readme.txt"}},
        {"ap", nullptr, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder ? c.folder : "(all)") + " " + (c.pattern ? c.pattern : ""));
        std::vector<std::string> got = fstest::names_of(m_Source.Search(c.folder, c.pattern, c.subtree));
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expect);
    }
    std::vector<std::string> got = fstest::names_of(m_Source.SearchSubstring("TOWN"));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"maps/town/big.bin", "maps/town/stored.bin"}));
}

TEST_F(ZipDirTest, RefusesEdatPathsAndComments)
{
    const std::string zip = ziptest::build_zip(sample_entries()).bytes;
    EXPECT_FALSE(MountBytes(zip, 0, "Packs/level.EDAT.pak"));
    EXPECT_TRUE(m_Log.Has(".edat"));
    EXPECT_FALSE(MountBytes(ziptest::build_zip(sample_entries(), "a comment").bytes));
    EXPECT_TRUE(MountBytes(zip)); // the same archive without comment
}

// A damaged or hostile archive never mounts and never crashes.
TEST_F(ZipDirTest, DamagedArchivesDoNotMount)
{
    using ziptest::patch16;
    using ziptest::patch32;
    const ziptest::SBuilt good = ziptest::build_zip(sample_entries());
    const size_t eocd = good.endOffset;
    const size_t c0 = good.centralOffsets[0];
    struct Case {
        const char* what;
        std::string bytes;
    };
    auto patched = [&](auto fn) {
        std::string s = good.bytes;
        fn(s);
        return s;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"not a zip", std::string(200, 'x')},
        {"cut in the data", good.bytes.substr(0, good.directoryOffset / 2)},
        {"cut in the directory", good.bytes.substr(0, c0 + 20) + good.bytes.substr(eocd)},
        {"last byte missing", good.bytes.substr(0, good.bytes.size() - 1)},
        {"directory offset beyond", patched([&](std::string& s) { patch32(s, eocd + 16, 0x7FFFFFF0); })},
        {"directory size beyond", patched([&](std::string& s) { patch32(s, eocd + 12, 0x00FFFFFF); })},
        {"more entries than fit", patched([&](std::string& s) {
             patch16(s, eocd + 8, 5000);
             patch16(s, eocd + 10, 5000);
         })},
        {"disk count mismatch", patched([&](std::string& s) { patch16(s, eocd + 8, 3); })},
        {"zip64 marker", patched([&](std::string& s) { patch32(s, eocd + 16, 0xFFFFFFFF); })},
        {"bad header signature", patched([&](std::string& s) { s[c0] = 'Q'; })},
        {"name length beyond", patched([&](std::string& s) { patch16(s, c0 + 28, 0xFFFF); })},
        {"empty name", patched([&](std::string& s) { patch16(s, c0 + 28, 0); })},
        {"extra field beyond", patched([&](std::string& s) { patch16(s, c0 + 30, 0x4000); })},
        {"local offset beyond", patched([&](std::string& s) { patch32(s, c0 + 42, 0x40000000); })},
        {"compressed size beyond", patched([&](std::string& s) { patch32(s, c0 + 20, 0x40000000); })},
        {"stored sizes differ", patched([&](std::string& s) {
             patch32(s, good.centralOffsets[1] + 24, 7); // "from b" is 6 bytes
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Log.Clear();
        EXPECT_FALSE(MountBytes(c.bytes));
        EXPECT_EQ(m_Source.GetEntryCount(), 0u);
        EXPECT_FALSE(m_Source.Exists(vpath("same.txt")));
        EXPECT_EQ(m_Source.OpenRead(vpath("same.txt"), FFSOpenFlags::NONE), nullptr);
        EXPECT_TRUE(m_Log.Has("CZip_dir::Mount")) << fstest::CFsLog::Text();
    }
}

// Bytes overwritten anywhere: the mount either fails or every entry either
// reads whole or fails; nothing reads outside its buffers.
TEST_F(ZipDirTest, RandomDamageNeverCrashes)
{
    const ziptest::SBuilt good = ziptest::build_zip(sample_entries());
    uint32_t x = 99;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    int mounted = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good.bytes;
        // Half the rounds hit the directory and its end record, where every
        // value is a size, an offset or a count.
        const size_t from = round % 2 ? good.directoryOffset : 0;
        for (int k = 0; k < 1 + round % 4; ++k)
            bytes[from + next() % (bytes.size() - from)] = char(next());
        if (!MountBytes(bytes))
            continue;
        ++mounted;
        for (const char* name : {"same.txt", "b/same.txt", "readme.txt", "big.bin", "stored.bin", "empty.txt"}) {
            SFsFile* h = m_Source.OpenRead(vpath(name), FFSOpenFlags::NONE);
            if (h == nullptr)
                continue;
            std::string out(size_t(h->Length()), '\0');
            const uint64_t got = h->Read(out.data(), out.size());
            EXPECT_TRUE(got == out.size() || got == fs::INVALID_SIZE);
            fs::close(h);
        }
    }
    EXPECT_GT(mounted, 0);
}

TEST_F(ZipDirTest, UnsupportedEntriesAreRefusedAndTheRestMounts)
{
    std::vector<SEntryDesc> entries = {
        {"plain.txt", "plain", true},
        {"secret.txt", "secret", false, 0x0001},
        {"bzip.txt", "bzip", false, 0, 12},
    };
    ASSERT_TRUE(Mount(entries));
    EXPECT_EQ(m_Source.GetEntryCount(), 1u);
    EXPECT_TRUE(m_Log.Has("encrypted"));
    EXPECT_TRUE(m_Log.Has("method 12"));
    EXPECT_FALSE(m_Source.Exists(vpath("secret.txt")));
    EXPECT_TRUE(m_Source.Exists(vpath("plain.txt")));
}

TEST_F(ZipDirTest, DamagedEntriesFailTheirReads)
{
    std::vector<SEntryDesc> entries = {
        {"good.bin", kBig, true},  {"badlocal.bin", "x", false}, {"baddata.bin", kBig, true},
        {"short.bin", kBig, true}, {"mismatch.bin", "y", false},
    };
    ziptest::SBuilt b = ziptest::build_zip(entries);
    std::string& s = b.bytes;
    s[b.localOffsets[1]] = 'Z'; // local signature
    // Garbage in the middle of the deflated data.
    const size_t dataAt = b.localOffsets[2] + 30 + entries[2].name.size();
    for (size_t i = 0; i < 64; ++i)
        s[dataAt + 200 + i] = char(0xFF - i);
    // A compressed size that ends the stream early (central record).
    const size_t c3 = b.centralOffsets[3];
    const uint32_t csize = uint32_t(uint8_t(s[c3 + 20])) | (uint32_t(uint8_t(s[c3 + 21])) << 8) |
                           (uint32_t(uint8_t(s[c3 + 22])) << 16) | (uint32_t(uint8_t(s[c3 + 23])) << 24);
    ziptest::patch32(s, c3 + 20, csize / 2);
    ziptest::patch16(s, b.localOffsets[4] + 8, 8); // local method differs from the directory's
    ASSERT_TRUE(MountBytes(s));

    SFsFile* h = m_Source.OpenRead(vpath("good.bin"), FFSOpenFlags::NONE);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(read_all(h) == kBig);
    fs::close(h);

    EXPECT_EQ(m_Source.OpenRead(vpath("badlocal.bin"), FFSOpenFlags::NONE), nullptr);
    EXPECT_EQ(m_Source.OpenRead(vpath("mismatch.bin"), FFSOpenFlags::NONE), nullptr);

    for (const char* name : {"baddata.bin", "short.bin"}) {
        SCOPED_TRACE(name);
        h = m_Source.OpenRead(vpath(name), FFSOpenFlags::NONE);
        ASSERT_NE(h, nullptr);
        std::string out(kBig.size(), '\0');
        // Never zeros or garbage passed off as the entry's bytes.
        EXPECT_EQ(h->Read(out.data(), out.size()), fs::INVALID_SIZE);
        EXPECT_EQ(h->Read(out.data(), out.size()), fs::INVALID_SIZE); // again from the start
        fs::close(h);
    }
    EXPECT_TRUE(m_Log.Has("SZipFile::Read"));
}

TEST_F(ZipDirTest, ArchiveShrunkAfterMountFailsReads)
{
    ASSERT_TRUE(Mount(sample_entries()));
    SFsFile* h = m_Source.OpenRead(vpath("stored.bin"), FFSOpenFlags::NONE);
    ASSERT_NE(h, nullptr);
    std::filesystem::resize_file(m_Native, 20000); // the pack is cut while mounted
    std::string out(kBig.size(), '\0');
    EXPECT_EQ(h->Read(out.data(), out.size()), fs::INVALID_SIZE);
    fs::close(h);
}

} // namespace
