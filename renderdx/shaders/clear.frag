#version 450
#extension GL_GOOGLE_include_directive : require
#include "Common.glsl"
// Fills what the quad covers with the colour in pixel constant b0.
layout(set = PIXEL_SET, binding = 0) uniform PixelConstants
{
    vec4 uColour;
};
layout(location = 0) out vec4 outColour;
void main()
{
    outColour = uColour;
}
