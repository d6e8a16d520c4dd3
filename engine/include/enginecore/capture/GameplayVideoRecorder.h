#pragma once
// The gameplay clip recorder: a process-wide front for a clip-recording
// service. No service exists on this platform, so a request answers 0.
#include "enginecore/Export.h"

#include <cstdint>

/// What a clip recorder reports back to the game.
class ENGINE_API IRecorderClientCallback {
public:
    virtual ~IRecorderClientCallback() = default;
    virtual void OnClipRecorded(int32_t result) = 0;
};

/// A clip-recording service.
class ENGINE_API IGameplayVideoRecorderImpl {
public:
    virtual ~IGameplayVideoRecorderImpl() = default;
    virtual int32_t RecordClip(const char16_t* title, const char16_t* description, float before, float after,
                               float importance, IRecorderClientCallback* callback) = 0;
};

class ENGINE_API CGameplayVideoRecorder {
public:
    virtual ~CGameplayVideoRecorder();
    virtual void Reserved() {}
    /// Forwards to the service; 0 without one.
    virtual int32_t RecordClip(const char16_t* title, const char16_t* description, float before, float after,
                               float importance, IRecorderClientCallback* callback);

    /// Takes ownership of a service (null removes it).
    void SetImplementation(IGameplayVideoRecorderImpl* impl);
    static CGameplayVideoRecorder& Instance();

private:
    IGameplayVideoRecorderImpl* m_Impl = nullptr;
};
