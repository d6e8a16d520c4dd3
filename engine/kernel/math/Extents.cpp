// Corners of a box given by its minimum and maximum.
#include "enginecore/math/Extents.h"

void extents::get_corners(const extents& box, vec3* out8)
{
    for (int i = 0; i < 8; ++i)
        out8[i] = vec3((i & 1) ? box.maximum.x : box.minimum.x, (i & 2) ? box.maximum.y : box.minimum.y,
                       (i & 4) ? box.maximum.z : box.minimum.z);
}
