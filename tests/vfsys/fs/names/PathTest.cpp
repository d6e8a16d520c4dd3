#include "vfsys/fs/Path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ksl/vector.h"

namespace {

TEST(Path, ConstructSplitsAndLowercases)
{
    for (bool lower : {true, false}) {
        SCOPED_TRACE(lower);
        const fs::path p("Maps\\Town\\House.MSH", lower);
        EXPECT_STREQ(p.PathName(), "maps/town/");
        EXPECT_STREQ(p.FileName(), "house.msh");
        EXPECT_EQ(p.GetFlags(), uint32_t(fs::path::INSTALLED | fs::path::LOWERCASED));
    }
    const fs::path flat("Readme.TXT", false);
    EXPECT_TRUE(flat.EmptyPath());
    EXPECT_STREQ(flat.FileName(), "readme.txt");

    const fs::path rooted("/Data/x", true);
    EXPECT_STREQ(rooted.PathName(), "/data/");
    EXPECT_STREQ(rooted.FileName(), "x");
}

TEST(Path, InlineAndHeapThresholds)
{
    struct Case {
        size_t fileLen;
        size_t folderLen;
        uint32_t heapFlags;
    };
    const Case cases[] = {
        {30, 29, 0},
        {31, 29, fs::path::FILE_ON_HEAP},
        {30, 30, fs::path::PATH_ON_HEAP},
        {200, 200, fs::path::FILE_ON_HEAP | fs::path::PATH_ON_HEAP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileLen) + "/" + std::to_string(c.folderLen));
        const std::string file(c.fileLen, 'f');
        const std::string folder(c.folderLen, 'd');
        fs::path p;
        ASSERT_TRUE(p.Set(folder.c_str(), file.c_str(), true));
        EXPECT_EQ(p.GetFlags() & (fs::path::FILE_ON_HEAP | fs::path::PATH_ON_HEAP), c.heapFlags);
        EXPECT_EQ(std::string(p.FileName()), file);
        EXPECT_EQ(std::string(p.PathName()), folder + "/");
        const size_t wasted = ((c.heapFlags & fs::path::FILE_ON_HEAP) ? 24 : 31 - c.fileLen) +
                              ((c.heapFlags & fs::path::PATH_ON_HEAP) ? 24 : 31 - (c.folderLen + 1));
        EXPECT_EQ(p.calc_wasted_space(), wasted);
        const size_t occupied = sizeof(fs::path) + ((c.heapFlags & fs::path::FILE_ON_HEAP) ? c.fileLen + 1 : 0) +
                                ((c.heapFlags & fs::path::PATH_ON_HEAP) ? c.folderLen + 2 : 0);
        EXPECT_EQ(p.calc_occupied_space(), occupied);

        // Copies and moves keep both parts.
        fs::path copy(p);
        EXPECT_TRUE(copy == p);
        fs::path moved(std::move(copy));
        EXPECT_TRUE(moved == p);
        EXPECT_TRUE(copy.Empty());
        fs::path assigned;
        assigned = moved;
        assigned = assigned;
        EXPECT_TRUE(assigned == p);
    }
    EXPECT_EQ(fs::path().calc_wasted_space(), 62u);
    EXPECT_EQ(fs::path().calc_occupied_space(), sizeof(fs::path));
}

TEST(Path, SetKeepsCaseWhenAsked)
{
    fs::path p("x/y", true);
    p.SetInstalled(false);
    EXPECT_FALSE(p.IsInstalled());
    ASSERT_TRUE(p.Set(nullptr, "House.MSH", false));
    EXPECT_STREQ(p.FileName(), "House.MSH");
    EXPECT_TRUE(p.EmptyPath());
    EXPECT_EQ(p.GetFlags(), uint32_t(fs::path::INSTALLED));
    p.Lowercase();
    EXPECT_STREQ(p.FileName(), "house.msh");
    EXPECT_TRUE(p.GetFlags() & fs::path::LOWERCASED);

    // A copy of a path that keeps its spelling keeps it too.
    fs::path native;
    native.Set("/Home/User/", "Game.CFG", false);
    const fs::path copy(native);
    EXPECT_STREQ(copy.PathName(), "/Home/User/");
    EXPECT_STREQ(copy.FileName(), "Game.CFG");
}

TEST(Path, FullNameBounds)
{
    fs::path p;
    p.Set("ab", "cdefgh", true);
    char buf[10];
    EXPECT_STREQ(p.FullName(buf, sizeof(buf)), "ab/cdefgh");
    p.Set("ab", "cdefghi", true);
    std::memset(buf, 'z', sizeof(buf));
    EXPECT_EQ(p.FullName(buf, sizeof(buf)), nullptr);
    EXPECT_EQ(buf[0], 'z');

    ksl::string_base<char> s;
    p.FullName(s);
    EXPECT_STREQ(s.c_str(), "ab/cdefghi");
    fs::path big;
    big.Set(std::string(200, 'd').c_str(), std::string(60, 'f').c_str(), true);
    big.FullName(s);
    EXPECT_TRUE(s.empty());
}

TEST(Path, ExtensionsAndEquality)
{
    fs::path p("Data/Tex.Big.DDS", true);
    EXPECT_STREQ(p.Ext(), ".dds");
    p.ExtReplace("TGA");
    EXPECT_STREQ(p.FileName(), "tex.big.tga");
    EXPECT_STREQ(p.PathName(), "data/");
    EXPECT_EQ(fs::path("noext", true).Ext(), nullptr);
    EXPECT_TRUE(fs::path("a/b", true) == fs::path("A\\B", false));
    EXPECT_FALSE(fs::path("a/b", true) == fs::path("a/c", true));
}

TEST(Path, OverlongTextIsRefused)
{
    const std::string longText = std::string(300, 'a') + "/b";
    const fs::path p(longText.c_str(), true);
    EXPECT_TRUE(p.Empty());
    fs::path q;
    EXPECT_FALSE(q.Set(longText.c_str(), "f", true));
    EXPECT_TRUE(q.Empty());
    // Normalisation can shorten a long text enough to fit.
    const std::string dots = std::string(150, 'x') + "/" + std::string(150, 'y') + "/../z";
    const fs::path r(dots.c_str(), true);
    EXPECT_STREQ(r.FileName(), "z");
}

TEST(Path, LivesInAVector)
{
    ksl::vector<fs::path> v;
    for (int i = 0; i < 100; ++i)
        v.push_back(fs::path((std::string(40, 'd') + "/" + std::to_string(i) + std::string(40, 'f')).c_str(), true));
    EXPECT_STREQ(v[42].FileName(), (std::to_string(42) + std::string(40, 'f')).c_str());
}

} // namespace
