#version 450
#extension GL_GOOGLE_include_directive : require
#include "Common.glsl"
// Debug lines: positions through the vertex constant b0 matrix, a colour per vertex.
layout(set = VERTEX_SET, binding = 0) uniform VertexConstants
{
    mat4 uTransform;
};
layout(location = LOC_POSITION) in vec3 inPosition;
layout(location = LOC_COLOR0) in vec4 inColour;
layout(location = 0) out vec4 outColour;
void main()
{
    outColour = inColour;
    gl_Position = uTransform * vec4(inPosition, 1.0);
}
