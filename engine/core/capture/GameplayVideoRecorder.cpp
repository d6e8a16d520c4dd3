// The clip recorder front: forwards to a service when one is installed.
#include "enginecore/capture/GameplayVideoRecorder.h"

CGameplayVideoRecorder::~CGameplayVideoRecorder() { delete m_Impl; }

int32_t CGameplayVideoRecorder::RecordClip(const char16_t* title, const char16_t* description, float before,
                                           float after, float importance, IRecorderClientCallback* callback)
{
    return m_Impl ? m_Impl->RecordClip(title, description, before, after, importance, callback) : 0;
}

void CGameplayVideoRecorder::SetImplementation(IGameplayVideoRecorderImpl* impl)
{
    if (impl == m_Impl)
        return;
    delete m_Impl;
    m_Impl = impl;
}

CGameplayVideoRecorder& CGameplayVideoRecorder::Instance()
{
    static CGameplayVideoRecorder recorder;
    return recorder;
}
