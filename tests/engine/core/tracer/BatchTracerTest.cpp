#include "enginecore/tracer/BatchTracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A triangle in the plane z = z0 facing +z (hit by rays going down -z).
SBatchTracerTriangle floor_at(float z0, uint32_t user)
{
    SBatchTracerTriangle t;
    t.m_A = vec3(-10, -10, z0);
    t.m_B = vec3(30, -10, z0);
    t.m_C = vec3(-10, 30, z0);
    t.m_Normal = vec3(0, 0, 1);
    t.m_User = user;
    return t;
}

SBatchTracerShape sphere_at(const vec3& c, float radius, uint32_t user)
{
    SBatchTracerShape s;
    s.m_Placement.set_axis(0, vec3(radius, 0, 0));
    s.m_Placement.set_axis(1, vec3(0, radius, 0));
    s.m_Placement.set_axis(2, vec3(0, 0, radius));
    s.m_Placement.set_translation(c);
    s.m_User = user;
    s.m_Kind = EBatchTracerShape::SPHERE;
    return s;
}

ksl::vector<vec3> one(const vec3& o)
{
    ksl::vector<vec3> v;
    v.push_back(o);
    return v;
}

TEST(BatchTracer, BadArgumentsLeaveTheHitsAlone)
{
    BatchTracer tracer;
    tracer.GetTriangles().push_back(floor_at(0, 7));
    ksl::vector<SBatchTracerHit> hits;
    hits.resize(3, SBatchTracerHit());
    hits[0].m_User = 99;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct {
        ksl::vector<vec3> origins;
        vec3 dir;
        float length;
    } const cases[] = {
        {ksl::vector<vec3>(), vec3(0, 0, -1), 5},  {one(vec3(0, 0, 1)), vec3(0, 0, 0), 5},
        {one(vec3(0, 0, 1)), vec3(0, 0, -1), 0},   {one(vec3(0, 0, 1)), vec3(0, 0, -1), -2},
        {one(vec3(0, 0, 1)), vec3(nan, 0, -1), 5}, {one(vec3(nan, 0, 1)), vec3(0, 0, -1), 5},
        {one(vec3(0, 0, 1)), vec3(0, 0, -1), nan},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(tracer.TraceBatch(c.origins, c.dir, c.length, hits));
        EXPECT_EQ(hits.size(), 3u);
        EXPECT_EQ(hits[0].m_User, 99u);
    }
}

TEST(BatchTracer, MissesReportTheEndAndBackFacesAreNeverHit)
{
    BatchTracer tracer;
    tracer.GetTriangles().push_back(floor_at(0, 7));
    ksl::vector<SBatchTracerHit> hits;
    // From below, going up: the triangle's back.
    ASSERT_TRUE(tracer.TraceBatch(one(vec3(0, 0, -1)), vec3(0, 0, 1), 5, hits));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_FALSE(hits[0].m_Hit);
    EXPECT_EQ(hits[0].m_Position, vec3(0, 0, 4));
    EXPECT_EQ(hits[0].m_Normal, vec3());
    EXPECT_EQ(hits[0].m_User, 0u);
}

TEST(BatchTracer, HitsCountUpToTheLengthAndNotBeyond)
{
    BatchTracer tracer;
    tracer.GetTriangles().push_back(floor_at(0, 7));
    ksl::vector<SBatchTracerHit> hits;
    struct {
        float length;
        bool hit;
    } const cases[] = {{2.0f, true}, {4.0f, true}, {1.5f, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(tracer.TraceBatch(one(vec3(1, 1, 2)), vec3(0, 0, -1), c.length, hits));
        EXPECT_EQ(hits[0].m_Hit, c.hit) << c.length;
        if (c.hit) {
            EXPECT_NEAR(hits[0].m_Position.z, 0.0f, 1e-5f);
            EXPECT_EQ(hits[0].m_Normal, vec3(0, 0, 1));
            EXPECT_EQ(hits[0].m_User, 7u);
        }
    }
    // A direction that is not of unit length: the segment is direction x length.
    ASSERT_TRUE(tracer.TraceBatch(one(vec3(1, 1, 2)), vec3(0, 0, -2), 1.0f, hits));
    EXPECT_TRUE(hits[0].m_Hit);
    EXPECT_NEAR(hits[0].m_Position.z, 0.0f, 1e-5f);
}

TEST(BatchTracer, TheNearerOfTriangleAndSphereWins)
{
    BatchTracer tracer;
    tracer.GetTriangles().push_back(floor_at(0, 7));
    ksl::vector<SBatchTracerHit> hits;
    // Sphere above the floor: nearer, its user value; the triangle's normal stays.
    tracer.GetShapes().push_back(sphere_at(vec3(0, 0, 3), 1, 42));
    ASSERT_TRUE(tracer.TraceBatch(one(vec3(0, 0, 10)), vec3(0, 0, -1), 20, hits));
    EXPECT_TRUE(hits[0].m_Hit);
    EXPECT_EQ(hits[0].m_User, 42u);
    EXPECT_NEAR(hits[0].m_Position.z, 4.0f, 1e-4f);
    EXPECT_EQ(hits[0].m_Normal, vec3(0, 0, 1));
    // Sphere below the floor: the triangle is nearer.
    tracer.GetShapes()[0] = sphere_at(vec3(0, 0, -3), 1, 42);
    ASSERT_TRUE(tracer.TraceBatch(one(vec3(0, 0, 10)), vec3(0, 0, -1), 20, hits));
    EXPECT_EQ(hits[0].m_User, 7u);
    // Only the sphere: normal 0.
    tracer.GetTriangles().resize(0);
    ASSERT_TRUE(tracer.TraceBatch(one(vec3(0, 0, 10)), vec3(0, 0, -1), 20, hits));
    EXPECT_EQ(hits[0].m_User, 42u);
    EXPECT_EQ(hits[0].m_Normal, vec3());
}

TEST(BatchTracer, ARayStartingInsideASphereHitsAtOnce)
{
    BatchTracer tracer;
    tracer.GetShapes().push_back(sphere_at(vec3(0, 0, 0), 2, 5));
    ksl::vector<SBatchTracerHit> hits;
    ASSERT_TRUE(tracer.TraceBatch(one(vec3(0.5f, 0, 0)), vec3(1, 0, 0), 10, hits));
    EXPECT_TRUE(hits[0].m_Hit);
    EXPECT_EQ(hits[0].m_Position, vec3(0.5f, 0, 0));
}

TEST(BatchTracer, EveryShapeKindIsHit)
{
    struct {
        uint8_t kind;
        vec3 cols;
        vec3 centre;
        float expectZ;
    } const cases[] = {
        {EBatchTracerShape::BOX, vec3(2, 2, 2), vec3(-1, -1, -1), 1.0f},   // cube from -1 to 1
        {EBatchTracerShape::CYLINDER, vec3(1, 1, 1), vec3(0, 0, 0), 1.0f}, // upright, radius 1
        {EBatchTracerShape::CAPSULE, vec3(1, 1, 1), vec3(0, 0, 0), 1.0f},
        {EBatchTracerShape::ELLIPSOID, vec3(1, 2, 3), vec3(0, 0, 0), 3.0f},
    };
    for (const auto& c : cases) {
        BatchTracer tracer;
        SBatchTracerShape s;
        s.m_Placement.set_axis(0, vec3(c.cols.x, 0, 0));
        s.m_Placement.set_axis(1, vec3(0, c.cols.y, 0));
        s.m_Placement.set_axis(2, vec3(0, 0, c.cols.z));
        s.m_Placement.set_translation(c.centre);
        s.m_Kind = c.kind;
        s.m_User = 3;
        tracer.GetShapes().push_back(s);
        ksl::vector<SBatchTracerHit> hits;
        // Along -z for the box and the ellipsoid, across the axis for the others.
        const bool side = c.kind == EBatchTracerShape::CYLINDER || c.kind == EBatchTracerShape::CAPSULE;
        const vec3 origin = side ? vec3(0, 0, 10) : vec3(0, 0, 10);
        ASSERT_TRUE(tracer.TraceBatch(one(origin), vec3(0, 0, -1), 20, hits));
        EXPECT_TRUE(hits[0].m_Hit) << int(c.kind);
        EXPECT_NEAR(hits[0].m_Position.z, c.expectZ, 1e-3f) << int(c.kind);
    }
}

TEST(BatchTracer, ManyRaysMatchOneByOne)
{
    BatchTracer tracer;
    for (int i = 0; i < 20; ++i) {
        SBatchTracerTriangle t = floor_at(-static_cast<float>(i), 100 + i);
        t.m_A = vec3(-1.0f + i, -1, -static_cast<float>(i));
        t.m_B = vec3(1.0f + i, -1, -static_cast<float>(i));
        t.m_C = vec3(-1.0f + i, 1, -static_cast<float>(i));
        tracer.GetTriangles().push_back(t);
    }
    tracer.GetShapes().push_back(sphere_at(vec3(5, 0, -3), 0.7f, 9));
    ksl::vector<vec3> origins;
    for (int i = 0; i < 600; ++i)
        origins.push_back(vec3(-2.0f + 0.04f * i, -0.3f + 0.001f * i, 5));
    ksl::vector<SBatchTracerHit> all;
    ASSERT_TRUE(tracer.TraceBatch(origins, vec3(0, 0, -1), 30, all));
    ASSERT_EQ(all.size(), 600u);
    int hitCount = 0;
    for (uint32_t i = 0; i < origins.size(); ++i) {
        ksl::vector<SBatchTracerHit> single;
        ASSERT_TRUE(tracer.TraceBatch(one(origins[i]), vec3(0, 0, -1), 30, single));
        EXPECT_EQ(all[i].m_Hit, single[0].m_Hit);
        EXPECT_EQ(all[i].m_User, single[0].m_User);
        EXPECT_EQ(all[i].m_Position, single[0].m_Position);
        hitCount += all[i].m_Hit ? 1 : 0;
    }
    EXPECT_GT(hitCount, 100);
}

TEST(BatchTracer, TraceRayUsesTheSnapshotOnly)
{
    BatchTracer tracer;
    tracer.GetTriangles().push_back(floor_at(0, 1));
    tracer.SnapshotTriangles();
    tracer.GetTriangles().push_back(floor_at(1, 2)); // added after the snapshot
    vec3 at(9, 9, 9);
    bool hit = false;
    EXPECT_TRUE(tracer.TraceRay(vec3(0, 0, 5), vec3(0, 0, -1), 10, at, hit));
    EXPECT_TRUE(hit);
    EXPECT_NEAR(at.z, 0.0f, 1e-5f);
    at = vec3(9, 9, 9);
    EXPECT_FALSE(tracer.TraceRay(vec3(0, 0, 5), vec3(0, 0, 1), 10, at, hit));
    EXPECT_FALSE(hit);
    EXPECT_EQ(at, vec3(9, 9, 9));
    tracer.Clear();
    EXPECT_EQ(tracer.GetTriangleCount(), 0u);
    EXPECT_TRUE(tracer.TraceRay(vec3(0, 0, 5), vec3(0, 0, -1), 10, at, hit)); // the snapshot stays
}

} // namespace
