#include "CaptureTestFiles.h"

#include "enginecore/capture/AviRecorder.h"
#include "platformcapture/VideoCodec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

int g_Choices = 0;

IVideoCodec* counting_chooser(const SBitmapInfoHeader& in, const char*)
{
    ++g_Choices;
    return LocateVideoCodec(VIDEO_CODEC_TYPE, in);
}

IVideoCodec* cancelling_chooser(const SBitmapInfoHeader&, const char*)
{
    ++g_Choices;
    return nullptr;
}

struct AviRecorder : ::testing::Test {
    CScratchFolder folder;
    void SetUp() override
    {
        g_Choices = 0;
        SetVideoCodecChooser(&counting_chooser);
        ResizeAviRecorder(8, 4);
    }
    void TearDown() override
    {
        StopAviRecorder();
        SetVideoCodecChooser(nullptr);
        ResizeAviRecorder(1280, 720);
    }
};

// The chunk data offsets of every chunk with the id in a RIFF file (walking
// into LIST chunks).
void find_chunks(const std::vector<uint8_t>& b, size_t from, size_t to, const char* id, std::vector<size_t>& out)
{
    while (from + 8 <= to) {
        const uint32_t size = Le32(b, from + 4);
        if (std::memcmp(&b[from], "LIST", 4) == 0 || std::memcmp(&b[from], "RIFF", 4) == 0)
            find_chunks(b, from + 12, from + 8 + size, id, out);
        else if (std::memcmp(&b[from], id, 4) == 0)
            out.push_back(from + 8);
        from += 8 + size + (size & 1);
    }
}

TEST(AviNames, TheNumberGoesBeforeTheExtension)
{
    struct {
        const char* base;
        uint32_t number;
        const char* name;
    } const cases[] = {
        {"clip.avi", 3, "clip_3.avi"}, {"a.b.c", 0, "a_0.b.c"}, {"rec", 2, "rec_2.avi"}, {"", 1, "_1.avi"}};
    for (const auto& c : cases)
        EXPECT_EQ(AviFileName(c.base, c.number), c.name);
}

TEST_F(AviRecorder, ARecordingSkipsTakenNamesAndWritesItsFrames)
{
    const uint32_t n = GetAviRecorderStatus().m_FileNumber;
    const std::string taken = AviFileName("movie.avi", n);
    std::fclose(std::fopen(taken.c_str(), "wb"));
    InitializeAviRecorder("movie.avi", 25.0f, false);
    SAviRecorderStatus st = GetAviRecorderStatus();
    ASSERT_TRUE(st.m_Recording);
    ASSERT_TRUE(st.m_HasFrameBuffer);
    EXPECT_EQ(st.m_FileName, AviFileName("movie.avi", n + 1));
    EXPECT_EQ(st.m_FramesPerSecond, 25u);

    // Again at the same rate, even under another name: nothing changes.
    InitializeAviRecorder("other.avi", 25.9f, false);
    EXPECT_EQ(GetAviRecorderStatus().m_FileName, st.m_FileName);

    uint8_t frame[8 * 4 * 3];
    for (uint32_t f = 0; f < 3; ++f) {
        for (uint32_t i = 0; i < sizeof(frame); ++i)
            frame[i] = uint8_t(f * 50 + i / 24); // row index in each pixel
        AddAviFrame(frame, 8, 4, 24);
    }
    AddAviFrame(frame, 4, 4, 24); // wrong size: dropped
    AddAviFrame(frame, 8, 4, 32); // wrong depth: dropped
    EXPECT_EQ(GetAviRecorderStatus().m_FrameIndex, 3u);
    StopAviRecorder();
    EXPECT_EQ(GetAviRecorderStatus().m_FrameIndex, 0u);

    const std::vector<uint8_t> file = ReadWholeFile(st.m_FileName);
    ASSERT_GT(file.size(), 12u);
    EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(&file[8], "AVI ", 4), 0);
    EXPECT_EQ(Le32(file, 4) + 8, file.size());
    std::vector<size_t> frames, index, avih, strh;
    find_chunks(file, 0, file.size(), "00db", frames);
    find_chunks(file, 0, file.size(), "idx1", index);
    find_chunks(file, 0, file.size(), "avih", avih);
    find_chunks(file, 0, file.size(), "strh", strh);
    ASSERT_EQ(frames.size(), 3u);
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(Le32(file, index[0] - 4), 3u * 16u);
    EXPECT_EQ(Le32(file, avih[0] + 16), 3u); // total frames
    EXPECT_EQ(Le32(file, strh[0] + 4), 0x4356534Du);
    EXPECT_EQ(Le32(file, strh[0] + 24), 25u); // rate
    EXPECT_EQ(Le32(file, strh[0] + 32), 3u);  // length
    // Rows are stored bottom-up: the last source row comes first.
    EXPECT_EQ(file[frames[1]], uint8_t(50 + 3));
    EXPECT_EQ(file[frames[1] + 3 * 24], uint8_t(50 + 0));
}

TEST_F(AviRecorder, TheCodecIsChosenOnceAndStored)
{
    std::filesystem::remove("out/AVICodecParams.dat");
    InitializeAviRecorder("first", 30.0f, true);
    EXPECT_EQ(g_Choices, 1);
    EXPECT_TRUE(std::filesystem::exists("out/AVICodecParams.dat"));
    StopAviRecorder();
    InitializeAviRecorder("second", 30.0f, false);
    EXPECT_EQ(g_Choices, 1); // reused without asking
    EXPECT_TRUE(GetAviRecorderStatus().m_HasFrameBuffer);
}

TEST_F(AviRecorder, CancellingTheChoiceCancelsTheRecordingOnly)
{
    SetVideoCodecChooser(&cancelling_chooser);
    InitializeAviRecorder("cancelled", 30.0f, true);
    EXPECT_EQ(g_Choices, 1);
    const SAviRecorderStatus st = GetAviRecorderStatus();
    EXPECT_FALSE(st.m_Recording);
    EXPECT_FALSE(st.m_HasFrameBuffer);
    EXPECT_FALSE(std::filesystem::exists(st.m_FileName));
}

TEST_F(AviRecorder, AResizeStartsTheNextFile)
{
    InitializeAviRecorder("sized", 30.0f, false);
    const std::string first = GetAviRecorderStatus().m_FileName;
    ResizeAviRecorder(16, 8);
    const SAviRecorderStatus st = GetAviRecorderStatus();
    EXPECT_TRUE(st.m_Recording);
    EXPECT_NE(st.m_FileName, first);
    EXPECT_EQ(st.m_Width, 16u);
    uint8_t frame[16 * 8 * 3] = {};
    AddAviFrame(frame, 16, 8, 24);
    EXPECT_EQ(GetAviRecorderStatus().m_FrameIndex, 1u);
}

// The renderer's read-back: top-down rows, each byte its row index.
bool read_rows(uint8_t* pixels, uint32_t width, uint32_t height)
{
    for (uint32_t r = 0; r < height; ++r)
        std::memset(pixels + r * width * 3, int(r), width * 3);
    return true;
}

TEST_F(AviRecorder, CapturedFramesAreTurnedBottomUp)
{
    CaptureAviFrame(); // not recording: nothing
    SetAviFrameReader(&read_rows);
    InitializeAviRecorder("captured", 30.0f, false);
    const std::string name = GetAviRecorderStatus().m_FileName;
    CaptureAviFrame();
    CaptureAviFrame();
    EXPECT_EQ(GetAviRecorderStatus().m_FrameIndex, 2u);
    StopAviRecorder();
    SetAviFrameReader(nullptr);
    const std::vector<uint8_t> file = ReadWholeFile(name);
    std::vector<size_t> frames;
    find_chunks(file, 0, file.size(), "00db", frames);
    ASSERT_EQ(frames.size(), 2u);
    for (uint32_t row = 0; row < 4; ++row)
        EXPECT_EQ(file[frames[1] + row * 24], uint8_t(3 - row));
}

TEST(AviCodecParams, TheFileRoundTripsAndBadFilesAreRefused)
{
    CScratchFolder folder;
    SAviCodecParams p;
    p.m_Handler = 0x20424944u;
    p.m_Type = VIDEO_CODEC_TYPE;
    p.m_Description[0] = u'D';
    p.m_Name[0] = u'N';
    p.m_Quality = 7500;
    p.m_KeyFrameRate = 15;
    p.m_State = std::string(SAviCodecParams::MAX_STATE + 50, 'x');
    ASSERT_TRUE(WriteAviCodecParams("p.dat", p));
    EXPECT_EQ(std::filesystem::file_size("p.dat"), SAviCodecParams::HEADER_SIZE + SAviCodecParams::MAX_STATE);
    SAviCodecParams r;
    ASSERT_TRUE(ReadAviCodecParams("p.dat", r));
    EXPECT_EQ(r.m_Handler, p.m_Handler);
    EXPECT_EQ(r.m_Quality, 7500u);
    EXPECT_EQ(r.m_KeyFrameRate, 15u);
    EXPECT_EQ(r.m_Description[0], u'D');
    EXPECT_EQ(r.m_Name[0], u'N');
    EXPECT_EQ(r.m_State, std::string(SAviCodecParams::MAX_STATE, 'x'));

    // A truncated record, a state size that the file does not hold, and a file too large.
    std::vector<uint8_t> good = ReadWholeFile("p.dat");
    struct {
        size_t keep;
        uint32_t stateSize;
        size_t extra;
    } const bad[] = {{100, 0, 0}, {SAviCodecParams::HEADER_SIZE + 10, 11, 0}, {good.size(), 100000, 5}};
    for (const auto& c : bad) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(c.keep));
        if (bytes.size() >= SAviCodecParams::HEADER_SIZE)
            std::memcpy(&bytes[592], &c.stateSize, 4);
        bytes.insert(bytes.end(), c.extra, 0);
        std::FILE* f = std::fopen("bad.dat", "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        SAviCodecParams out;
        out.m_Quality = 1;
        EXPECT_FALSE(ReadAviCodecParams("bad.dat", out)) << c.keep;
        EXPECT_EQ(out.m_Quality, 1u);
    }
    EXPECT_FALSE(ReadAviCodecParams("missing.dat", r));
}

} // namespace
