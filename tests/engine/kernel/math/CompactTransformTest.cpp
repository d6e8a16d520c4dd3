#include "MathTestUtil.h"

#include "enginecore/math/CompactTransform.h"

#include <cstddef>

TEST(CompactTransform, RecordLayout)
{
    static_assert(sizeof(compact_transform) == 32);
    EXPECT_EQ(offsetof(compact_transform, translation), 0u);
    EXPECT_EQ(offsetof(compact_transform, scale), 12u);
    EXPECT_EQ(offsetof(compact_transform, q), 24u);
}

TEST(CompactTransform, IdentityStoresUnitW)
{
    compact_transform rec;
    compact_transform::encode(rec, mtx34());
    EXPECT_EQ(rec.q[0], 0);
    EXPECT_EQ(rec.q[1], 0);
    EXPECT_EQ(rec.q[2], 0);
    EXPECT_EQ(rec.q[3], 32767);
    mtx34 m;
    compact_transform::to_mtx34(m, rec);
    ExpectMtxNear(m, mtx34(), 1e-4f);
}

TEST(CompactTransform, StoresQuaternionOfTransposedRotation)
{
    mtx34 m;
    m.set_euler(0, 0, 90); // quaternion (0, 0, 0.7071, 0.7071); transposed: z negated
    compact_transform rec;
    compact_transform::encode(rec, m);
    EXPECT_EQ(rec.q[2], -23169); // trunc(-0.70711 * 32767 + 0.5) toward zero
    EXPECT_EQ(rec.q[3], 23170);
}

TEST(CompactTransform, RoundTripAndInverse)
{
    const mtx34 cases[] = {MakeTransform(25, 35, -60, vec3(2, 0.5f, 4), vec3(5, -6, 7)),
                           MakeTransform(180, 0, 0, vec3(1, 1, 1), vec3()),
                           MakeTransform(-100, 80, 170, vec3(3, 3, 3), vec3(-1, 2, 1000))};
    for (const mtx34& src : cases) {
        compact_transform rec;
        compact_transform::encode(rec, src);
        mtx34 m, inv, p;
        compact_transform::to_mtx34(m, rec);
        for (int i = 0; i < 3; ++i)
            ExpectVecNear(m.get_axis(i), src.get_axis(i), 5e-4f * src.get_axis(i).length());
        EXPECT_EQ(m.get_translation(), src.get_translation());
        compact_transform::to_inverse_mtx34(inv, rec);
        mtx34::multiply(p, inv, m);
        ExpectMtxNear(p, mtx34(), 1e-3f);
    }
}
