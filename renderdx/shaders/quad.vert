#version 450
#extension GL_GOOGLE_include_directive : require
#include "Common.glsl"
// Screen quads: positions already in clip space, one texture coordinate.
layout(location = LOC_POSITION) in vec2 inPosition;
layout(location = LOC_TEXCOORD0) in vec2 inTexCoord;
layout(location = 0) out vec2 outTexCoord;
void main()
{
    outTexCoord = inTexCoord;
    gl_Position = vec4(inPosition, 0.0, 1.0);
}
