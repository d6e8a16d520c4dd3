// The image library stand-in: DDS, TGA and PNG reading (hostile files
// included), DDS writing, conversion and format names.
#include "imagekit/ImageKit.h"

#include <cstring>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

/// A DDS header of an A8R8G8B8 image followed by `texels` bytes.
Bytes Dds(uint32_t w, uint32_t h, uint32_t levels, size_t texels, uint32_t fourCC = 0)
{
    Bytes b(128 + texels, 0x40);
    std::memcpy(b.data(), "DDS ", 4);
    Put32(b, 4, 124);
    Put32(b, 8, 0x1007 | 0x20000);
    Put32(b, 12, h);
    Put32(b, 16, w);
    Put32(b, 28, levels);
    Put32(b, 76, 32);
    if (fourCC != 0) {
        Put32(b, 80, 0x4);
        Put32(b, 84, fourCC);
    }
    else {
        Put32(b, 80, 0x41);
        Put32(b, 88, 32);
        Put32(b, 92, 0xFF0000);
        Put32(b, 96, 0xFF00);
        Put32(b, 100, 0xFF);
        Put32(b, 104, 0xFF000000u);
    }
    return b;
}

Bytes Png(uint32_t w, uint32_t h, uint8_t colour, const Bytes& rows)
{
    auto be = [](Bytes& b, uint32_t v) {
        for (int i = 3; i >= 0; --i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    auto chunk = [&](Bytes& out, const char* type, const Bytes& body) {
        be(out, uint32_t(body.size()));
        Bytes typed(type, type + 4);
        typed.insert(typed.end(), body.begin(), body.end());
        out.insert(out.end(), typed.begin(), typed.end());
        be(out, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
    };
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    be(header, w);
    be(header, h);
    header.insert(header.end(), {8, colour, 0, 0, 0});
    chunk(out, "IHDR", header);
    uLongf size = compressBound(uLong(rows.size()));
    Bytes packed(size);
    compress(packed.data(), &size, rows.data(), uLong(rows.size()));
    packed.resize(size);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

} // namespace

TEST(ImageKitTest, ReadsDdsWithLevels)
{
    const Bytes file = Dds(4, 2, 3, 4 * 2 * 4 + 2 * 1 * 4 + 4);
    CILImage* image = IL_LoadImageFromMemory(file.data(), file.size(), true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetFormat(), uint32_t(ImageKitFormat::A8R8G8B8));
    EXPECT_EQ(image->GetLevelCount(), 3u);
    EXPECT_EQ(image->GetWidth(2), 1u);
    IL_DestroyImage(&image);
    EXPECT_EQ(image, nullptr);
    const Bytes dxt = Dds(8, 8, 1, 4 * 8, 0x31545844); // "DXT1"
    image = IL_LoadImageFromMemory(dxt.data(), dxt.size(), true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetFormat(), uint32_t(ImageKitFormat::DXT1));
    EXPECT_EQ(image->GetSurfaceBytes(0), 32u);
    IL_DestroyImage(&image);
}

TEST(ImageKitTest, HostileFilesAreRefused)
{
    struct SCase {
        const char* m_What;
        Bytes m_File;
    };
    Bytes cut = Dds(16, 16, 1, 16 * 16 * 4);
    cut.resize(cut.size() - 1);
    const SCase cases[] = {
        {"truncated texels", cut},
        {"truncated header", Bytes{'D', 'D', 'S', ' ', 0, 0}},
        {"zero width", Dds(0, 16, 1, 64)},
        {"zero height", Dds(16, 0, 1, 64)},
        {"huge", Dds(65536, 65536, 1, 64)},
        {"above 16384", Dds(16385, 1, 1, 16385 * 4)},
        {"too many levels", Dds(4, 4, 4, 4 * 4 * 4 * 2)},
        {"unknown fourcc", Dds(4, 4, 1, 64, 0x12345678)},
        {"tga truncated", Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 0x20, 1, 2, 3}},
        {"tga zero size", Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 32, 0x20}},
        {"tga run past the end", Bytes{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0x20, 0x85, 1, 2, 3, 4}},
        {"png cut", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H'}},
        {"png 16-bit",
         [] {
             Bytes p = Png(1, 1, 2, Bytes{0, 1, 2, 3});
             p[8 + 8 + 8] = 16;
             return p;
         }()},
        {"png short data", Png(4, 4, 6, Bytes(10, 0))},
    };
    for (const SCase& c : cases) {
        CILImage* image = IL_LoadImageFromMemory(c.m_File.data(), c.m_File.size(), true);
        EXPECT_EQ(image, nullptr) << c.m_What;
        IL_DestroyImage(&image);
    }
}

TEST(ImageKitTest, ReadsTgaAndPngInTheLibraryOrder)
{
    // 2x2 bottom-up TGA, 24 bits: rows are flipped, B, G, R kept.
    const Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    CILImage* image = IL_LoadImageFromMemory(tga.data(), tga.size(), true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetFormat(), uint32_t(ImageKitFormat::R8G8B8));
    EXPECT_EQ(image->GetData()[0], 7);
    IL_DestroyImage(&image);
    // PNG RGBA with a Sub and an Up filter row.
    const Bytes rows = {1, 10, 20, 30, 40, 1, 1, 1, 1, 2, 5, 5, 5, 5, 0, 0, 0, 0};
    const Bytes png = Png(2, 2, 6, rows);
    image = IL_LoadImageFromMemory(png.data(), png.size(), true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetFormat(), uint32_t(ImageKitFormat::A8R8G8B8));
    const uint8_t* t = image->GetData();
    EXPECT_EQ((Bytes{t[0], t[1], t[2], t[3]}), (Bytes{30, 20, 10, 40}));
    EXPECT_EQ((Bytes{t[4], t[5], t[6], t[7]}), (Bytes{31, 21, 11, 41}));
    EXPECT_EQ((Bytes{t[8], t[9], t[10], t[11]}), (Bytes{35, 25, 15, 45}));
    IL_DestroyImage(&image);
}

TEST(ImageKitTest, WritesDdsThatReadsBack)
{
    CILImage* image = IL_CreateImage();
    ASSERT_TRUE(image->Allocate(ImageKitFormat::A8R8G8B8, 4, 4, 1, false, true, 3));
    image->GetData(2, 5)[0] = 0x5A;
    Bytes out;
    ASSERT_TRUE(IL_EncodeDDS(image, out));
    CILImage* back = IL_LoadImageFromMemory(out.data(), out.size(), true);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsCube());
    EXPECT_EQ(back->GetLevelCount(), 3u);
    EXPECT_EQ(back->GetData(2, 5)[0], 0x5A);
    IL_DestroyImage(&back);
    IL_DestroyImage(&image);
}

TEST(ImageKitTest, ConversionAndNames)
{
    const uint8_t rgb[3] = {1, 2, 3};
    CILImage* image = IL_CreateImageFromBufferBPP(1, 1, 24, rgb);
    ASSERT_TRUE(image->Convert(ImageKitFormat::X8R8G8B8));
    EXPECT_EQ((Bytes(image->GetData(), image->GetData() + 4)), (Bytes{1, 2, 3, 255}));
    EXPECT_FALSE(image->Convert(ImageKitFormat::DXT1));
    IL_DestroyImage(&image);
    EXPECT_EQ(IL_CreateImageFromBufferBPP(1, 1, 12, rgb), nullptr);
    for (uint32_t i = 0; i < ImageKitFormat::COUNT; ++i)
        ASSERT_NE(IL_FormatStr(i), nullptr) << i;
    EXPECT_STREQ(IL_FormatStr(18), "DXT3");
    EXPECT_STREQ(IL_FormatStr(89), "BC5_SNORM");
    EXPECT_STREQ(IL_FormatStr(96), "BC7_UNORM");
    EXPECT_STREQ(IL_FormatStr(97), "D16S8");
    EXPECT_STREQ(IL_FormatStr(500), "UNKNOWN");
    EXPECT_EQ(IL_FormatFromStr("a8r8g8b8"), 2u);
    EXPECT_EQ(IL_FormatFromStr("nothing"), uint32_t(ImageKitFormat::UNKNOWN));
}
