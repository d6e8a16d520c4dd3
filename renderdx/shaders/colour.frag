#version 450
// The interpolated vertex colour.
layout(location = 0) in vec4 inColour;
layout(location = 0) out vec4 outColour;
void main()
{
    outColour = inColour;
}
