#include "vfsys/fs/FileNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FileNames, PathNormalize)
{
    struct Case {
        const char* in;
        bool keepCase;
        const char* out;
    };
    const Case cases[] = {
        {"/", false, "/"},
        {"C:\\", false, "c:/"},
        {"C:\\Game\\.\\Data\\Maps\\..\\Town.MSH", false, "c:/game/data/town.msh"},
        {"C:\\Game\\Data", true, "C:/Game/Data"},
        {"../../a/b", false, "../../a/b"},
        {"a/../../b", false, "../b"},
        {"/../a", false, "/a"},
        {"a//b\\\\c", false, "a/b/c"},
        {"maps\\town\\", false, "maps/town/"},
        {"a/b/../", false, "a/"},
        {"a/..", false, ""},
        {"./a/./b/.", false, "a/b"},
        {"\\\\Server\\Share\\Dir\\F.txt", false, "//server/share/dir/f.txt"},
        {"//server/share", false, "//server/share"},
        {"//server//share", false, "/server/share"},
        {"c:foo\\..\\bar", false, "c:bar"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        char out[260];
        fs::path_normalize(out, c.in, c.keepCase);
        EXPECT_STREQ(out, c.out);
        // In place gives the same.
        char inPlace[260];
        std::strcpy(inPlace, c.in);
        fs::path_normalize(inPlace, inPlace, c.keepCase);
        EXPECT_STREQ(inPlace, c.out);
    }
}

TEST(FileNames, PathNormalizeSizedRefusesWhatDoesNotFit)
{
    char out[8];
    EXPECT_TRUE(fs::path_normalize(out, sizeof(out), "A/B/C", false));
    EXPECT_STREQ(out, "a/b/c");
    EXPECT_FALSE(fs::path_normalize(out, sizeof(out), "abcdefgh", false));
    EXPECT_STREQ(out, "");

    // Without a size the output is a 260-byte buffer: a longer result is
    // refused, not written past it; ".." may bring a long input within it.
    struct SGuarded {
        char buf[260];
        char guard[8] = {'G', 'G', 'G', 'G', 'G', 'G', 'G', 'G'};
    } g;
    const std::string longName(300, 'n');
    fs::path_normalize(g.buf, longName.c_str(), false);
    EXPECT_STREQ(g.buf, "");
    EXPECT_EQ(std::string(g.guard, 8), "GGGGGGGG");
    const std::string shrinking = longName + "/../short";
    fs::path_normalize(g.buf, shrinking.c_str(), false);
    EXPECT_STREQ(g.buf, "short");
    std::string inPlace = longName + "/x";
    fs::path_normalize(inPlace.data(), inPlace.c_str(), false); // in place: the input's room
    EXPECT_EQ(std::string(inPlace.c_str()), longName + "/x");
}

TEST(FileNames, IsFullPath)
{
    struct Case {
        const char* text;
        bool full;
    };
    const Case cases[] = {
        {"/usr", true},   {"\\x", true}, {"c:", true},   {"c:/a", true}, {"data:x", true},
        {"a/b:c", false}, {":x", false}, {"rel", false}, {"", false},    {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        EXPECT_EQ(fs::is_full_path(c.text), c.full);
    }
}

TEST(FileNames, Pieces)
{
    struct Case {
        const char* name;
        const char* ext;
        const char* bare;
        const char* path;
        const char* fname;
    };
    const Case cases[] = {
        {"c:/game/tex.dds", ".dds", "tex", "c:/game/", "tex.dds"},
        {"data\\maps\\town", "", "town", "data\\maps\\", "town"},
        {"a.b/c.tar.gz", ".gz", "c.tar", "a.b/", "c.tar.gz"},
        {".hidden", ".hidden", "", "", ".hidden"},
        {"noext", "", "noext", "", "noext"},
        {"dir/", "", "", "dir/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buf[260];
        EXPECT_STREQ(fs::filename_get_ext(buf, c.name), c.ext);
        EXPECT_STREQ(fs::filename_get_name(buf, c.name), c.bare);
        EXPECT_STREQ(fs::filename_get_path(buf, c.name), c.path);
        EXPECT_STREQ(fs::filename_get_fname(buf, c.name), c.fname);
        EXPECT_STREQ(fs::filename_get_ext(c.name).c_str(), c.ext);
        EXPECT_STREQ(fs::filename_get_name(c.name).c_str(), c.bare);
        EXPECT_STREQ(fs::filename_get_path(c.name).c_str(), c.path);
        EXPECT_STREQ(fs::filename_get_fname(c.name).c_str(), c.fname);
    }
}

TEST(FileNames, SlashHelpers)
{
    char a[8] = "abc";
    fs::append_slash(a, 5);
    EXPECT_STREQ(a, "abc/");
    char b[8] = "abc";
    fs::append_slash(b, 4);
    EXPECT_STREQ(b, "abc");
    char c[8] = "";
    fs::append_slash(c, 8);
    EXPECT_STREQ(c, "");

    char d[8] = "a/b/";
    fs::remove_slash(d);
    EXPECT_STREQ(d, "a/b");
    fs::remove_slash(d);
    EXPECT_STREQ(d, "a/b");
    char e[8] = "a\\";
    fs::remove_slash(e);
    EXPECT_STREQ(e, "a\\");
}

TEST(FileNames, BuildPath)
{
    struct Case {
        const char* name;
        const char* folder;
        const char* bare;
        const char* ext;
        const char* out;
    };
    const Case cases[] = {
        {"c:/a/b.txt", nullptr, nullptr, nullptr, "c:/a/b.txt"},
        {"c:/a/b.txt", "x/y", nullptr, nullptr, "x/y/b.txt"}, // folder drops the drive
        {"c:/a/b.txt", nullptr, "z", "dds", "c:/a/z.dds"},    // the dot is supplied
        {"c:/a/b.txt", nullptr, nullptr, ".rpacz", "c:/a/b.rpacz"},
        {"b", "d/", nullptr, "", "d/b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        char buf[260];
        EXPECT_STREQ(fs::filename_build_path(buf, c.name, c.folder, c.bare, c.ext), c.out);
        EXPECT_STREQ(fs::filename_build_path(c.name, c.folder, c.bare, c.ext).c_str(), c.out);
    }
    char name[260] = "maps/town.msh";
    fs::filename_change_extension_inplace(name, ".bin");
    EXPECT_STREQ(name, "maps/town.bin");
    EXPECT_STREQ(fs::filename_change_extension("a/b.c", "d").c_str(), "a/b.d");
    EXPECT_STREQ(fs::filename_change_extension("a/b.c", nullptr).c_str(), "a/b.c");
    EXPECT_STREQ(fs::filename_change_path("c:/a/b.c", "x/").c_str(), "x/b.c");
    EXPECT_STREQ(fs::filename_change_path("c:/a/b.c", nullptr).c_str(), "c:/a/b.c");
}

TEST(FileNames, OverlongResultIsEmptyNotCut)
{
    const std::string longFolder(250, 'f');
    char buf[260];
    EXPECT_STREQ(fs::filename_build_path(buf, "a.txt", longFolder.c_str(), "0123456789", ".ext"), "");
}

TEST(FileNames, BuildPathFromPattern)
{
    struct Case {
        const char* pattern;
        const char* out;
    };
    const Case cases[] = {
        {"%P%N.rpacz", "c:/data/level.rpacz"},
        {"%P%N_debug%E", "c:/data/level_debug.scr"},
        {"%P%N_refs%E", "c:/data/level_refs.scr"},
        {"100%% %N", "100% level"},
        {"%s%d%n", "%s%d%n"}, // never handed to a formatter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        char buf[260];
        EXPECT_STREQ(fs::filename_build_path_v(buf, sizeof(buf), "c:/data/level.scr", c.pattern), c.out);
        EXPECT_STREQ(fs::filename_build_path_v("c:/data/level.scr", c.pattern).c_str(), c.out);
    }
    // A name with percent signs is text, not a format.
    EXPECT_STREQ(fs::filename_build_path_v("%s%n/%x.%d", "%P%N%E").c_str(), "%s%n/%x.%d");
    // The output is never cut.
    char small[8];
    EXPECT_STREQ(fs::filename_build_path_v(small, sizeof(small), "abcdefgh.txt", "%N"), "");
    EXPECT_STREQ(fs::filename_build_path_v(small, sizeof(small), "abcdefg.txt", "%N"), "abcdefg");
}

TEST(FileNames, DecomposePath)
{
    ksl::list<ksl::string_base<char>> parts;
    ksl::string_base<char> last;
    fs::decompose_path("\\a//b\\c/", parts, &last);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_STREQ(parts.front().c_str(), "a");
    EXPECT_STREQ(parts.back().c_str(), "b");
    EXPECT_STREQ(last.c_str(), "c");

    ksl::list<ksl::string_base<char>> none;
    fs::decompose_path("", none, nullptr);
    fs::decompose_path(nullptr, none, nullptr);
    EXPECT_TRUE(none.empty());
}

TEST(FileNames, ExtractPath)
{
    struct Case {
        const char* text;
        size_t size;
        bool slash;
        const char* out;
    };
    const Case cases[] = {
        {"a/b/c.txt", 260, false, "a/b"}, {"a/b/c.txt", 260, true, "a/b/"},
        {"a\\b\\c", 260, true, "a\\b/"},  {"a\\b/c\\d", 260, false, "a\\b"}, // the last "/" wins over a later "\\"
        {"name", 260, true, ""},          {"abc/d", 4, false, "abc"},
        {"abc/d", 4, true, ""}, // "abc/" does not fit 4 bytes
        {"abc/d", 3, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buf[260];
        EXPECT_STREQ(fs::extract_path(buf, c.size, c.text, c.slash), c.out);
    }
}

TEST(FileNames, Mangling)
{
    char buf[260];
    EXPECT_STREQ(fs::mangle_file_name(buf, "c:/tex/tex.dds", 0x12), "c:/tex/tex&0012.dds");
    EXPECT_STREQ(fs::mangle_file_name("a/b", 0x12345).c_str(), "a/b&12345");

    struct Case {
        const char* name;
        bool mangled;
        uint32_t flags;
        const char* unmangled;
    };
    const Case cases[] = {
        {"c:/tex/tex&0012.dds", true, 0x12, "c:/tex/tex.dds"},
        {"a&b/tex&00ff", true, 0xff, "a&b/tex"}, // only the bare name counts
        {"x&1&002a.bin", true, 0x2a, "x&1.bin"}, // the last ampersand
        {"plain.dds", false, 0, "plain.dds"},
        {"odd&zz.dds", true, 0, "odd.dds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t flags = 77;
        char out[260];
        char* r = fs::unmangle_file_name(c.name, out, flags);
        EXPECT_EQ(r != nullptr, c.mangled);
        EXPECT_EQ(flags, c.flags);
        EXPECT_STREQ(out, c.unmangled);
        EXPECT_STREQ(fs::unmangle_file_name_nameonly(c.name).c_str(), c.unmangled);
        EXPECT_EQ(fs::unmangle_file_name_flagsonly(c.name, 0xdead), c.mangled ? c.flags : 0xdeadu);
        ksl::string_base<char> s;
        EXPECT_EQ(fs::unmangle_file_name(c.name, s, flags), c.mangled);
        EXPECT_STREQ(s.c_str(), c.unmangled);
    }
}

TEST(FileNames, ManglingRefusesOverlongPieces)
{
    const std::string longName = std::string(252, 'n') + ".dds";
    char buf[260];
    EXPECT_STREQ(fs::mangle_file_name(buf, longName.c_str(), 1), ""); // bare name would pass 255
}

} // namespace
