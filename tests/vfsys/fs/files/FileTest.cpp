// fs::file over a handle, the bare-handle functions and fs::file_dbgoutput.
#include "vfsys/fs/File.h"
#include "vfsys/fs/FileDbgOutput.h"
#include "vfsys/fs/FsFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vfsys/Log.h"

namespace {

// A handle over a string; counts the live handles so that a test sees every
// delete.
struct CStringHandle : SFsFile {
    static inline int s_Live = 0;
    std::string m_Data;
    uint64_t m_Pos = 0;

    explicit CStringHandle(std::string data) : m_Data(std::move(data)) { ++s_Live; }
    ~CStringHandle() override { --s_Live; }
    uint64_t Read(void* buffer, uint64_t size) override
    {
        const uint64_t n = std::min<uint64_t>(size, m_Data.size() - m_Pos);
        m_Data.copy(static_cast<char*>(buffer), n, m_Pos);
        m_Pos += n;
        return n;
    }
    uint64_t Write(const void* buffer, uint64_t size) override
    {
        m_Data.replace(m_Pos, size, static_cast<const char*>(buffer), size);
        m_Pos += size;
        return size;
    }
    bool Seek(int64_t offset, EFSSeek::TYPE origin) override
    {
        const int64_t base = origin == EFSSeek::BEGIN     ? 0
                             : origin == EFSSeek::CURRENT ? int64_t(m_Pos)
                                                          : int64_t(m_Data.size());
        if (base + offset < 0 || base + offset > int64_t(m_Data.size()))
            return false;
        m_Pos = uint64_t(base + offset);
        return true;
    }
    uint64_t Length() override { return m_Data.size(); }
    uint64_t Tell() override { return m_Pos; }
};

TEST(File, ForwardsToItsHandleAndOwnsIt)
{
    {
        auto* h = new CStringHandle("hello");
        h->m_Name = "greeting.txt";
        fs::file f(h);
        EXPECT_TRUE(f.is_handle_valid());
        EXPECT_STREQ(f.name(), "greeting.txt");
        EXPECT_EQ(f.length(), 5u);
        char buf[8] = {};
        EXPECT_EQ(f.read(buf, 3), 3u);
        EXPECT_STREQ(buf, "hel");
        EXPECT_EQ(f.tell(), 3u);
        EXPECT_FALSE(f.eof());
        EXPECT_TRUE(f.seek(0, EFSSeek::END));
        EXPECT_TRUE(f.eof());
        EXPECT_EQ(CStringHandle::s_Live, 1);

        // Reopening closes the old handle first.
        f.open_from_handle(new CStringHandle("second"));
        EXPECT_EQ(CStringHandle::s_Live, 1);
        EXPECT_STREQ(f.name(), "");

        // Moving transfers ownership: one delete in all.
        fs::file g(std::move(f));
        EXPECT_FALSE(f.is_handle_valid());
        EXPECT_EQ(g.length(), 6u);
    }
    EXPECT_EQ(CStringHandle::s_Live, 0);
}

TEST(File, ClosedFileAnswersNothing)
{
    fs::file f;
    char buf[4];
    EXPECT_EQ(f.length(), fs::INVALID_SIZE);
    EXPECT_EQ(f.tell(), fs::INVALID_SIZE);
    EXPECT_EQ(f.read(buf, 4), fs::INVALID_SIZE);
    EXPECT_EQ(f.write(buf, 4), fs::INVALID_SIZE);
    EXPECT_FALSE(f.seek(0, EFSSeek::BEGIN));
    EXPECT_EQ(f.name(), nullptr);
    EXPECT_TRUE(f.eof()); // both sides all bits set
    f.set_eof();
    f.close();
    // Typed reads on a closed file fail cleanly.
    EXPECT_EQ(f.get_int(), 0);
    EXPECT_TRUE(f.stream_error());

    EXPECT_EQ(fs::read(nullptr, buf, 4), fs::INVALID_SIZE);
    EXPECT_EQ(fs::write(nullptr, buf, 4), fs::INVALID_SIZE);
    EXPECT_EQ(fs::length(nullptr), fs::INVALID_SIZE);
    EXPECT_EQ(fs::tell(nullptr), fs::INVALID_SIZE);
    EXPECT_FALSE(fs::seek(nullptr, 0, EFSSeek::BEGIN));
    EXPECT_FALSE(fs::set_eof(nullptr));
    EXPECT_EQ(fs::file_name(nullptr), nullptr);
    fs::close(nullptr);
}

TEST(File, HandleFunctions)
{
    SFsFile* h = new CStringHandle("abc");
    EXPECT_EQ(fs::length(h), 3u);
    EXPECT_TRUE(fs::seek(h, 1, EFSSeek::BEGIN));
    char c = 0;
    EXPECT_EQ(fs::read(h, &c, 1), 1u);
    EXPECT_EQ(c, 'b');
    EXPECT_EQ(fs::tell(h), 2u);
    EXPECT_FALSE(fs::set_eof(h)); // the base handle has no SetEof
    EXPECT_STREQ(fs::file_name(h), "");
    char out[4];
    uint64_t count = 99;
    EXPECT_EQ(h->ReadOverlapped(out, 4, &count, nullptr), 2);
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(h->CancelAll());
    fs::close(h);
    EXPECT_EQ(CStringHandle::s_Live, 0);
}

struct SCaptured {
    std::vector<std::string> lines;
};
SCaptured g_Captured;

void capture(Log::ELevel::TYPE, const char* category, const char* text)
{
    if (std::string(category) == "DbgTest")
        g_Captured.lines.push_back(text);
}

TEST(FileDbgOutput, LogsWritesWhenTheCategoryAdmitsThem)
{
    LogPrintCallback old = LogSetPrintCallback(&capture);
    Log::Settings::Instance().SetCategoryLevel("DbgTest", Log::ELevel::WARN);
    struct Case {
        Log::ELevel::TYPE level;
        bool logged;
    };
    const Case cases[] = {
        {Log::ELevel::INFO, true},
        {Log::ELevel::WARN, true},
        {Log::ELevel::DEBG, false}, // above the category's level
        {Log::ELevel::VERB, false}, // above DEBG: never
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.level));
        g_Captured.lines.clear();
        fs::file_dbgoutput out(c.level, "DbgTest");
        EXPECT_EQ(out.write("first", 5), 5u);
        EXPECT_EQ(out.printf("second %d", 2), 8u);
        ASSERT_EQ(g_Captured.lines.size(), c.logged ? 2u : 0u);
        if (c.logged) {
            EXPECT_NE(g_Captured.lines[0].find("first"), std::string::npos);
            EXPECT_NE(g_Captured.lines[1].find("second 2"), std::string::npos);
        }
    }
    // A large write is one message too.
    g_Captured.lines.clear();
    fs::file_dbgoutput big("DbgTest");
    big.set_level_category(Log::ELevel::ERRR, "DbgTest");
    const std::string text(5000, 'k');
    EXPECT_EQ(big.write(text.data(), text.size()), text.size());
    EXPECT_EQ(g_Captured.lines.size(), 1u);
    Log::Settings::Instance().SetCategoryLevel("DbgTest", Log::ELevel::NONE);
    LogSetPrintCallback(old);
}

} // namespace
