#version 450
#extension GL_GOOGLE_include_directive : require
#include "Common.glsl"
// A texture (t0) through a sampler (s0), tinted by pixel constant b0.
layout(set = PIXEL_SET, binding = 32) uniform texture2D uTexture;
layout(set = PIXEL_SET, binding = 16) uniform sampler uSampler;
layout(set = PIXEL_SET, binding = 0) uniform PixelConstants
{
    vec4 uTint;
};
layout(location = 0) in vec2 inTexCoord;
layout(location = 0) out vec4 outColour;
void main()
{
    outColour = texture(sampler2D(uTexture, uSampler), inTexCoord) * uTint;
}
