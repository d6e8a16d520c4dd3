#pragma once
// Many parallel rays at once against a small gathered set of world triangles
// and primitive shapes (spheres, boxes, cylinders, capsules, ellipsoids).
// A tracer belongs to one owner on the simulation thread; it holds no lock.
#include "enginecore/Export.h"
#include "enginecore/math/Extents.h"
#include "enginecore/math/Mtx34.h"
#include "enginecore/math/Vec3.h"
#include "enginecore/math/Vec4.h"

#include "ksl/vector.h"

#include <cstdint>

struct SBatchTracerTriangle {
    vec3 m_A;
    vec3 m_B;
    vec3 m_C;
    vec3 m_Normal;
    uint32_t m_User = 0; ///< upper 16 bits: flags compared with the debug mask
};

namespace EBatchTracerShape {
enum TYPE : uint8_t {
    SPHERE = 0,
    BOX = 1,
    CYLINDER = 2,
    CAPSULE = 3,
    ELLIPSOID = 4,
};
} // namespace EBatchTracerShape

struct SBatchTracerShape {
    mtx34 m_Placement; ///< translation: the centre; column lengths: the sizes
    uint32_t m_User = 0;
    uint8_t m_Kind = EBatchTracerShape::SPHERE;
};

struct SBatchTracerHit {
    vec3 m_Position;
    vec3 m_Normal;
    uint32_t m_User = 0;
    bool m_Hit = false;
};

/// The debug drawing a tracer uses; absent (null) draws nothing.
class ENGINE_API IBatchTracerDebugDraw {
public:
    virtual ~IBatchTracerDebugDraw() = default;
    virtual void DrawLine(const vec3& from, const vec3& to, const vec4& colour, float width) = 0;
    virtual void DrawTriangle(const vec3& a, const vec3& b, const vec3& c, const vec4& colour, bool flag) = 0;
    virtual void DrawShape(const SBatchTracerShape& shape, const vec4& colour) = 0;
};

class ENGINE_API IBatchTracer {
public:
    virtual ~IBatchTracer() = default;
    /// One ray per origin along direction x length; false (hits untouched)
    /// for no origins, a zero or non-finite direction or origin, or a length
    /// that is not above 0.
    virtual bool TraceBatch(const ksl::vector<vec3>& origins, const vec3& direction, float length,
                            ksl::vector<SBatchTracerHit>& hits) = 0;
    /// One ray against the triangle snapshot only.
    virtual bool TraceRay(const vec3& origin, const vec3& direction, float length, vec3& hitPosition, bool& hit) = 0;
    virtual uint32_t GetShapeCount() const = 0;
    virtual uint32_t GetTriangleCount() const = 0;
    virtual ksl::vector<SBatchTracerTriangle>& GetTriangles() = 0;
    virtual void SnapshotTriangles() = 0;
    virtual const extents& GetExtents() const = 0;
    virtual void DebugDraw(uint32_t mask, bool flag, bool bothSides) = 0;
    virtual void Clear() = 0;
};

class ENGINE_API BatchTracer final : public IBatchTracer {
public:
    BatchTracer();
    ~BatchTracer() override;
    BatchTracer(const BatchTracer&) = delete;
    BatchTracer& operator=(const BatchTracer&) = delete;

    bool TraceBatch(const ksl::vector<vec3>& origins, const vec3& direction, float length,
                    ksl::vector<SBatchTracerHit>& hits) override;
    bool TraceRay(const vec3& origin, const vec3& direction, float length, vec3& hitPosition, bool& hit) override;
    uint32_t GetShapeCount() const override { return m_Shapes.size(); }
    uint32_t GetTriangleCount() const override { return m_Triangles.size(); }
    ksl::vector<SBatchTracerTriangle>& GetTriangles() override { return m_Triangles; }
    void SnapshotTriangles() override;
    const extents& GetExtents() const override { return m_Extents; }
    void DebugDraw(uint32_t mask, bool flag, bool bothSides) override;
    void Clear() override;

    ksl::vector<SBatchTracerShape>& GetShapes() { return m_Shapes; }
    void SetExtents(const extents& box) { m_Extents = box; }

    /// The process-wide collision debug switch (shared with the mesh collision tests).
    static void SetCollisionDebug(bool on);
    static bool GetCollisionDebug();
    /// Where debug lines and shapes go; null draws nothing.
    static void SetDebugDraw(IBatchTracerDebugDraw* draw);

private:
    ksl::vector<SBatchTracerShape> m_Shapes;
    ksl::vector<SBatchTracerTriangle> m_Triangles;
    ksl::vector<SBatchTracerTriangle> m_Snapshot;
    extents m_Extents;
    struct SWork;
    SWork* m_Work; ///< per-trace working storage, kept between traces
};
