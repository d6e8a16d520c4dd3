// The process-wide sound recording: a capture ring on the default device, a
// WAV writer, and a drain thread woken at each notification position.
#include "enginecore/capture/SoundRecorder.h"

#include "platformcapture/SoundCapture.h"
#include "vfsys/Log.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct SCaptureState {
    std::mutex lock; ///< guards everything below and every drain
    ISoundCaptureBuffer* buffer = nullptr;
    CWaveWriter* writer = nullptr;
    uint32_t notifySize = 0;
    uint32_t bufferSize = 0;
    uint32_t nextRead = 0;
    bool recording = false;

    std::mutex wakeLock;
    std::condition_variable wake;
    uint32_t pending = 0;
    bool quit = false;
    std::thread drainer;
};

SCaptureState& state()
{
    static SCaptureState s;
    return s;
}

void on_notify(void*)
{
    SCaptureState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.wakeLock);
        ++s.pending;
    }
    s.wake.notify_one();
}

void drain_loop()
{
    SCaptureState& s = state();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(s.wakeLock);
            s.wake.wait(lock, [&] { return s.quit || s.pending != 0; });
            if (s.quit)
                return;
            s.pending = 0;
        }
        DrainSoundCapture();
    }
}

int32_t drain_locked(SCaptureState& s)
{
    if (!s.buffer || !s.writer)
        return ESoundCapture::NOTHING_TO_DO;
    const uint32_t position = s.buffer->GetReadPosition();
    int64_t waiting = int64_t(position) - int64_t(s.nextRead);
    if (waiting < 0)
        waiting += s.bufferSize;
    if (waiting < int64_t(s.notifySize))
        return ESoundCapture::NOTHING_TO_DO;
    uint32_t count = static_cast<uint32_t>(waiting) / s.notifySize * s.notifySize;
    // The range may wrap at the ring's end: two pieces.
    uint8_t chunk[8192];
    while (count > 0) {
        const uint32_t toEnd = s.bufferSize - s.nextRead;
        uint32_t piece = count < toEnd ? count : toEnd;
        if (piece > sizeof(chunk))
            piece = sizeof(chunk);
        if (!s.buffer->Read(s.nextRead, piece, chunk))
            return ESoundCapture::IO_FAILED;
        uint32_t written = 0;
        const int32_t rc = s.writer->Write(piece, chunk, &written);
        if (rc != ESoundCapture::OK)
            return rc;
        s.nextRead = (s.nextRead + piece) % s.bufferSize;
        count -= piece;
    }
    return ESoundCapture::OK;
}

} // namespace

uint32_t SoundCaptureNotifySize(uint32_t bytesPerSecond, uint32_t blockAlign)
{
    uint32_t size = bytesPerSecond / 8 > 1024 ? bytesPerSecond / 8 : 1024;
    if (blockAlign)
        size -= size % blockAlign;
    return size;
}

int32_t StartSoundCapture(const char* fileName)
{
    StopSoundCapture();
    if (!fileName)
        return ESoundCapture::INVALID_ARGUMENT;
    SCaptureState& s = state();
    std::lock_guard<std::mutex> lock(s.lock);
    const SSoundCaptureFormat format;
    s.notifySize = SoundCaptureNotifySize(format.m_BytesPerSecond, format.m_BlockAlign);
    s.bufferSize = 16 * s.notifySize;
    s.nextRead = 0;
    s.buffer = CreateSoundCaptureBuffer(format, s.bufferSize, s.notifySize, &on_notify, nullptr);
    if (!s.buffer) {
        LOG_LINE(Log::ELevel::INFO, "Sound", "No sound-capture device: nothing is recorded\n");
        return ESoundCapture::NO_DEVICE;
    }
    s.writer = new CWaveWriter();
    const int32_t rc = s.writer->Open(fileName, s.buffer->GetFormat());
    if (rc != ESoundCapture::OK) {
        delete s.writer;
        s.writer = nullptr;
        delete s.buffer;
        s.buffer = nullptr;
        return rc;
    }
    {
        std::lock_guard<std::mutex> wakeLock(s.wakeLock);
        s.quit = false;
        s.pending = 0;
    }
    s.drainer = std::thread(&drain_loop);
    s.recording = s.buffer->Start();
    return s.recording ? ESoundCapture::OK : ESoundCapture::IO_FAILED;
}

int32_t DrainSoundCapture()
{
    SCaptureState& s = state();
    std::lock_guard<std::mutex> lock(s.lock);
    return drain_locked(s);
}

int32_t StopSoundCapture()
{
    SCaptureState& s = state();
    if (s.drainer.joinable()) {
        {
            std::lock_guard<std::mutex> wakeLock(s.wakeLock);
            s.quit = true;
        }
        s.wake.notify_one();
        s.drainer.join();
    }
    std::lock_guard<std::mutex> lock(s.lock);
    int32_t rc = ESoundCapture::OK;
    if (s.buffer && s.buffer->Stop()) {
        s.recording = false;
        const int32_t drained = drain_locked(s);
        if (drained >= 0 && s.writer) {
            rc = s.writer->Close();
            delete s.writer;
            s.writer = nullptr;
        }
        else if (drained < 0) {
            rc = drained;
        }
    }
    delete s.writer; // closes what is left
    s.writer = nullptr;
    delete s.buffer;
    s.buffer = nullptr;
    s.recording = false;
    return rc;
}

bool IsSoundCaptureRecording()
{
    SCaptureState& s = state();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.recording;
}
