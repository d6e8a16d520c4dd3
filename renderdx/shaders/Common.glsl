// The back end's binding model: stage s reads descriptor set s; constant
// buffers at bindings 0-13, samplers at 16-31, textures at 32-63. Stages:
// 0 pixel, 1 vertex. Vertex inputs sit at the location of their semantic.
#define PIXEL_SET 0
#define VERTEX_SET 1
#define LOC_POSITION 0
#define LOC_TEXCOORD0 7
#define LOC_TEXCOORD1 8
#define LOC_TEXCOORD2 9
#define LOC_COLOR0 23
