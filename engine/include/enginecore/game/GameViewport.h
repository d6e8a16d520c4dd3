#pragma once
// The 3D view rectangle of the last frame and the camera aspect it gives.
#include "enginecore/Export.h"

#include <cstdint>

struct ENGINE_API SGameViewport {
    int32_t m_X = 0;
    int32_t m_Y = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    float m_CameraAspect = 1.0f;

    /// Stores the rectangle; the aspect is width / height, 1 for a zero
    /// height. (A head-mounted display's eye size takes over once one exists.)
    void Set(int32_t x, int32_t y, int32_t width, int32_t height);
};
