// The default capture device through SDL2 audio capture: SDL's audio thread
// appends to a byte ring and signals each notification position it crosses.
#include "platformcapture/SoundCapture.h"

#include <SDL.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::atomic<SoundCaptureFactory> g_Factory{nullptr};

class CSdlCaptureBuffer final : public ISoundCaptureBuffer {
public:
    CSdlCaptureBuffer(const SSoundCaptureFormat& format, uint32_t size, uint32_t notifySize, SoundCaptureNotify notify,
                      void* user)
        : m_Format(format), m_Ring(size), m_NotifySize(notifySize ? notifySize : size), m_Notify(notify), m_User(user)
    {
    }
    ~CSdlCaptureBuffer() override
    {
        if (m_Device)
            SDL_CloseAudioDevice(m_Device);
        if (m_OwnsSubsystem)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open()
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        m_OwnsSubsystem = true;
        if (SDL_GetNumAudioDevices(1) <= 0)
            return false;
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = static_cast<int>(m_Format.m_SamplesPerSecond);
        want.format = AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(m_Format.m_Channels);
        want.samples = 1024;
        want.callback = &CSdlCaptureBuffer::Callback;
        want.userdata = this;
        m_Device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
        return m_Device != 0;
    }

    bool Start() override
    {
        SDL_PauseAudioDevice(m_Device, 0);
        return true;
    }
    bool Stop() override
    {
        SDL_PauseAudioDevice(m_Device, 1);
        return true;
    }
    uint32_t GetReadPosition() override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Write;
    }
    bool Read(uint32_t offset, uint32_t count, uint8_t* out) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        const uint32_t size = static_cast<uint32_t>(m_Ring.size());
        if (offset >= size || count > size)
            return false;
        for (uint32_t i = 0; i < count; ++i)
            out[i] = m_Ring[(offset + i) % size];
        return true;
    }
    uint32_t GetSize() const override { return static_cast<uint32_t>(m_Ring.size()); }
    const SSoundCaptureFormat& GetFormat() const override { return m_Format; }

private:
    static void Callback(void* self, Uint8* stream, int len)
    {
        static_cast<CSdlCaptureBuffer*>(self)->Append(stream, len > 0 ? static_cast<uint32_t>(len) : 0u);
    }
    void Append(const uint8_t* bytes, uint32_t len)
    {
        uint32_t crossings = 0;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            const uint32_t size = static_cast<uint32_t>(m_Ring.size());
            for (uint32_t i = 0; i < len; ++i) {
                m_Ring[m_Write] = bytes[i];
                m_Write = (m_Write + 1) % size;
                if (m_Write % m_NotifySize == 0)
                    ++crossings;
            }
        }
        for (uint32_t i = 0; i < crossings && m_Notify; ++i)
            m_Notify(m_User);
    }

    SSoundCaptureFormat m_Format;
    std::vector<uint8_t> m_Ring;
    uint32_t m_NotifySize;
    SoundCaptureNotify m_Notify;
    void* m_User;
    std::mutex m_Lock;
    uint32_t m_Write = 0;
    SDL_AudioDeviceID m_Device = 0;
    bool m_OwnsSubsystem = false;
};

} // namespace

ISoundCaptureBuffer* CreateSoundCaptureBuffer(const SSoundCaptureFormat& format, uint32_t size, uint32_t notifySize,
                                              SoundCaptureNotify notify, void* user)
{
    if (size == 0)
        return nullptr;
    if (SoundCaptureFactory factory = g_Factory.load())
        return factory(format, size, notifySize, notify, user);
    CSdlCaptureBuffer* buffer = new CSdlCaptureBuffer(format, size, notifySize, notify, user);
    if (!buffer->Open()) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

void SetSoundCaptureFactory(SoundCaptureFactory factory) { g_Factory.store(factory); }
