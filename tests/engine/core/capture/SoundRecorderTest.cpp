#include "CaptureTestFiles.h"

#include "enginecore/capture/SoundRecorder.h"
#include "platformcapture/SoundCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// A capture device fed by the test: bytes are appended to the ring and every
// crossed notification position is signalled, as the real device does.
class CFakeCapture final : public ISoundCaptureBuffer {
public:
    CFakeCapture(const SSoundCaptureFormat& f, uint32_t size, uint32_t notifySize, SoundCaptureNotify n, void* u)
        : m_Format(f), m_Ring(size), m_NotifySize(notifySize), m_Notify(n), m_User(u)
    {
        s_Current = this;
    }
    ~CFakeCapture() override { s_Current = nullptr; }
    bool Start() override { return true; }
    bool Stop() override { return true; }
    uint32_t GetReadPosition() override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Write;
    }
    bool Read(uint32_t offset, uint32_t count, uint8_t* out) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (uint32_t i = 0; i < count; ++i)
            out[i] = m_Ring[(offset + i) % m_Ring.size()];
        m_Read += count;
        return true;
    }
    uint32_t GetSize() const override { return static_cast<uint32_t>(m_Ring.size()); }
    const SSoundCaptureFormat& GetFormat() const override { return m_Format; }

    // Appends count bytes of the running byte pattern.
    void Feed(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i) {
            bool cross;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                m_Ring[m_Write] = uint8_t(m_Fed++ * 7);
                m_Write = (m_Write + 1) % m_Ring.size();
                cross = m_Write % m_NotifySize == 0;
            }
            if (cross)
                m_Notify(m_User);
        }
    }
    uint64_t ReadTotal()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Read;
    }

    static CFakeCapture* s_Current;

private:
    SSoundCaptureFormat m_Format;
    std::vector<uint8_t> m_Ring;
    uint32_t m_NotifySize;
    SoundCaptureNotify m_Notify;
    void* m_User;
    std::mutex m_Lock;
    uint32_t m_Write = 0;
    uint64_t m_Fed = 0;
    uint64_t m_Read = 0;
};
CFakeCapture* CFakeCapture::s_Current = nullptr;

ISoundCaptureBuffer* make_fake(const SSoundCaptureFormat& f, uint32_t size, uint32_t notifySize,
                               SoundCaptureNotify notify, void* user)
{
    return new CFakeCapture(f, size, notifySize, notify, user);
}

ISoundCaptureBuffer* make_none(const SSoundCaptureFormat&, uint32_t, uint32_t, SoundCaptureNotify, void*)
{
    return nullptr;
}

// The header of a WAV file in the recorder's format with `data` sample bytes.
std::vector<uint8_t> wav_header(uint32_t data, uint32_t fact)
{
    std::vector<uint8_t> b;
    PutText(b, "RIFF");
    PutLe32(b, 4 + 24 + 12 + 8 + data);
    PutText(b, "WAVEfmt ");
    PutLe32(b, 16);
    const uint8_t fmt[16] = {1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0x00, 0xEE, 0x02, 0, 4, 0, 16, 0};
    b.insert(b.end(), fmt, fmt + 16);
    PutText(b, "fact");
    PutLe32(b, 4);
    PutLe32(b, fact);
    PutText(b, "data");
    PutLe32(b, data);
    return b;
}

struct SoundRecorder : ::testing::Test {
    CScratchFolder folder;
    void SetUp() override { SetSoundCaptureFactory(&make_fake); }
    void TearDown() override
    {
        StopSoundCapture();
        SetSoundCaptureFactory(nullptr);
    }
};

TEST_F(SoundRecorder, TheNotificationSizeIsAnEighthOfASecondInWholeBlocks)
{
    EXPECT_EQ(SoundCaptureNotifySize(192000, 4), 24000u);
    EXPECT_EQ(SoundCaptureNotifySize(4000, 4), 1024u);
    EXPECT_EQ(SoundCaptureNotifySize(88200 * 2 + 6, 6), 22050u);
}

TEST_F(SoundRecorder, AShortRecordingWritesAnEmptyDataChunk)
{
    ASSERT_EQ(StartSoundCapture("short.wav"), ESoundCapture::OK);
    EXPECT_TRUE(IsSoundCaptureRecording());
    CFakeCapture::s_Current->Feed(23999); // less than one notification
    ASSERT_EQ(StopSoundCapture(), ESoundCapture::OK);
    EXPECT_EQ(ReadWholeFile("short.wav"), wav_header(0, 0));
}

TEST_F(SoundRecorder, TheWholeRecordingReachesTheFile)
{
    ASSERT_EQ(StartSoundCapture("long.wav"), ESoundCapture::OK);
    CFakeCapture* device = CFakeCapture::s_Current;
    // Three seconds: one and a half times round the two-second ring, one
    // notification at a time, each drained before the ring could overrun.
    const uint32_t notify = 24000;
    for (uint32_t n = 0; n < 24; ++n) {
        device->Feed(notify);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (device->ReadTotal() < uint64_t(n + 1) * notify && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(device->ReadTotal(), uint64_t(n + 1) * notify);
    }
    device->Feed(100); // a partial block is not written
    ASSERT_EQ(StopSoundCapture(), ESoundCapture::OK);
    const std::vector<uint8_t> file = ReadWholeFile("long.wav");
    std::vector<uint8_t> expected = wav_header(24 * notify, 0);
    for (uint32_t i = 0; i < 24 * notify; ++i)
        expected.push_back(uint8_t(i * 7));
    EXPECT_EQ(file, expected);
}

TEST_F(SoundRecorder, ANewRecordingClosesTheFirstFileProperly)
{
    ASSERT_EQ(StartSoundCapture("first.wav"), ESoundCapture::OK);
    CFakeCapture::s_Current->Feed(24000);
    ASSERT_EQ(StartSoundCapture("second.wav"), ESoundCapture::OK);
    const std::vector<uint8_t> first = ReadWholeFile("first.wav");
    ASSERT_EQ(first.size(), wav_header(24000, 0).size() + 24000);
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + 56, wav_header(24000, 0).begin()));
    EXPECT_TRUE(std::filesystem::exists("second.wav"));
    ASSERT_EQ(StopSoundCapture(), ESoundCapture::OK);
    EXPECT_EQ(ReadWholeFile("second.wav"), wav_header(0, 0));
}

TEST_F(SoundRecorder, WithoutADeviceNothingIsRecorded)
{
    SetSoundCaptureFactory(&make_none);
    EXPECT_EQ(StartSoundCapture("none.wav"), ESoundCapture::NO_DEVICE);
    EXPECT_FALSE(IsSoundCaptureRecording());
    EXPECT_FALSE(std::filesystem::exists("none.wav"));
    EXPECT_EQ(DrainSoundCapture(), ESoundCapture::NOTHING_TO_DO);
}

TEST(WaveWriter, RefusesBadArguments)
{
    CWaveWriter writer;
    uint32_t written = 0;
    const uint8_t byte = 0;
    EXPECT_EQ(writer.Write(1, &byte, &written), ESoundCapture::NOT_INITIALISED);
    EXPECT_EQ(writer.Write(1, nullptr, &written), ESoundCapture::INVALID_ARGUMENT);
    EXPECT_EQ(writer.Write(1, &byte, nullptr), ESoundCapture::INVALID_ARGUMENT);
    EXPECT_EQ(writer.Open("/nonexistent-folder/x.wav", SSoundCaptureFormat()), ESoundCapture::IO_FAILED);
}

} // namespace
