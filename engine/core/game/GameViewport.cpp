#include "enginecore/game/GameViewport.h"

void SGameViewport::Set(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_X = x;
    m_Y = y;
    m_Width = width;
    m_Height = height;
    m_CameraAspect = height != 0 ? float(width) / float(height) : 1.0f;
}
