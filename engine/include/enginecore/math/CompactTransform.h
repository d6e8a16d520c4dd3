#pragma once
// A transform packed into 32 bytes: translation, per-axis scale and the
// rotation as four signed 16-bit components (qx, qy, qz, qw) of the quaternion
// of the transposed rotation, in this order without padding.
#include "enginecore/Export.h"
#include "enginecore/math/Vec3.h"

#include <cstdint>

struct mtx34;

struct ENGINE_API compact_transform {
    vec3 translation;
    vec3 scale;
    int16_t q[4] = {0, 0, 0, 0};

    static void encode(compact_transform& out, const mtx34& m);
    static void to_mtx34(mtx34& out, const compact_transform& rec);
    static void to_inverse_mtx34(mtx34& out, const compact_transform& rec);
};

static_assert(sizeof(compact_transform) == 32, "compact transform record is 32 bytes");
