#pragma once
// Comparison helpers shared by the math tests.
#include "enginecore/math/Mtx34.h"
#include "enginecore/math/Mtx44.h"
#include "enginecore/math/Vec3.h"
#include "enginecore/math/Vec4.h"

#include <gtest/gtest.h>

#include <cstring>

inline void ExpectVecNear(const vec3& a, const vec3& b, float tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

inline void ExpectVec4Near(const vec4& a, const vec4& b, float tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
    EXPECT_NEAR(a.w, b.w, tol);
}

inline void ExpectMtxNear(const mtx34& a, const mtx34& b, float tol)
{
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

inline void ExpectMtxNear(const mtx44& a, const mtx44& b, float tol)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

template <typename T>
inline bool BitsEqual(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

/// Rotation part times translation: a general affine transform with scale.
inline mtx34 MakeTransform(float a1, float a2, float a3, const vec3& scale, const vec3& t)
{
    mtx34 m;
    m.set_euler(a1, a2, a3);
    m.set_scale(scale);
    m.set_translation(t);
    return m;
}
