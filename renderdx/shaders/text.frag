#version 450
#extension GL_GOOGLE_include_directive : require
#include "Common.glsl"
// Glyph coverage from the atlas' red channel times the glyph colour.
layout(set = PIXEL_SET, binding = 32) uniform texture2D uAtlas;
layout(set = PIXEL_SET, binding = 16) uniform sampler uSampler;
layout(location = 0) in vec2 inTexCoord;
layout(location = 1) in vec4 inColour;
layout(location = 0) out vec4 outColour;
void main()
{
    outColour = vec4(inColour.rgb, inColour.a * texture(sampler2D(uAtlas, uSampler), inTexCoord).r);
}
