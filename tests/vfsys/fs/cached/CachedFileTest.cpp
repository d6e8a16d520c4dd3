// Cached files: block refills and seeks of the read cache, the sequential
// writer's full-buffer hand-over, the growing writer's seek and close rules,
// and write failures reported at close.
#include "vfsys/fs/CachedFile.h"

#include <gtest/gtest.h>

#include <string>

#include "FsTestEnv.h"
#include "cached/MemHandle.h"

namespace {

using fstest::CMemHandle;
using fstest::SMemStore;

TEST(CachedRdFile, SmallBufferRefillsWithinOneRead)
{
    SMemStore store{"0123456789"};
    fs::cachedrdfile f(4);
    ASSERT_TRUE(f.open_from_handle(new CMemHandle(store)));
    EXPECT_EQ(store.reads, 1); // the first block

    char buf[16] = {};
    EXPECT_EQ(f.read(buf, 10), 10u);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_EQ(store.reads, 3); // refilled twice
    EXPECT_TRUE(f.eof());
    EXPECT_EQ(f.read(buf, 1), 0u);
}

TEST(CachedRdFile, ReadsStopAtTheLength)
{
    SMemStore store{"abcdefghij"};
    fs::cachedrdfile f(4);
    ASSERT_TRUE(f.open_from_handle(new CMemHandle(store)));
    ASSERT_TRUE(f.seek(7, EFSSeek::BEGIN));
    char buf[16] = {};
    EXPECT_EQ(f.read(buf, 16), 3u);
    EXPECT_EQ(std::string(buf, 3), "hij");
    EXPECT_EQ(f.tell(), 10u);
}

TEST(CachedRdFile, SeekCases)
{
    struct Case {
        const char* what;
        int64_t start; // BEGIN seek before the case
        int64_t offset;
        EFSSeek::TYPE origin;
        bool ok;
        uint64_t tell;
        std::string next; // the next two bytes read ("" when none)
    };
    const Case cases[] = {
        {"inside the buffer", 0, 2, EFSSeek::BEGIN, true, 2, "23"},
        {"past the buffer", 0, 6, EFSSeek::BEGIN, true, 6, "67"},
        {"exactly the length", 0, 10, EFSSeek::BEGIN, false, 10, ""},
        {"beyond the length", 0, 12, EFSSeek::BEGIN, false, 12, ""},
        {"before the start", 0, -1, EFSSeek::BEGIN, false, 10, ""},
        {"end, positive", 0, 3, EFSSeek::END, true, 7, "78"},
        {"end, negative", 0, -3, EFSSeek::END, true, 7, "78"},
        {"end, zero", 0, 0, EFSSeek::END, false, 10, ""},
        {"current forward in buffer", 1, 2, EFSSeek::CURRENT, true, 3, "34"},
        {"current back across blocks", 6, -5, EFSSeek::CURRENT, true, 1, "12"},
        {"current before the start", 2, -3, EFSSeek::CURRENT, false, 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SMemStore store{"0123456789"};
        fs::cachedrdfile f(4);
        ASSERT_TRUE(f.open_from_handle(new CMemHandle(store)));
        ASSERT_TRUE(f.seek(c.start, EFSSeek::BEGIN));
        EXPECT_EQ(f.seek(c.offset, c.origin), c.ok);
        EXPECT_EQ(f.tell(), c.tell);
        char buf[2] = {};
        const uint64_t got = f.read(buf, 2);
        EXPECT_EQ(std::string(buf, got == fs::INVALID_SIZE ? 0 : size_t(got)), c.next);
    }
}

TEST(CachedRdFile, SeekInsideTheBufferDoesNotRead)
{
    SMemStore store{"0123456789"};
    fs::cachedrdfile f(8);
    ASSERT_TRUE(f.open_from_handle(new CMemHandle(store)));
    const int before = store.reads;
    EXPECT_TRUE(f.seek(5, EFSSeek::BEGIN));
    EXPECT_TRUE(f.seek(-4, EFSSeek::CURRENT));
    EXPECT_EQ(store.reads, before);
    EXPECT_TRUE(f.seek(9, EFSSeek::BEGIN)); // outside: one refill
    EXPECT_EQ(store.reads, before + 1);
}

TEST(CachedRdFile, FailedHandleReadsEndTheRead)
{
    SMemStore store{"0123456789"};
    store.failReadsAfter = 2; // the first block and one refill
    fs::cachedrdfile f(4);
    ASSERT_TRUE(f.open_from_handle(new CMemHandle(store)));
    char buf[10] = {};
    EXPECT_EQ(f.read(buf, 10), 8u);
    // Nothing could be read at all: a failure, not an empty read.
    EXPECT_EQ(f.read(buf, 2), fs::INVALID_SIZE);
}

TEST(CachedRdFile, RefusesWriteModesAndMissingHandles)
{
    fs::cachedrdfile f;
    EXPECT_FALSE(f.open("x.bin", EFSMode::WRITE, FFSOpenFlags::NONE));
    char buf[4];
    EXPECT_EQ(f.read(buf, 4), 0u); // nothing open
    EXPECT_FALSE(f.seek(0, EFSSeek::BEGIN));
}

TEST(CachedWrNoSeekFile, HandsOverFullBuffersOnly)
{
    SMemStore store;
    {
        fs::cachedwrnoseekfile f(4);
        ASSERT_TRUE(f.open_from_handle(new CMemHandle(store)));
        EXPECT_EQ(f.write("0123456789", 10), 10u);
        EXPECT_EQ(store.data, "01234567");
        EXPECT_EQ(f.tell(), 10u);
        EXPECT_FALSE(f.seek(0, EFSSeek::BEGIN));
        f.close();
        EXPECT_EQ(store.data, "0123456789");
        EXPECT_FALSE(f.stream_error());
    }
    EXPECT_EQ(store.data, "0123456789");
}

TEST(CachedWrNoSeekFile, WriteFailuresShowAtClose)
{
    SMemStore store;
    store.room = 6; // a disk that fills up
    fs::cachedwrnoseekfile f(4);
    fstest::CFsLog log;
    ASSERT_TRUE(f.open_from_handle(new CMemHandle(store)));
    EXPECT_EQ(f.write("0123456789", 10), 10u);
    EXPECT_FALSE(f.stream_error());
    f.close();
    EXPECT_TRUE(f.stream_error());
    EXPECT_TRUE(log.Has("could not be written whole"));
}

TEST(CachedWrNoSeekFile, DataWithoutAFileIsReportedAsDropped)
{
    fstest::CFsLog log;
    fs::cachedwrnoseekfile f(4);
    EXPECT_EQ(f.write("abc", 3), 3u);
    f.close();
    EXPECT_TRUE(f.stream_error());
    EXPECT_TRUE(log.Has("dropped"));
}

TEST(CachedWrFile, EndsAtThePositionOfClose)
{
    struct Case {
        const char* what;
        bool seekBackToEnd;
        std::string expect;
    };
    std::string hundred(100, '\0');
    for (size_t i = 0; i < hundred.size(); ++i)
        hundred[i] = char('a' + i % 26);
    const Case cases[] = {
        {"closed at 4", false, "WXYZ"},
        {"back at 100", true, "WXYZ" + hundred.substr(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SMemStore store;
        fs::cachedwrfile f(16);
        ASSERT_TRUE(f.open_from_handle(new CMemHandle(store)));
        EXPECT_EQ(f.write(hundred.data(), 100), 100u);
        EXPECT_TRUE(f.seek(0, EFSSeek::BEGIN));
        EXPECT_EQ(f.write("WXYZ", 4), 4u);
        EXPECT_TRUE(store.data.empty()); // nothing before close
        if (c.seekBackToEnd) {
            EXPECT_TRUE(f.seek(100, EFSSeek::BEGIN));
        }
        f.close();
        EXPECT_EQ(store.data, c.expect);
    }
}

TEST(CachedWrFile, SeeksGrowInStepsAndNeverGoBeforeTheStart)
{
    SMemStore store;
    fs::cachedwrfile f(16);
    ASSERT_TRUE(f.open_from_handle(new CMemHandle(store)));
    EXPECT_EQ(f.capacity(), 16u);
    EXPECT_EQ(f.write("abc", 3), 3u);

    fstest::CFsLog log;
    EXPECT_FALSE(f.seek(-4, EFSSeek::CURRENT)); // would land before the start
    EXPECT_FALSE(f.seek(-20, EFSSeek::END));
    EXPECT_FALSE(f.seek(-1, EFSSeek::BEGIN));
    EXPECT_EQ(f.tell(), 3u);

    EXPECT_TRUE(f.seek(-2, EFSSeek::END)); // counts from the capacity
    EXPECT_EQ(f.tell(), 14u);
    EXPECT_TRUE(f.seek(20, EFSSeek::CURRENT)); // grows in whole steps
    EXPECT_EQ(f.tell(), 34u);
    EXPECT_EQ(f.capacity(), 48u);
    EXPECT_EQ(f.write("z", 1), 1u);
    f.close();
    // Skipped bytes are zero, never old memory.
    std::string expect = "abc" + std::string(31, '\0') + "z";
    EXPECT_EQ(store.data, expect);
}

TEST(CachedWrFile, ShortWriteAtCloseIsReported)
{
    SMemStore store;
    store.room = 5;
    fstest::CFsLog log;
    fs::cachedwrfile f;
    ASSERT_TRUE(f.open_from_handle(new CMemHandle(store)));
    EXPECT_EQ(f.write("0123456789", 10), 10u);
    f.close();
    EXPECT_TRUE(f.stream_error());
    EXPECT_TRUE(log.Has("could not be written whole"));
}

class CachedFileFs : public fstest::CFsFixture {};

TEST_F(CachedFileFs, OpensThroughTheFileSystem)
{
    fstest::write_file(Root() + "data/blob.bin", std::string(10000, 'q') + "END");
    Start();
    fs::cachedrdfile r(4096);
    ASSERT_TRUE(r.open("data/blob.bin", EFSMode::READ, FFSOpenFlags::NONE));
    EXPECT_EQ(r.length(), 10003u);
    EXPECT_TRUE(r.seek(-3, EFSSeek::END));
    char tail[3];
    EXPECT_EQ(r.read(tail, 3), 3u);
    EXPECT_EQ(std::string(tail, 3), "END");

    {
        fs::cachedwrfile w(256);
        ASSERT_TRUE(w.open("data/new.bin", EFSMode::WRITE, FFSOpenFlags::CREATE));
        EXPECT_EQ(w.write("payload", 7), 7u);
    }
    EXPECT_EQ(fstest::read_file(Root() + "data/new.bin"), "payload");
}

} // namespace
