// The batch tracer: parallel rays against gathered triangles and shapes.
// Rays run in blocks on the stack; inside a block, groups of four rays share
// each triangle's edge products, and a group skips a triangle or shape whose
// outline across the ray direction misses the group's origins.
#include "enginecore/tracer/BatchTracer.h"

#include "enginecore/math/Aabb.h"
#include "enginecore/math/Segment.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

namespace {

std::atomic<bool> g_CollisionDebug{false};
std::atomic<IBatchTracerDebugDraw*> g_DebugDraw{nullptr};

constexpr uint32_t BLOCK = 256; ///< rays per stack block
constexpr float NO_HIT = FLT_MAX;
constexpr uint32_t NO_USER = 65535;

bool finite(const vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Two axes across the ray direction; a ray can only meet what its origin's
// projection on them lies inside.
struct across {
    vec3 u, v;
    explicit across(const vec3& d)
    {
        const vec3 n = d.normalized();
        u = vec3::perpendicular(n).normalized();
        v = n.cross(u);
    }
};

struct bounds2 {
    float u0 = FLT_MAX, u1 = -FLT_MAX, v0 = FLT_MAX, v1 = -FLT_MAX;
    void add(float u, float v)
    {
        u0 = std::min(u0, u);
        u1 = std::max(u1, u);
        v0 = std::min(v0, v);
        v1 = std::max(v1, v);
    }
    void grow(float r)
    {
        u0 -= r;
        u1 += r;
        v0 -= r;
        v1 += r;
    }
    bool overlaps(const bounds2& b) const { return !(b.u0 > u1 || b.u1 < u0 || b.v0 > v1 || b.v1 < v0); }
};

// Per-triangle values shared by every ray of a trace.
struct prepared_triangle {
    vec3 a, e1, e2, p;
    float det;
    uint32_t index; ///< the source triangle
    bounds2 outline;
};

// A shape's bounding sphere across the ray direction.
bounds2 shape_outline(const SBatchTracerShape& s, const across& ax)
{
    const mtx34& m = s.m_Placement;
    const float l0 = m.get_axis(0).length(), l1 = m.get_axis(1).length(), l2 = m.get_axis(2).length();
    vec3 centre = m.get_translation();
    float radius;
    switch (s.m_Kind) {
    case EBatchTracerShape::SPHERE: radius = l0; break;
    case EBatchTracerShape::BOX:
        centre = centre + (m.get_axis(0) + m.get_axis(1) + m.get_axis(2)) * 0.5f;
        radius = 0.5f * (l0 + l1 + l2);
        break;
    case EBatchTracerShape::CYLINDER:
    case EBatchTracerShape::CAPSULE: radius = 2.0f * l0 + l1; break;
    default: radius = std::max(l0, std::max(l1, l2)); break;
    }
    bounds2 b;
    b.add(ax.u.dot(centre), ax.v.dot(centre));
    b.grow(radius * 1.001f + 1e-4f);
    return b;
}

// The shape's first contact along the segment o -> o + seg; the distance
// from o, or a negative value on a miss.
float shape_distance(const SBatchTracerShape& s, const mtx34& inverse, const vec3& o, const vec3& seg)
{
    const mtx34& m = s.m_Placement;
    const vec3 centre = m.get_translation();
    vec3 end = o + seg;
    switch (s.m_Kind) {
    case EBatchTracerShape::SPHERE:
        if (!segment::hit_sphere(o, end, centre, m.get_axis(0).length()))
            return -1.0f;
        return (end - o).length();
    case EBatchTracerShape::BOX: {
        const vec3 lo = inverse.transform_point(o);
        vec3 le = inverse.transform_point(end);
        static const aabb unit(vec3(0.5f, 0.5f, 0.5f), vec3(0.5f, 0.5f, 0.5f));
        if (!segment::hit_box_or_inside(lo, le, unit))
            return -1.0f;
        const vec3 scale(m.get_axis(0).length(), m.get_axis(1).length(), m.get_axis(2).length());
        return vec3::mul(le - lo, scale).length();
    }
    case EBatchTracerShape::CYLINDER:
    case EBatchTracerShape::CAPSULE: {
        const vec3 axis = m.get_axis(1).normalized();
        const float radius = m.get_axis(0).length();
        const float height = 2.0f * m.get_axis(1).length();
        const bool hit = s.m_Kind == EBatchTracerShape::CYLINDER
                             ? segment::hit_cylinder(o, end, centre, axis, radius, height)
                             : segment::hit_capsule(o, end, centre, axis, radius, height);
        return hit ? (end - o).length() : -1.0f;
    }
    case EBatchTracerShape::ELLIPSOID: {
        const float r0 = m.get_axis(0).length(), r1 = m.get_axis(1).length(), r2 = m.get_axis(2).length();
        if (!(r0 > 0.0f && r1 > 0.0f && r2 > 0.0f))
            return -1.0f;
        if (!segment::hit_ellipsoid(o, end, centre, vec3(1.0f / r0, 1.0f / r1, 1.0f / r2)))
            return -1.0f;
        return (end - o).length();
    }
    default: return -1.0f;
    }
}

// The triangle test of one ray: t along the segment (in units of L), or a
// negative value on a miss.
inline bool triangle_hit(const prepared_triangle& t, const vec3& seg, const vec3& o, float& tOut)
{
    const vec3 s = o - t.a;
    const float u = s.dot(t.p);
    if (u < 0.0f || u > t.det)
        return false;
    const vec3 q = s.cross(t.e1);
    const float w = seg.dot(q);
    if (w < 0.0f || u + w > t.det)
        return false;
    tOut = t.e2.dot(q) / t.det;
    return true;
}

} // namespace

struct BatchTracer::SWork {
    ksl::vector<prepared_triangle> triangles{EMem::COLLISION};
    ksl::vector<mtx34> inverses{EMem::COLLISION};
    ksl::vector<bounds2> outlines{EMem::COLLISION};
};

BatchTracer::BatchTracer()
    : m_Shapes(EMem::COLLISION), m_Triangles(EMem::COLLISION), m_Snapshot(EMem::COLLISION), m_Work(new SWork())
{
}

BatchTracer::~BatchTracer() { delete m_Work; }

void BatchTracer::SetCollisionDebug(bool on) { g_CollisionDebug.store(on); }
bool BatchTracer::GetCollisionDebug() { return g_CollisionDebug.load(); }
void BatchTracer::SetDebugDraw(IBatchTracerDebugDraw* draw) { g_DebugDraw.store(draw); }

void BatchTracer::Clear()
{
    m_Shapes.resize(0);
    m_Triangles.resize(0);
}

void BatchTracer::SnapshotTriangles()
{
    m_Snapshot.resize(0);
    for (uint32_t i = 0; i < m_Triangles.size(); ++i)
        m_Snapshot.push_back(m_Triangles[i]);
}

bool BatchTracer::TraceBatch(const ksl::vector<vec3>& origins, const vec3& direction, float length,
                             ksl::vector<SBatchTracerHit>& hits)
{
    const uint32_t n = origins.size();
    if (n == 0 || !finite(direction) || direction.length_sq() == 0.0f || !(length > 0.0f) || !std::isfinite(length))
        return false;
    for (uint32_t i = 0; i < n; ++i)
        if (!finite(origins[i]))
            return false;

    const vec3 seg = direction * length;
    const vec3 unit = direction.normalized();
    // Distances are measured along the ray in world units (the segment's
    // length), so triangles and shapes compare alike whatever the
    // direction's own length.
    const float span = seg.length();
    const across ax(direction);
    hits.resize(n, SBatchTracerHit());

    // Triangles facing the rays, with their edge products, once per trace.
    // The working vectors are the tracer's own and keep their storage, so a
    // trace allocates nothing once they have grown.
    ksl::vector<prepared_triangle>& prepared = m_Work->triangles;
    prepared.resize(0);
    for (uint32_t i = 0; i < m_Triangles.size(); ++i) {
        const SBatchTracerTriangle& tri = m_Triangles[i];
        prepared_triangle t;
        t.a = tri.m_A;
        t.e1 = tri.m_B - tri.m_A;
        t.e2 = tri.m_C - tri.m_A;
        t.p = seg.cross(t.e2);
        t.det = t.e1.dot(t.p);
        if (!(t.det > 0.0f))
            continue; // back face or edge-on for this direction
        t.index = i;
        t.outline.add(ax.u.dot(tri.m_A), ax.v.dot(tri.m_A));
        t.outline.add(ax.u.dot(tri.m_B), ax.v.dot(tri.m_B));
        t.outline.add(ax.u.dot(tri.m_C), ax.v.dot(tri.m_C));
        t.outline.grow(1e-4f);
        prepared.push_back(t);
    }
    ksl::vector<mtx34>& inverses = m_Work->inverses;
    ksl::vector<bounds2>& outlines = m_Work->outlines;
    inverses.resize(0);
    outlines.resize(0);
    for (uint32_t i = 0; i < m_Shapes.size(); ++i) {
        mtx34 inv;
        mtx34::inverse_of(inv, m_Shapes[i].m_Placement);
        inverses.push_back(inv);
        outlines.push_back(shape_outline(m_Shapes[i], ax));
    }

    const bool debug = g_CollisionDebug.load();
    IBatchTracerDebugDraw* draw = g_DebugDraw.load();

    for (uint32_t base = 0; base < n; base += BLOCK) {
        const uint32_t count = std::min(BLOCK, n - base);
        float best[BLOCK];
        uint32_t user[BLOCK];
        vec3 normal[BLOCK];
        for (uint32_t r = 0; r < count; ++r) {
            best[r] = NO_HIT;
            user[r] = NO_USER;
            normal[r] = vec3();
        }
        const vec3* o = &origins[base];

        // Outline of each group of four origins across the direction.
        constexpr uint32_t GROUPS = BLOCK / 4 + 1;
        bounds2 group[GROUPS];
        const uint32_t groups = (count + 3) / 4;
        bounds2 block;
        for (uint32_t r = 0; r < count; ++r) {
            const float u = ax.u.dot(o[r]), v = ax.v.dot(o[r]);
            group[r / 4].add(u, v);
            block.add(u, v);
        }

        for (uint32_t k = 0; k < prepared.size(); ++k) {
            const prepared_triangle& t = prepared[k];
            if (!t.outline.overlaps(block))
                continue;
            const SBatchTracerTriangle& tri = m_Triangles[t.index];
            for (uint32_t g = 0; g < groups; ++g) {
                if (!t.outline.overlaps(group[g]))
                    continue;
                const uint32_t first = g * 4, last = std::min(first + 4, count);
                for (uint32_t r = first; r < last; ++r) {
                    float f;
                    if (!triangle_hit(t, seg, o[r], f))
                        continue;
                    const float dist = f * span;
                    if (dist < best[r] && dist <= span && dist >= 0.0f) {
                        best[r] = dist;
                        user[r] = tri.m_User;
                        normal[r] = tri.m_Normal;
                    }
                }
            }
        }

        for (uint32_t k = 0; k < m_Shapes.size(); ++k) {
            const SBatchTracerShape& shape = m_Shapes[k];
            if (!outlines[k].overlaps(block))
                continue;
            for (uint32_t g = 0; g < groups; ++g) {
                if (!outlines[k].overlaps(group[g]))
                    continue;
                const uint32_t first = g * 4, last = std::min(first + 4, count);
                for (uint32_t r = first; r < last; ++r) {
                    const float dist = shape_distance(shape, inverses[k], o[r], seg);
                    if (dist >= 0.0f && dist < best[r]) {
                        best[r] = dist;
                        user[r] = shape.m_User;
                    }
                }
            }
        }

        for (uint32_t r = 0; r < count; ++r) {
            SBatchTracerHit& h = hits[base + r];
            if (best[r] < NO_HIT) {
                h.m_Position = o[r] + unit * best[r];
                h.m_Normal = normal[r];
                h.m_User = user[r];
                h.m_Hit = true;
            }
            else {
                h.m_Position = o[r] + seg;
                h.m_Normal = vec3();
                h.m_User = 0;
                h.m_Hit = false;
            }
            if (debug && draw) {
                draw->DrawLine(o[r], h.m_Position, vec4(0.3f, 0.3f, 1.0f, 0.9f), 2.0f);
                if (h.m_Hit)
                    draw->DrawLine(h.m_Position, o[r] + seg, vec4(0.5f, 0.5f, 1.0f, 0.1f), 1.0f);
            }
        }
    }
    return true;
}

bool BatchTracer::TraceRay(const vec3& origin, const vec3& direction, float length, vec3& hitPosition, bool& hit)
{
    hit = false;
    if (!finite(origin) || !finite(direction) || direction.length_sq() == 0.0f || !(length > 0.0f) ||
        !std::isfinite(length))
        return false;
    const vec3 seg = direction * length;
    const float span = seg.length();
    float best = NO_HIT;
    for (uint32_t i = 0; i < m_Snapshot.size(); ++i) {
        const SBatchTracerTriangle& tri = m_Snapshot[i];
        prepared_triangle t;
        t.a = tri.m_A;
        t.e1 = tri.m_B - tri.m_A;
        t.e2 = tri.m_C - tri.m_A;
        t.p = seg.cross(t.e2);
        t.det = t.e1.dot(t.p);
        if (!(t.det > 0.0f))
            continue;
        float f;
        if (!triangle_hit(t, seg, origin, f))
            continue;
        const float dist = f * span;
        if (dist >= 0.0f && dist <= span && dist < best)
            best = dist;
    }
    if (best == NO_HIT)
        return false;
    hitPosition = origin + direction.normalized() * best;
    hit = true;
    return true;
}

void BatchTracer::DebugDraw(uint32_t mask, bool flag, bool bothSides)
{
    IBatchTracerDebugDraw* draw = g_DebugDraw.load();
    if (!draw)
        return;
    auto shade = [](vec4 c, uint32_t index) {
        const float step = index % 3 == 1 ? 0.1f : (index % 3 == 2 ? -0.1f : 0.0f);
        return vec4(c.x + step, c.y + step, c.z + step, c.w);
    };
    for (uint32_t i = 0; i < m_Triangles.size(); ++i) {
        const SBatchTracerTriangle& t = m_Triangles[i];
        const bool marked = ((t.m_User >> 16) & mask) != 0;
        const vec4 colour = shade(marked ? vec4(0.8f, 0.4f, 0.2f, 0.7f) : vec4(0.2f, 0.4f, 0.8f, 0.7f), i);
        draw->DrawTriangle(t.m_A, t.m_B, t.m_C, colour, flag);
        if (bothSides)
            draw->DrawTriangle(t.m_C, t.m_B, t.m_A, colour, flag);
    }
    for (uint32_t i = 0; i < m_Shapes.size(); ++i) {
        const SBatchTracerShape& s = m_Shapes[i];
        const bool marked = ((s.m_User >> 16) & mask) != 0;
        draw->DrawShape(s, shade(marked ? vec4(0.8f, 0.2f, 0.2f, 0.7f) : vec4(0.2f, 0.8f, 0.2f, 0.7f), i));
    }
}
