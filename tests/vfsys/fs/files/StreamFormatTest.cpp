// The binary stream format of fs::ifile, checked byte for byte on a vector
// file, and its defences against lengths read from damaged files.
#include "vfsys/fs/File.h"
#include "vfsys/fs/VectorFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes_of(const ksl::vector<uint8_t>& v) { return std::vector<uint8_t>(v.begin(), v.end()); }

ksl::vector<uint8_t> make_store(const std::vector<uint8_t>& bytes)
{
    ksl::vector<uint8_t> v;
    for (uint8_t b : bytes)
        v.push_back(b);
    return v;
}

TEST(StreamFormat, TypedWritesGiveExactBytes)
{
    struct Case {
        const char* what;
        void (*write)(fs::ifile&);
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"narrow abc", [](fs::ifile& f) { f << "abc"; }, {0x03, 0x00, 'a', 'b', 'c'}},
        {"null text", [](fs::ifile& f) { f << static_cast<const char*>(nullptr); }, {0x00, 0x00}},
        {"wide two", [](fs::ifile& f) { f << u"\u00e9z"; }, {0x02, 0x00, 0xE9, 0x00, 'z', 0x00}},
        {"ksl string", [](fs::ifile& f) { f << ksl::string_base<char>("hi"); }, {0x02, 0x00, 'h', 'i'}},
        {"empty ksl string", [](fs::ifile& f) { f << ksl::string_base<char>(); }, {0x00, 0x00}},
        {"tstring", [](fs::ifile& f) { f << ksl::tstring_base<char>("q"); }, {0x01, 0x00, 'q'}},
        {"wide ksl string", [](fs::ifile& f) { f << ksl::string_base<char16_t>(u"\u20ac"); }, {0x01, 0x00, 0xAC, 0x20}},
        {"wide tstring",
         [](fs::ifile& f) { f << ksl::tstring_base<char16_t>(u"\u00e9z"); },
         {0x02, 0x00, 0xE9, 0x00, 'z', 0x00}},
        {"empty wide tstring", [](fs::ifile& f) { f << ksl::tstring_base<char16_t>(); }, {0x00, 0x00}},
        {"bools", [](fs::ifile& f) { f << true << false; }, {0x01, 0x00}},
        {"vector a and empty",
         [](fs::ifile& f) {
             ksl::vector<ksl::string_base<char>> v;
             v.push_back("a");
             v.push_back("");
             f << v;
         },
         {0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 'a', 0x00, 0x00}},
        {"int uint float",
         [](fs::ifile& f) {
             f.put_int(-2);
             f.put_uint(0x01020304);
             f.put_float(1.0f);
         },
         {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F}},
        {"printf", [](fs::ifile& f) { EXPECT_EQ(f.printf("%d-%s", 42, "x"), 4u); }, {'4', '2', '-', 'x'}},
        {"printf string is not a format",
         [](fs::ifile& f) { EXPECT_EQ(f.printf(ksl::string_base<char>("%s%n")), 4u); },
         {'%', 's', '%', 'n'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ksl::vector<uint8_t> store;
        fs::vectorfile f;
        ASSERT_TRUE(f.open_from_memory(EFSMode::WRITE, store, false));
        c.write(f);
        EXPECT_FALSE(f.stream_error());
        EXPECT_EQ(bytes_of(store), c.bytes);
    }
}

TEST(StreamFormat, RoundTrip)
{
    ksl::vector<uint8_t> store;
    {
        fs::vectorfile f;
        ASSERT_TRUE(f.open_from_memory(EFSMode::WRITE, store, false));
        ksl::vector<ksl::string_base<char>> v;
        v.push_back("one");
        v.push_back("two");
        f << "narrow" << u"wide" << true << v << ksl::string_base<char16_t>(u"w2") << "buf";
        f.put_float(2.5f);
        f << ksl::tstring_base<char>("ts") << "ptr";
        const ksl::tstring_base<char16_t> wts(u"w\u0142");
        f << wts << ksl::tstring_base<char16_t>();
    }
    fs::vectorfile f;
    ASSERT_TRUE(f.open_from_memory(EFSMode::READ, store, false));
    ksl::string_base<char> narrow;
    char16_t* wide = nullptr;
    bool flag = false;
    ksl::vector<ksl::string_base<char>> v;
    v.push_back("already");
    ksl::string_base<char16_t> w2;
    char buf[4];
    ksl::tstring_base<char> ts;
    const char* ptr = nullptr;
    f >> narrow >> wide >> flag >> v >> w2 >> buf;
    const float fl = f.get_float();
    f >> ts >> ptr;
    ksl::tstring_base<char16_t> wts;
    ksl::tstring_base<char16_t> wempty(u"old");
    f >> wts >> wempty;
    EXPECT_FALSE(f.stream_error());
    EXPECT_STREQ(narrow.c_str(), "narrow");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide), u"wide");
    EXPECT_TRUE(flag);
    ASSERT_EQ(v.size(), 3u); // appended, not replaced
    EXPECT_STREQ(v[0].c_str(), "already");
    EXPECT_STREQ(v[2].c_str(), "two");
    EXPECT_EQ(std::u16string(w2.c_str()), u"w2");
    EXPECT_STREQ(buf, "buf");
    EXPECT_EQ(fl, 2.5f);
    EXPECT_STREQ(ts.c_str(), "ts");
    EXPECT_STREQ(ptr, "ptr");
    EXPECT_EQ(std::u16string(wts.c_str()), u"w\u0142");
    EXPECT_EQ(wempty.get(), nullptr); // an empty stored text frees the old one
    EXPECT_TRUE(f.eof());
    delete[] wide;
    delete[] ptr;
}

TEST(StreamFormat, OverlongStringIsRefusedNotCut)
{
    ksl::vector<uint8_t> store;
    fs::vectorfile f;
    ASSERT_TRUE(f.open_from_memory(EFSMode::WRITE, store, false));
    const std::string big(65536, 'x');
    f << big.c_str();
    EXPECT_TRUE(f.stream_error());
    EXPECT_EQ(store.size(), 0u);

    f.clear_stream_error();
    f << std::string(65535, 'y').c_str(); // the longest that fits
    EXPECT_FALSE(f.stream_error());
    EXPECT_EQ(store.size(), 65537u);

    ksl::vector<ksl::string_base<char>> v;
    v.push_back("ok");
    v.push_back(big.c_str());
    f << v;
    EXPECT_TRUE(f.stream_error());
    EXPECT_EQ(store.size(), 65537u); // nothing of the vector was written
}

TEST(StreamFormat, PrintfLongerThanItsStackBuffer)
{
    ksl::vector<uint8_t> store;
    fs::vectorfile f;
    ASSERT_TRUE(f.open_from_memory(EFSMode::WRITE, store, false));
    const std::string text(300, 'p');
    EXPECT_EQ(f.printf("%s", text.c_str()), 300u);
    EXPECT_EQ(bytes_of(store), std::vector<uint8_t>(text.begin(), text.end()));
}

// Damaged stores: each read must fail with the stream error, never write past
// a buffer or allocate what the file cannot hold.
TEST(StreamFormat, DamagedInputGivesErrors)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        void (*read)(fs::ifile&);
    };
    const Case cases[] = {
        {"length past the end",
         {0xFF, 0xFF, 'a'},
         [](fs::ifile& f) {
             ksl::string_base<char> s("keep");
             f >> s;
             EXPECT_TRUE(s.empty());
         }},
        {"truncated length",
         {0x05},
         [](fs::ifile& f) {
             char* p = nullptr;
             f >> p;
             EXPECT_EQ(p, nullptr);
         }},
        {"text larger than the buffer",
         {0x05, 0x00, 'a', 'b', 'c', 'd', 'e', 0x01},
         [](fs::ifile& f) {
             char buf[4] = {'z', 'z', 'z', 'z'};
             f >> buf;
             EXPECT_EQ(buf[0], '\0');
             // The text was skipped: the stream stays in step.
             EXPECT_TRUE(f.get_bool());
         }},
        {"wide larger than the buffer",
         {0x03, 0x00, 'a', 0, 'b', 0, 'c', 0},
         [](fs::ifile& f) {
             char16_t buf[3];
             f >> buf;
             EXPECT_EQ(buf[0], 0);
         }},
        {"wide length past the end",
         {0x02, 0x00, 'a', 0, 'b'},
         [](fs::ifile& f) {
             char16_t* p = nullptr;
             f >> p;
             EXPECT_EQ(p, nullptr);
         }},
        {"wide tstring cut short",
         {0x03, 0x00, 'a', 0, 'b', 0},
         [](fs::ifile& f) {
             ksl::tstring_base<char16_t> t(u"keep");
             f >> t;
             EXPECT_EQ(t.get(), nullptr);
         }},
        {"huge vector count",
         {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 'a'},
         [](fs::ifile& f) {
             ksl::vector<ksl::string_base<char>> v;
             f >> v;
             EXPECT_EQ(v.size(), 0u);
         }},
        {"vector cut inside a string",
         {0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 'a', 0x09, 0x00, 'b'},
         [](fs::ifile& f) {
             ksl::vector<ksl::string_base<char>> v;
             f >> v;
             ASSERT_EQ(v.size(), 1u);
             EXPECT_STREQ(v[0].c_str(), "a");
         }},
        {"short int", {0x01, 0x02}, [](fs::ifile& f) { EXPECT_EQ(f.get_uint(), 0u); }},
        {"empty bool", {}, [](fs::ifile& f) { EXPECT_FALSE(f.get_bool()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ksl::vector<uint8_t> store = make_store(c.bytes);
        fs::vectorfile f;
        ASSERT_TRUE(f.open_from_memory(EFSMode::READ, store, false));
        c.read(f);
        EXPECT_TRUE(f.stream_error());
    }
}

// Every prefix of a valid record, read back in full: shorter prefixes give
// the stream error, never a crash or a read past the data.
TEST(StreamFormat, EveryTruncationIsAnError)
{
    ksl::vector<uint8_t> full;
    {
        fs::vectorfile f;
        ASSERT_TRUE(f.open_from_memory(EFSMode::WRITE, full, false));
        ksl::vector<ksl::string_base<char>> v;
        v.push_back("first");
        v.push_back("second");
        f << "name" << u"wide" << v << true;
        f.put_uint(7);
    }
    for (uint32_t keep = 0; keep <= full.size(); ++keep) {
        SCOPED_TRACE(keep);
        ksl::vector<uint8_t> store;
        for (uint32_t i = 0; i < keep; ++i)
            store.push_back(full[i]);
        fs::vectorfile f;
        ASSERT_TRUE(f.open_from_memory(EFSMode::READ, store, false));
        char name[8];
        char16_t* wide = nullptr;
        ksl::vector<ksl::string_base<char>> v;
        bool flag = false;
        f >> name >> wide >> v >> flag;
        const uint32_t last = f.get_uint();
        delete[] wide;
        EXPECT_EQ(f.stream_error(), keep < full.size());
        if (keep == full.size()) {
            EXPECT_EQ(last, 7u);
        }
    }
}

} // namespace
