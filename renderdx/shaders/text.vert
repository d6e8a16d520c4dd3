#version 450
#extension GL_GOOGLE_include_directive : require
#include "Common.glsl"
// Text by instancing: each instance is one glyph (screen rectangle, atlas
// rectangle, colour); the four corners of a unit quad come per vertex.
layout(location = LOC_POSITION) in vec2 inCorner;
layout(location = LOC_TEXCOORD1) in vec4 inRect;
layout(location = LOC_TEXCOORD2) in vec4 inAtlas;
layout(location = LOC_COLOR0) in vec4 inColour;
layout(location = 0) out vec2 outTexCoord;
layout(location = 1) out vec4 outColour;
void main()
{
    outTexCoord = mix(inAtlas.xy, inAtlas.zw, inCorner);
    outColour = inColour;
    gl_Position = vec4(mix(inRect.xy, inRect.zw, inCorner), 0.0, 1.0);
}
