// Native handles: the open-flag matrix of fs::open_native, gzip files on disk,
// positional reads, fs::bfile_win32 and FileInMemory.
#include "vfsys/fs/AsyncRequest.h"
#include "vfsys/fs/BFileWin32.h"
#include "vfsys/fs/FileInMemory.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Monitor.h"
#include "vfsys/fs/NativeFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

namespace {

using namespace FFSOpenFlags;

struct CRecordingMonitor : fs::IFsMonitor {
    std::vector<std::string> names;
    std::vector<int> modes;
    void TouchFile(const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS) override
    {
        names.push_back(name);
        modes.push_back(mode);
    }
};

TEST(OpenNative, FlagMatrix)
{
    fstest::CTempDir dir;
    enum EExpect {
        OPENS,
        FAILS
    };
    struct Case {
        const char* what;
        bool existing;
        EFSMode::TYPE mode;
        uint32_t flags;
        EExpect expect;
        const char* contentAfter; // file content after writing "new" (null: not checked)
    };
    const Case cases[] = {
        {"read existing", true, EFSMode::READ, NONE, OPENS, nullptr},
        {"read missing", false, EFSMode::READ, NONE, FAILS, nullptr},
        {"write missing without CREATE", false, EFSMode::WRITE, NONE, FAILS, nullptr},
        {"write missing with CREATE", false, EFSMode::WRITE, CREATE, OPENS, "new"},
        {"write existing truncates", true, EFSMode::WRITE, NONE, OPENS, "new"},
        {"write through", true, EFSMode::WRITE, WRITE_THROUGH | CREATE, OPENS, "new"},
        {"append existing", true, EFSMode::APPEND, NONE, OPENS, "old-contentnew"},
        {"append missing", false, EFSMode::APPEND, NONE, FAILS, nullptr},
        {"append with GZIP_BEST", true, EFSMode::APPEND, GZIP_BEST, FAILS, nullptr},
        {"append with GZIP_FAST", true, EFSMode::APPEND, GZIP_FAST, FAILS, nullptr},
        {"read-write existing", true, EFSMode::READ_WRITE, NONE, OPENS, "new-content"},
        {"read-write missing", false, EFSMode::READ_WRITE, NONE, FAILS, nullptr},
        {"read-write CREATE truncates", true, EFSMode::READ_WRITE, CREATE, OPENS, "new"},
        {"read-write CREATE and GZIP", true, EFSMode::READ_WRITE, CREATE | GZIP, FAILS, nullptr},
        {"read-write GZIP_NORMAL", true, EFSMode::READ_WRITE, GZIP_NORMAL, FAILS, nullptr},
        {"unknown mode", true, EFSMode::TYPE(4), NONE, FAILS, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir / "matrix.bin";
        std::filesystem::remove(name);
        if (c.existing)
            fstest::write_file(name, "old-content");
        SFsFile* h = fs::open_native(nullptr, name.c_str(), c.mode, FFSOpenFlags::FLAGS(c.flags));
        EXPECT_EQ(h != nullptr, c.expect == OPENS);
        if (h != nullptr && c.contentAfter != nullptr) {
            EXPECT_EQ(h->Write("new", 3), 3u);
            fs::close(h);
            h = nullptr;
            EXPECT_EQ(fstest::read_file(name), c.contentAfter);
        }
        fs::close(h);
        if (c.expect == FAILS && !c.existing) {
            EXPECT_FALSE(std::filesystem::exists(name));
        }
    }
    EXPECT_EQ(fs::open_native(nullptr, "", EFSMode::READ, NONE), nullptr);
    EXPECT_EQ(fs::open_native(nullptr, nullptr, EFSMode::READ, NONE), nullptr);
    EXPECT_EQ(fs::open_native(nullptr, dir.Path().c_str(), EFSMode::READ, NONE), nullptr); // a folder
}

TEST(OpenNative, GzipWritersAndReader)
{
    fstest::CTempDir dir;
    struct Case {
        const char* what;
        uint32_t flags;
        int extraFlagsByte; // gzip XFL: 4 fastest, 2 best, 0 otherwise
    };
    const Case cases[] = {
        {"fast", GZIP_FAST, 4},     {"fast wins over normal", GZIP_FAST | GZIP_NORMAL, 4},
        {"normal", GZIP_NORMAL, 0}, {"normal wins over best", GZIP_NORMAL | GZIP_BEST, 0},
        {"best", GZIP_BEST, 2},
    };
    const std::string text(10000, 'g');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir / "data.gz";
        SFsFile* w = fs::open_native(nullptr, name.c_str(), EFSMode::WRITE, FFSOpenFlags::FLAGS(c.flags));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Write(text.data(), text.size()), text.size());
        EXPECT_EQ(w->Length(), fs::INVALID_SIZE);
        fs::close(w);
        const std::string raw = fstest::read_file(name);
        ASSERT_GE(raw.size(), 18u);
        EXPECT_EQ(uint8_t(raw[0]), 0x1F);
        EXPECT_EQ(uint8_t(raw[1]), 0x8B);
        EXPECT_EQ(int(uint8_t(raw[8])), c.extraFlagsByte);

        SFsFile* r = fs::open_native(nullptr, name.c_str(), EFSMode::READ, GZIP);
        ASSERT_NE(r, nullptr);
        std::string back(text.size() + 10, '\0');
        EXPECT_EQ(r->Read(back.data(), back.size()), text.size());
        back.resize(text.size());
        EXPECT_EQ(back, text);
        EXPECT_TRUE(r->Seek(5, EFSSeek::BEGIN));
        EXPECT_EQ(r->Tell(), 5u);
        fs::close(r);
    }
}

TEST(OpenNative, CorruptGzipFileReadFails)
{
    fstest::CTempDir dir;
    const std::string name = dir / "bad.gz";
    {
        gzFile gz = gzopen(name.c_str(), "wb9");
        ASSERT_NE(gz, nullptr);
        const std::string text(5000, 'c');
        gzwrite(gz, text.data(), unsigned(text.size()));
        gzclose(gz);
    }
    std::string raw = fstest::read_file(name);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = raw;
    flipped[raw.size() - 6] ^= 0x10; // inside the CRC
    const Case cases[] = {
        {"CRC flipped", flipped},
        {"truncated", raw.substr(0, raw.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fstest::write_file(name, c.bytes);
        SFsFile* r = fs::open_native(nullptr, name.c_str(), EFSMode::READ, GZIP);
        ASSERT_NE(r, nullptr);
        std::string back(6000, '\0');
        EXPECT_EQ(r->Read(back.data(), back.size()), fs::INVALID_SIZE);
        fs::close(r);
    }
}

TEST(NativeHandle, ReadAtCompletesItsRequest)
{
    fstest::CTempDir dir;
    const std::string name = dir / "ten.bin";
    fstest::write_file(name, "0123456789");
    SFsFile* h = fs::open_native(nullptr, name.c_str(), EFSMode::READ, NONE);
    ASSERT_NE(h, nullptr);
    int calls = 0;
    SFsAsyncRequest* req = SFsAsyncRequest::Create(
        [](SFsAsyncRequest*, uint64_t user) { ++*reinterpret_cast<int*>(user); }, reinterpret_cast<uint64_t>(&calls));
    char buf[10];
    EXPECT_FALSE(h->ReadAt(buf, 6, 10, req, 0)); // 4 bytes before the end
    EXPECT_EQ(req->GetState(), EFSAsyncState::DONE);
    EXPECT_EQ(req->GetResult(), EFSAsyncResult::SUCCESS);
    EXPECT_EQ(req->GetBytes(), 4u);
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(h->ReadAt(buf, 0, 3, req, 0));
    EXPECT_EQ(req->GetBytes(), 3u);
    EXPECT_TRUE(req->m_Event.IsSet());
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(h->ReadAt(buf, 2, 2, nullptr, 0));
    EXPECT_EQ(std::string(buf, 2), "23");
    EXPECT_EQ(h->Length(), 10u);
    EXPECT_TRUE(h->Seek(-1, EFSSeek::END));
    EXPECT_EQ(h->Tell(), 9u);
    EXPECT_FALSE(h->Seek(-20, EFSSeek::CURRENT));
    req->Release();
    fs::close(h);
}

TEST(NativeHandle, SetEofAndMonitor)
{
    fstest::CTempDir dir;
    CRecordingMonitor monitor;
    fs::IFsMonitor* old = fs::set_monitor(&monitor);
    const std::string name = dir / "eof.bin";
    fs::file_native f;
    ASSERT_TRUE(f.open(name.c_str(), EFSMode::WRITE, CREATE));
    f.write("abcdef", 6);
    EXPECT_TRUE(f.seek(2, EFSSeek::BEGIN));
    f.set_eof();
    EXPECT_EQ(f.length(), 2u);
    ASSERT_TRUE(f.open(name.c_str(), EFSMode::READ, NONE)); // reopening closes the first handle
    EXPECT_EQ(f.length(), 2u);
    EXPECT_FALSE(f.open((dir / "missing").c_str(), EFSMode::READ, NONE));
    EXPECT_FALSE(f.is_handle_valid());
    EXPECT_EQ(fs::set_monitor(old), &monitor);
    ASSERT_EQ(monitor.names.size(), 2u);
    EXPECT_EQ(monitor.names[0], name);
    EXPECT_EQ(monitor.modes[0], EFSMode::WRITE);
    EXPECT_EQ(monitor.modes[1], EFSMode::READ);
}

// The descriptor that the file system opened for name (the crash handler
// writes to such a descriptor directly), or -1.
int descriptor_of(const std::string& name)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(entry.path(), ec) == name)
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}

TEST(NativeHandle, PositionIsKeptInTheHandle)
{
    fstest::CTempDir dir;
    const std::string name = dir / "pos.bin";
    fs::file_native f;
    ASSERT_TRUE(f.open(name.c_str(), EFSMode::READ_WRITE, CREATE));
    char buf[8] = {};
    EXPECT_EQ(f.write("abcdef", 6), 6u);
    EXPECT_EQ(f.tell(), 6u);
    ASSERT_TRUE(f.seek(2, EFSSeek::BEGIN));
    EXPECT_EQ(f.read(buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "cd");
    EXPECT_EQ(f.write("XY", 2), 2u); // after the read, not where the last write ended
    EXPECT_EQ(f.tell(), 6u);
    EXPECT_TRUE(f.seek(-3, EFSSeek::END));
    EXPECT_FALSE(f.seek(-4, EFSSeek::CURRENT)); // before the start: refused, position kept
    EXPECT_FALSE(f.seek(INT64_MAX, EFSSeek::CURRENT));
    EXPECT_FALSE(f.seek(0, EFSSeek::TYPE(7)));
    EXPECT_EQ(f.tell(), 3u);
    EXPECT_TRUE(f.seek(10, EFSSeek::BEGIN)); // past the end is allowed
    EXPECT_EQ(f.read(buf, 4), 0u);
    EXPECT_EQ(f.tell(), 10u);

    // ReadAt leaves the position after what it read, as a seek and a read would.
    SFsFile* h = f.get_handle();
    EXPECT_TRUE(h->ReadAt(buf, 1, 2, nullptr, 0));
    EXPECT_EQ(std::string(buf, 2), "bc");
    EXPECT_EQ(f.tell(), 3u);
    EXPECT_FALSE(h->ReadAt(buf, 5, 4, nullptr, 0)); // one byte before the end
    EXPECT_EQ(f.tell(), 6u);
    SFsAsyncRequest* req = SFsAsyncRequest::Create();
    EXPECT_FALSE(h->ReadAt(buf, uint64_t(INT64_MAX) + 1, 2, req, 0));
    EXPECT_EQ(req->GetResult(), EFSAsyncResult::FAILED);
    EXPECT_EQ(f.tell(), 6u);
    req->Release();

    EXPECT_TRUE(f.seek(3, EFSSeek::BEGIN));
    EXPECT_EQ(f.write("Q", 1), 1u);
    f.set_eof(); // at 4
    EXPECT_EQ(f.length(), 4u);
    f.close();
    EXPECT_EQ(fstest::read_file(name), "abcQ");
}

TEST(NativeHandle, DescriptorOffsetFollowsTheWrites)
{
    // The crash handler appends its last lines to the log file's descriptor
    // with write(2): they must land after what the handle wrote, whatever
    // the handle read or asked in between.
    fstest::CTempDir dir;
    const std::string name = dir / "crash.log";
    fstest::write_file(name, "old\n");
    struct Case {
        const char* what;
        EFSMode::TYPE mode;
        uint32_t flags;
        const char* expected;
    };
    const Case cases[] = {
        {"log file", EFSMode::WRITE, CREATE, "one\ntwo\nlast\n"},
        {"appended", EFSMode::APPEND, NONE, "old\none\ntwo\nlast\n"},
        {"read and written", EFSMode::READ_WRITE, CREATE, "one\ntwo\nlast\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fstest::write_file(name, "old\n");
        SFsFile* h = fs::open_native(nullptr, name.c_str(), c.mode, FFSOpenFlags::FLAGS(c.flags));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->Write("one\n", 4), 4u);
        const uint64_t end = h->Tell();
        EXPECT_EQ(h->Length(), end);
        if (c.mode == EFSMode::READ_WRITE) {
            char buf[2];
            EXPECT_TRUE(h->Seek(0, EFSSeek::BEGIN));
            EXPECT_EQ(h->Read(buf, 2), 2u);
            EXPECT_TRUE(h->Seek(int64_t(end), EFSSeek::BEGIN));
        }
        EXPECT_EQ(h->Write("two\n", 4), 4u);
        const int fd = descriptor_of(name);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "last\n", 5), 5);
        fs::close(h);
        EXPECT_EQ(fstest::read_file(name), c.expected);
    }
}

TEST(NativeHandle, PipeIsReadAsAStream)
{
    fstest::CTempDir dir;
    const std::string name = dir / "pipe";
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    std::thread writer([&name] {
        const int fd = ::open(name.c_str(), O_WRONLY);
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, "streamed", 8), 8);
            ::close(fd);
        }
    });
    SFsFile* h = fs::open_native(nullptr, name.c_str(), EFSMode::READ, NONE); // waits for the writer
    writer.join();
    ASSERT_NE(h, nullptr);
    char buf[16] = {};
    EXPECT_EQ(h->Read(buf, 5), 5u);
    EXPECT_EQ(h->Read(buf + 5, 10), 3u);
    EXPECT_STREQ(buf, "streamed");
    EXPECT_EQ(h->Tell(), fs::INVALID_SIZE); // a pipe has no position
    EXPECT_FALSE(h->Seek(0, EFSSeek::BEGIN));
    EXPECT_FALSE(h->ReadAt(buf, 0, 1, nullptr, 0));
    fs::close(h);
}

TEST(BFileWin32, ModesAndSeeks)
{
    fstest::CTempDir dir;
    const std::string name = dir / "b.bin";
    fs::bfile_win32 f;
    EXPECT_FALSE(f.open(name.c_str(), EFSMode::READ, NONE));
    ASSERT_TRUE(f.open(name.c_str(), EFSMode::WRITE, NONE));
    EXPECT_STREQ(f.name(), name.c_str());
    EXPECT_EQ(f.write("hello", 5), 5u);
    ASSERT_TRUE(f.open(name.c_str(), EFSMode::APPEND, NONE));
    EXPECT_EQ(f.tell(), 5u);
    EXPECT_EQ(f.write("!", 1), 1u);
    ASSERT_TRUE(f.open(name.c_str(), EFSMode::READ, NONE));
    char buf[8] = {};
    EXPECT_EQ(f.read(buf, 0), 0u);
    EXPECT_TRUE(f.seek(3, EFSSeek::TYPE(5))); // unknown origins seek from the start
    EXPECT_EQ(f.read(buf, 8), 3u);
    EXPECT_STREQ(buf, "lo!");
    EXPECT_TRUE(f.eof());
    EXPECT_FALSE(f.open(name.c_str(), EFSMode::TYPE(9), NONE));
    EXPECT_FALSE(f.is_open());
    EXPECT_FALSE(f.open(std::string(300, 'n').c_str(), EFSMode::WRITE, NONE));

    fs::bfile_win32 g;
    ASSERT_TRUE(g.open(name.c_str(), EFSMode::READ_WRITE, NONE));
    fs::bfile_win32 moved(std::move(g));
    EXPECT_FALSE(g.is_open());
    EXPECT_EQ(moved.length(), 6u);
    EXPECT_EQ(g.read(buf, 1), fs::INVALID_SIZE);
}

TEST(FileInMemory, LoadsANativeFileWhole)
{
    fstest::CTempDir dir;
    const std::string name = dir / "whole.bin";
    fstest::write_file(name, "in memory");
    FileInMemory* h = FileInMemory::LoadNative(name.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->m_Source, nullptr);
    EXPECT_EQ(h->Length(), 9u);
    char buf[16] = {};
    EXPECT_EQ(h->Read(buf, 16), 9u);
    EXPECT_STREQ(buf, "in memory");
    EXPECT_EQ(h->Write("x", 1), fs::INVALID_SIZE);
    EXPECT_TRUE(h->Seek(3, EFSSeek::BEGIN));
    EXPECT_EQ(h->Tell(), 3u);
    fs::close(h);
    EXPECT_EQ(FileInMemory::LoadNative((dir / "none").c_str()), nullptr);

    fstest::write_file(name, "");
    FileInMemory* empty = FileInMemory::LoadNative(name.c_str());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Length(), 0u);
    fs::close(empty);
}

} // namespace
