// RSetGamma: the ramp goes to SDL's window gamma ramp, in full screen only.
#include "window/Gamma.h"

#include "device/Slots.h"
#include "device/VkDevice.h"
#include "vfsys/Log.h"
#include "window/Windows.h"

#include <SDL.h>

#include <cmath>

namespace rdx {

namespace {
constexpr uint32_t SDL_RAMP_POINTS = 256;
}

void ComputeGammaRamp(float gamma, uint32_t points, float* values)
{
    if (points == 0)
        return;
    for (uint32_t i = 0; i < points; ++i)
        values[i] = 0.0f;
    if (gamma == 0.0f || std::isnan(gamma))
        return;
    const float last = points > 1 ? static_cast<float>(points - 1) : 1.0f;
    const float exponent = gamma > 0.0f ? 1.0f / gamma : 1.0f;
    for (uint32_t i = 0; i < points; ++i)
        values[i] = std::pow(static_cast<float>(i) / last, exponent);
}

void RSetGamma(float gamma)
{
    SWindowState& w = Windows();
    if (!HasDevice() || w.m_Main == nullptr || w.m_Main->m_Window == nullptr)
        return;
    SDL_Window* window = static_cast<SDL_Window*>(w.m_Main->m_Window);
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN))
        return;
    float ramp[SDL_RAMP_POINTS];
    ComputeGammaRamp(gamma, SDL_RAMP_POINTS, ramp);
    Uint16 values[SDL_RAMP_POINTS];
    for (uint32_t i = 0; i < SDL_RAMP_POINTS; ++i) {
        const float v = ramp[i] < 0.0f ? 0.0f : (ramp[i] > 1.0f ? 1.0f : ramp[i]);
        values[i] = static_cast<Uint16>(std::lround(v * 65535.0f));
    }
    if (SDL_SetWindowGammaRamp(window, values, values, values) != 0)
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "SRendererAPI::RSetGamma", "SetGammaControl failed\n");
}

} // namespace rdx
