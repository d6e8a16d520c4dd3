#include "CaptureTestFiles.h"

#include "enginecore/capture/Screenshots.h"
#include "imagekit/ImageKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

namespace {

TEST(ScreenshotSequence, RotationCyclesThroughTheFolders)
{
    CScratchFolder folder;
    CScreenshotSequence seq;
    seq.SetFolderPrefix("shots/");
    seq.SetBaseName("frame");
    seq.SetRotation(true, 3);
    const uint8_t pixels[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const char* expected[] = {"shots/00000/frame00000.tga", "shots/00001/frame00001.tga", "shots/00002/frame00002.tga",
                              "shots/00000/frame00003.tga"};
    for (const char* name : expected) {
        EXPECT_EQ(seq.NextFileName(), name);
        ASSERT_TRUE(seq.Save(pixels, 2, 2));
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists("shots/00000/frame00000.tga.tmp"));

    // The pixels come back from the file as they were given.
    CILImage* image = IL_LoadImage("shots/00001/frame00001.tga", false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 2u);
    ASSERT_EQ(image->GetSurfaceBytes(0), sizeof(pixels));
    EXPECT_EQ(std::memcmp(image->GetData(0, 0), pixels, sizeof(pixels)), 0);
    IL_DestroyImage(&image);
}

TEST(ScreenshotSequence, TheLastImageIsNumber280799)
{
    CScratchFolder folder;
    CScreenshotSequence seq;
    const uint8_t pixels[3] = {1, 2, 3};
    EXPECT_FALSE(seq.Save(nullptr, 1, 1));
    EXPECT_EQ(seq.GetFrameCounter(), 0u);
    EXPECT_EQ(seq.NextFileName(), "undefined00000.tga");
    seq.SetFrameCounter(CScreenshotSequence::MAX_FRAMES - 1);
    EXPECT_TRUE(seq.Save(pixels, 1, 1));
    EXPECT_TRUE(std::filesystem::exists("undefined280799.tga"));
    EXPECT_FALSE(seq.Save(pixels, 1, 1));
    EXPECT_EQ(seq.GetFrameCounter(), CScreenshotSequence::MAX_FRAMES);
}

TEST(Screenshots, NamesComeFromTheTimeOrTheCustomName)
{
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 2;
    when.tm_mday = 4;
    when.tm_hour = 5;
    when.tm_min = 6;
    when.tm_sec = 7;
    when.tm_isdst = -1;
    const int64_t t = static_cast<int64_t>(std::mktime(&when));
    EXPECT_EQ(ScreenshotFileName(t, nullptr), "out/ScreenShots/Screen_0304_050607.tga");
    EXPECT_EQ(ScreenshotFileName(t, ""), "out/ScreenShots/Screen_0304_050607.tga");
    EXPECT_EQ(ScreenshotFileName(t, "mine.tga"), "mine.tga");
    EXPECT_EQ(ScreenshotFileName(t, std::string(300, 'a').c_str()).size(), 255u);
}

TEST(Screenshots, SequencePatternsAreCheckedBeforeFormatting)
{
    struct {
        const char* pattern;
        const char* name;
    } const cases[] = {
        {"seq%d_%05u.tga", "seq7_00042.tga"},
        {"plain.tga", "plain.tga"},
        {"100%%_%d.tga", "100%_7.tga"},
        {"bad%s.tga", ""},
        {"bad%n.tga", ""},
        {"%d%d%d.tga", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSequenceName(c.pattern, 7, 42), c.name) << c.pattern;
}

TEST(Screenshots, AScaledShotHasTheScaledSize)
{
    CScratchFolder folder;
    std::vector<uint8_t> pixels(8 * 4 * 3, 200);
    ASSERT_TRUE(WriteScreenshotTga("scaled.tga", pixels.data(), 8, 4, true, 4.9f, 2.2f));
    CILImage* image = IL_LoadImage("scaled.tga", false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 4u);
    EXPECT_EQ(image->GetHeight(), 2u);
    IL_DestroyImage(&image);
    EXPECT_FALSE(WriteScreenshotTga("none.tga", pixels.data(), 8, 4, true, -1.0f, 2.0f));
}

} // namespace
