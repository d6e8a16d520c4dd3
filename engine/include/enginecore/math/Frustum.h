#pragma once
// Culling of shapes against a set of planes (a camera frustum keeps six). Each
// test walks the planes in order and returns an EPlaneTest value: OUTSIDE at the
// first plane the shape lies entirely behind (touching counts as intersecting),
// else INTERSECTING when some plane cut it, else INSIDE.
#include "enginecore/Export.h"
#include "enginecore/math/Plane.h"

struct mtx34;
struct aabb;
struct extents;

struct ENGINE_API frustum {
    static constexpr int PLANE_COUNT = 6;
    plane planes[PLANE_COUNT];

    /// Six planes, box as minimum and maximum.
    static int test_extents(const plane* planes, const extents& box);
    /// The first five planes, or all six when all_six is set.
    static int test_aabb_planes(const plane* planes, const aabb& box, bool all_six);
    /// Six planes; the box is transformed by m first.
    static int test_transformed_extents(const plane* planes, const mtx34& m, const extents& box);
    /// The cube [-1, 1]^3 mapped by m against count planes (count <= 0: INSIDE).
    static int test_oriented_box(const mtx34& m, const plane* planes, int count);
    /// The unit sphere mapped by m, five planes.
    static int test_ellipsoid(const mtx34& m, const plane* planes);
    /// A cone with apex at m's translation and base around t + Z (up) or t - Z
    /// (down) spanned by X and Y, five planes.
    static int test_cone_up(const mtx34& m, const plane* planes);
    static int test_cone_down(const mtx34& m, const plane* planes);
    /// A cylinder of axis +-Z around m's translation, elliptic section spanned by
    /// X and Y, five planes.
    static int test_cylinder(const mtx34& m, const plane* planes);
};
