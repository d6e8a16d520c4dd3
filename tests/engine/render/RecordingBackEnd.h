#pragma once
// A back end for tests: every operation records its slot number and answers
// a neutral value; a few answer what the control record says. Built as its
// own shared library with the two exports of the real back end, so that the
// front end binds it exactly as it binds librenderdx.so.
#include "enginecore/render/RendererApi.h"

#include <cstdint>
#include <mutex>
#include <vector>

struct SRecordingControl {
    int32_t m_InitializeResult = 1;
    int32_t m_CreateResult = 1;
    bool m_CreateObject = true; ///< false: CreateRenderer answers null
    bool m_PresentResult = true;
    bool m_ChangeStateResult = true;
    uint32_t m_LastDisplayIndex = 0xFFFFFFFFu;
    float m_LastGamma = 0.0f;
    uint32_t m_Created = 0;         ///< CreateRenderer calls that answered an object
    uint32_t m_Destroyed = 0;       ///< DestroyRenderer calls
    uint32_t m_ContextsCreated = 0; ///< deferred contexts handed out
    void* m_EngineCallback = nullptr;
    SDeviceCaps m_Caps{};

    struct SCallback {
        RDeviceChangeCallback m_Function;
        uint64_t m_Value;
    };
    std::vector<SCallback> m_Lost;     ///< run before a device-state change
    std::vector<SCallback> m_Restored; ///< run after it
    uint32_t m_StateChanges = 0;

    std::mutex m_Lock;
    std::vector<uint32_t> m_Calls;

    void Record(uint32_t slot)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Calls.push_back(slot);
    }
    uint32_t Count(uint32_t slot)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        uint32_t n = 0;
        for (uint32_t s : m_Calls)
            n += s == slot ? 1 : 0;
        return n;
    }
    /// Back to the defaults (a 1920x1080 output, one GPU, no calls).
    void Reset();
};

inline void SRecordingControl::Reset()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_InitializeResult = 1;
    m_CreateResult = 1;
    m_CreateObject = true;
    m_PresentResult = true;
    m_ChangeStateResult = true;
    m_LastDisplayIndex = 0xFFFFFFFFu;
    m_LastGamma = 0.0f;
    m_Created = 0;
    m_Destroyed = 0;
    m_ContextsCreated = 0;
    m_EngineCallback = nullptr;
    m_Caps = SDeviceCaps{};
    m_Caps.m_FeatureClass = 3;
    m_Caps.m_MaxTextureWidth = 16384;
    m_Caps.m_MaxTextureHeight = 16384;
    m_Caps.m_OutputRight = 1920;
    m_Caps.m_OutputBottom = 1080;
    m_Caps.m_OutputWidth = 1920;
    m_Caps.m_OutputHeight = 1080;
    m_Caps.m_GammaMin = 0.5f;
    m_Caps.m_GammaMax = 1.5f;
    m_Caps.m_GpuCount = 1;
    m_Calls.clear();
    m_Lost.clear();
    m_Restored.clear();
    m_StateChanges = 0;
}

/// Exported by the recording library: its control record.
extern "C" {
typedef SRecordingControl* (*PFN_RecordingControl)();
}
