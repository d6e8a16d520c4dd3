#pragma once
// Recording the default sound-capture device into a WAV file. One recording
// at a time, process-wide. The capture ring is drained at every notification
// (each eighth of a second), so the whole recording reaches the file.
#include "enginecore/Export.h"

#include <cstdint>

struct SSoundCaptureFormat;
class CRiffWriter;

/// Result codes of the recorder and the WAV writer.
namespace ESoundCapture {
enum TYPE : int32_t {
    OK = 0,
    NOTHING_TO_DO = 1,
    INVALID_ARGUMENT = -1,
    NOT_INITIALISED = -2,
    IO_FAILED = -3,
    NO_DEVICE = -4,
};
} // namespace ESoundCapture

/// WAV file writer: "RIFF"/"WAVE" with "fmt ", "fact" and "data" chunks.
class ENGINE_API CWaveWriter {
public:
    CWaveWriter();
    ~CWaveWriter();
    CWaveWriter(const CWaveWriter&) = delete;
    CWaveWriter& operator=(const CWaveWriter&) = delete;

    int32_t Open(const char* name, const SSoundCaptureFormat& format);
    int32_t Write(uint32_t count, const uint8_t* bytes, uint32_t* written);
    /// Fixes the chunk sizes, sets the "fact" value to 0 and closes the file.
    int32_t Close();

private:
    CRiffWriter* m_File;
};

/// Notification size for a format: the larger of 1024 and a second / 8, in
/// whole blocks; the capture ring holds 16 of them.
ENGINE_API uint32_t SoundCaptureNotifySize(uint32_t bytesPerSecond, uint32_t blockAlign);

ENGINE_API int32_t StartSoundCapture(const char* fileName);
ENGINE_API int32_t StopSoundCapture();
ENGINE_API int32_t DrainSoundCapture();
ENGINE_API bool IsSoundCaptureRecording();
