// DDS export of textures, checked byte for byte.
#include "DeviceFixture.h"

#include "export/DdsExport.h"
#include "resources/Textures.h"

#include "FsRoot.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace rdx;

std::vector<uint8_t> Header(uint32_t flags, uint32_t width, uint32_t height, uint32_t pitch, uint32_t pfFlags,
                            uint32_t fourCc, uint32_t bits, std::vector<uint32_t> masks)
{
    std::vector<uint32_t> words(32, 0);
    words[0] = 0x20534444; // "DDS "
    words[1] = 124;
    words[2] = flags;
    words[3] = height;
    words[4] = width;
    words[5] = pitch;
    words[7] = 1;
    words[19] = 32;
    words[20] = pfFlags;
    words[21] = fourCc;
    words[22] = bits;
    for (size_t i = 0; i < masks.size(); ++i)
        words[23 + i] = masks[i];
    words[27] = 0x1000;
    std::vector<uint8_t> bytes(128);
    std::memcpy(bytes.data(), words.data(), 128);
    return bytes;
}

uint32_t Code(const char* text)
{
    uint32_t v;
    std::memcpy(&v, text, 4);
    return v;
}

class DdsExportTest : public rdxtest::DeviceTest {
protected:
    void SetUp() override
    {
        rdxtest::DeviceTest::SetUp();
        ASSERT_TRUE(m_Root.Start());
    }
    void TearDown() override
    {
        for (RTexture*& texture : m_Textures)
            Ops().RReleaseTexture2D(&texture);
        rdxtest::DeviceTest::TearDown();
    }
    RTexture* Make(uint32_t dimension, uint32_t width, uint32_t height, uint32_t format, const void* data,
                   uint32_t pitch, uint32_t slice)
    {
        RTextureInitialData level{data, pitch, slice};
        RTextureDesc desc{};
        desc.m_Dimension = dimension;
        desc.m_Width = width;
        desc.m_Height = height;
        desc.m_Depth = dimension == 2 ? 2 : 1;
        desc.m_LevelCount = 1;
        desc.m_Format = format;
        desc.m_Name = "exported";
        desc.m_InitialData = dimension == 2 ? nullptr : &level;
        RTexture* texture = dimension == 0   ? Ops().RCreateTexture2D(&desc)
                            : dimension == 1 ? Ops().RCreateTextureCube(&desc)
                                             : Ops().RCreateTexture3D(&desc);
        if (texture != nullptr)
            m_Textures.push_back(texture);
        return texture;
    }
    std::vector<uint8_t> Read(const std::string& name)
    {
        std::ifstream in(m_Root.Root() + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        return std::vector<uint8_t>(s.begin(), s.end());
    }
    static std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    fstest::CFsRoot m_Root;
    std::vector<RTexture*> m_Textures;
};

std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = uint8_t(i * 37 + 11);
    return v;
}

TEST_F(DdsExportTest, ColourTextureWithLegacyPixelFormat)
{
    const std::vector<uint8_t> texels = Pattern(4 * 2 * 4);
    RTexture* texture = Make(0, 4, 2, 2, texels.data(), 16, 32);
    ASSERT_NE(texture, nullptr);
    Ops().RSaveTexture2D("colour.dds", texture);
    const std::vector<uint8_t> expected =
        Join(Header(0x2100F, 4, 2, 16, 0x41, 0, 32, {0xff, 0xff00, 0xff0000, 0xff000000}), texels);
    EXPECT_EQ(Read("colour.dds"), expected);
    EXPECT_TRUE(Read("colour.dds.tmp").empty()) << "no temporary file stays";
}

TEST_F(DdsExportTest, CompressedTextureWritesItsLinearSize)
{
    const std::vector<uint8_t> blocks = Pattern(25 * 15 * 8);
    RTexture* texture = Make(0, 100, 60, 17, blocks.data(), 200, 3000);
    ASSERT_NE(texture, nullptr);
    Ops().RSaveTexture2D("dxt1.dds", texture);
    EXPECT_EQ(Read("dxt1.dds"), Join(Header(0xA1007, 100, 60, 3000, 0x4, Code("DXT1"), 0, {}), blocks));
}

TEST_F(DdsExportTest, FormatWithoutLegacyPixelFormatGetsTheExtension)
{
    const std::vector<uint8_t> texels = Pattern(4 * 4 * 4);
    RTexture* texture = Make(0, 4, 4, 67, texels.data(), 16, 64);
    ASSERT_NE(texture, nullptr);
    Ops().RSaveTexture2D("packed.dds", texture);
    std::vector<uint8_t> header = Header(0x2100F, 4, 4, 16, 0x4, Code("DX10"), 0, {});
    const uint32_t extension[5] = {26, 3, 0, 1, 0};
    header.insert(header.end(), reinterpret_cast<const uint8_t*>(extension),
                  reinterpret_cast<const uint8_t*>(extension) + 20);
    ASSERT_EQ(header.size(), 148u);
    EXPECT_EQ(Read("packed.dds"), Join(header, texels));
}

TEST_F(DdsExportTest, CubeWritesItsFirstFaceAndVolumeFails)
{
    std::vector<uint8_t> faces = Pattern(6 * 4 * 4 * 4);
    RTexture* cube = Make(1, 4, 4, 2, faces.data(), 16, 64);
    ASSERT_NE(cube, nullptr);
    Ops().RSaveTextureCube("cube.dds", cube);
    const std::vector<uint8_t> first(faces.begin(), faces.begin() + 64);
    EXPECT_EQ(Read("cube.dds"),
              Join(Header(0x2100F, 4, 4, 16, 0x41, 0, 32, {0xff, 0xff00, 0xff0000, 0xff000000}), first));

    // A failed export keeps what was there.
    {
        std::ofstream old(m_Root.Root() + "volume.dds", std::ios::binary);
        old << "earlier";
    }
    RTexture* volume = Make(2, 4, 4, 2, nullptr, 0, 0);
    ASSERT_NE(volume, nullptr);
    Ops().RSaveTexture3D("volume.dds", volume);
    EXPECT_TRUE(m_Log->Contains("[SRendererAPI::RSaveTexture3D] Failed to export texture 3D to : volume.dds \n"))
        << testsupport::CLogCapture::Text();
    const std::vector<uint8_t> kept = Read("volume.dds");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier");

    Ops().RSaveTexture2D("ignored.dds", nullptr);
}

TEST(DdsLayoutTest, PitchAndRowsByFormat)
{
    struct SCase {
        uint32_t m_Format, m_Width, m_Height;
        uint64_t m_Pitch, m_Rows;
    };
    for (const SCase& c :
         {SCase{28, 100, 60, 400, 60}, SCase{71, 100, 60, 200, 15}, SCase{77, 5, 5, 32, 2}, SCase{68, 5, 3, 12, 3},
          SCase{80, 1, 1, 8, 1}, SCase{98, 8, 8, 32, 2}, SCase{26, 3, 1, 12, 1}, SCase{6, 2, 2, 24, 2}}) {
        const SDdsLayout layout = DdsLayout(c.m_Format, c.m_Width, c.m_Height);
        EXPECT_EQ(layout.m_Pitch, c.m_Pitch) << c.m_Format;
        EXPECT_EQ(layout.m_Rows, c.m_Rows) << c.m_Format;
    }
    // Pitch times rows of the largest texture stays exact in 64 bits.
    const SDdsLayout big = DdsLayout(2, 65535, 65535);
    EXPECT_EQ(big.m_Pitch * big.m_Rows, 65535ull * 16 * 65535);
    EXPECT_EQ(TypelessToTyped(27), 28u);
    EXPECT_EQ(TypelessToTyped(97), 98u);
    EXPECT_EQ(TypelessToTyped(26), 26u);
}

} // namespace
