#pragma once
// Sound capture from the machine's default recording device into a looping
// byte ring (the shape of the capture buffers the sound recorder was written
// for). The stand-in runs on SDL2 audio capture; without a device no buffer
// is made. Tests can install their own device factory.
#include "platformcapture/Export.h"

#include <cstdint>

struct SSoundCaptureFormat {
    uint16_t m_Channels = 2;
    uint32_t m_SamplesPerSecond = 48000;
    uint16_t m_BitsPerSample = 16;
    uint16_t m_BlockAlign = 4;
    uint32_t m_BytesPerSecond = 192000;
};

/// Called by the capture thread each time the write position crosses a
/// notification position.
typedef void (*SoundCaptureNotify)(void* user);

class ISoundCaptureBuffer {
public:
    virtual ~ISoundCaptureBuffer() = default;
    /// Starts capturing in looping mode.
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    /// The ring offset up to which captured bytes may be read.
    virtual uint32_t GetReadPosition() = 0;
    /// Copies `count` bytes from ring offset `offset` (wrapping at the end).
    virtual bool Read(uint32_t offset, uint32_t count, uint8_t* out) = 0;
    virtual uint32_t GetSize() const = 0;
    virtual const SSoundCaptureFormat& GetFormat() const = 0;
};

typedef ISoundCaptureBuffer* (*SoundCaptureFactory)(const SSoundCaptureFormat& format, uint32_t size,
                                                    uint32_t notifySize, SoundCaptureNotify notify, void* user);

/// A capture buffer on the default device, or null when there is none.
PLATFORMCAPTURE_API ISoundCaptureBuffer* CreateSoundCaptureBuffer(const SSoundCaptureFormat& format, uint32_t size,
                                                                  uint32_t notifySize, SoundCaptureNotify notify,
                                                                  void* user);
/// Replaces the device (null puts SDL2 back).
PLATFORMCAPTURE_API void SetSoundCaptureFactory(SoundCaptureFactory factory);
