#include "enginecore/game/GameGlobals.h"

#include "enginecore/game/ProgressIndicator.h"

#include <cmath>

IProgressIndicator::~IProgressIndicator() = default;

void SGameGlobals::FillSines()
{
    for (uint32_t i = 0; i < SINE_COUNT; ++i)
        m_Sines[i] = std::sin(float(i) * 2.0f * 3.14159265358979f / float(SINE_COUNT));
    m_SinesReady = true;
}

SGameGlobals& GetGameGlobals()
{
    static SGameGlobals s_Globals;
    return s_Globals;
}
