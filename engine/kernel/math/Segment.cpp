// Segment queries: sphere, box slabs, cylinder, capsule, ellipsoid.
#include "enginecore/math/Segment.h"

#include "enginecore/math/Aabb.h"

#include <cfloat>
#include <cmath>

namespace {

// Hit parameter along n = e - s (0 at the start, 1 at the end); false on a miss.
bool sphere_param(const vec3& s, const vec3& e, const vec3& center, float radius, float& out)
{
    const vec3 n = e - s;
    const float h = n.dot(n);
    if (h < 1e-6f)
        return false;
    const vec3 m = s - center;
    const float c = m.dot(m) - radius * radius;
    const float b = m.dot(n);
    if (c > 0.0f && b > 0.0f)
        return false; // outside and moving away
    const float disc = b * b - c * h;
    if (disc < 0.0f)
        return false;
    float t = -b - std::sqrt(disc);
    if (t < 0.0f)
        t = 0.0f; // a start inside hits at once
    if (t > h)
        return false;
    out = t / h;
    return true;
}

struct slab_result {
    vec3 dir;
    float tmin = 0.0f;
    int face = -1; // axis of the entered face, -1 when none
    bool positive = false;
};

bool slab_walk(const vec3& s, const vec3& e, const aabb& box, slab_result& out)
{
    const vec3 d = e - s;
    const float len = d.length();
    if (len < 1e-6f)
        return false;
    const vec3 dir = d / len;
    const vec3 rel = s - box.center;
    float tmin = 0.0f, tmax = FLT_MAX;
    int face = -1;
    bool positive = false;
    for (int i = 0; i < 3; ++i) {
        const float ext = box.half[i];
        if (std::fabs(dir[i]) >= 1e-6f) {
            const float t1 = (-ext - rel[i]) / dir[i];
            const float t2 = (ext - rel[i]) / dir[i];
            const float tn = std::fmin(t1, t2), tf = std::fmax(t1, t2);
            if (tn > tmin) {
                tmin = tn;
                face = i;
                positive = t1 > t2;
            }
            tmax = std::fmin(tmax, tf);
            if (len < tmin)
                return false;
        }
        else if (rel[i] < -ext || rel[i] > ext) {
            return false; // parallel to the slab and outside it
        }
        if (tmin > tmax)
            return false;
    }
    out.dir = dir;
    out.tmin = tmin;
    out.face = face;
    out.positive = positive;
    return true;
}

vec3 face_normal(const slab_result& r)
{
    vec3 n;
    n[r.face] = r.positive ? 1.0f : -1.0f;
    return n;
}

struct axis_terms {
    float alpha, beta, delta, nu, mu, kappa, gamma;
    vec3 n, p;
};

axis_terms make_terms(const vec3& s, const vec3& e, const vec3& center, const vec3& axis, float radius, float length)
{
    axis_terms k;
    k.p = center - axis * (length * 0.5f);
    const vec3 d = axis * length;
    const vec3 m = s - k.p;
    k.n = e - s;
    k.alpha = m.dot(d);
    k.beta = k.n.dot(d);
    k.delta = length * length; // the axis is taken to be of unit length
    k.nu = k.n.dot(k.n);
    k.mu = m.dot(k.n);
    k.kappa = m.dot(m) - radius * radius;
    k.gamma = k.delta * k.kappa - k.alpha * k.alpha;
    return k;
}

bool cylinder_param(const vec3& s, const vec3& e, const vec3& center, const vec3& axis, float radius, float length,
                    float& out)
{
    const axis_terms k = make_terms(s, e, center, axis, radius, length);
    const float al = k.alpha, be = k.beta, de = k.delta, nu = k.nu, mu = k.mu, ka = k.kappa;
    if (al < 0.0f && al + be < 0.0f)
        return false;
    if (al > de && al + be > de)
        return false;

    const float a = de * nu - be * be;
    if (std::fabs(a) < 1e-5f) {
        // Parallel to the axis.
        if (k.gamma > 0.0f)
            return false;
        if (al < 0.0f)
            out = -mu / nu;
        else if (al > de)
            out = (be - mu) / nu;
        else
            out = 0.0f;
        return true;
    }
    const float b = de * mu - be * al;
    const float disc = b * b - a * k.gamma;
    if (disc < 0.0f)
        return false;
    float t = (-b - std::sqrt(disc)) / a;

    if (al + t * be < 0.0f) {
        // Entry beyond the P cap: the segment may still cross the cap's disc.
        if (!(be > 0.0f && al <= 0.0f && al >= -be))
            return false;
        t = -al / be;
        if (!(ka + t * (2.0f * mu + t * nu) <= 0.0f))
            return false;
    }
    else if (al + t * be > de) {
        if (!(be < 0.0f && al >= de && be <= de - al))
            return false;
        t = (de - al) / be;
        if (!(ka + de - 2.0f * al + t * (2.0f * (mu - be) + t * nu) <= 0.0f))
            return false;
    }
    else if (!(t >= 0.0f && t <= 1.0f)) {
        return false;
    }
    out = t;
    return true;
}

bool cap_sphere_param(const vec3& s, const vec3& n, float nu, const vec3& center, float radius, float& out)
{
    const vec3 m = s - center;
    const float f = m.dot(m) - radius * radius;
    const float g = m.dot(n);
    if (f > 0.0f && g > 0.0f)
        return false;
    if (nu <= 1e-8f) {
        // A segment of no length: only a start inside the sphere hits.
        if (!(f <= 0.0f))
            return false;
        out = 0.0f;
        return true;
    }
    const float disc = g * g - f * nu;
    if (disc < 0.0f)
        return false;
    float t = (-g - std::sqrt(disc)) / nu;
    if (t < 0.0f)
        t = 0.0f;
    if (!(t <= 1.0f))
        return false;
    out = t;
    return true;
}

bool capsule_param(const vec3& s, const vec3& e, const vec3& center, const vec3& axis, float radius, float length,
                   float& out)
{
    const axis_terms k = make_terms(s, e, center, axis, radius, length);
    const float al = k.alpha, be = k.beta, de = k.delta, nu = k.nu, mu = k.mu;
    const float rho = radius * length;
    if (al < -rho && al + be < -rho)
        return false;
    if (al > de + rho && al + be > de + rho)
        return false;

    const float a = de * nu - be * be;
    if (std::fabs(a) < 1e-6f) {
        // Parallel to the axis and within the radius: a start beyond an end of
        // the axis meets that end's half-sphere first (not the plane through the
        // sphere's centre, which lies inside the capsule); a start beside the
        // axis segment is inside and hits at once.
        if (k.gamma > 0.0f)
            return false;
        if (al < 0.0f)
            return cap_sphere_param(s, k.n, nu, k.p, radius, out);
        if (al > de)
            return cap_sphere_param(s, k.n, nu, k.p + axis * length, radius, out);
        out = 0.0f;
        return true;
    }
    const float b = de * mu - be * al;
    const float disc = b * b - a * k.gamma;
    if (disc < 0.0f)
        return false;
    const float t = (-b - std::sqrt(disc)) / a;
    const float y = al + t * be;
    if (y >= 0.0f && y <= de) {
        if (t < 0.0f || t > 1.0f)
            return false;
        out = t;
        return true;
    }
    if (y < 0.0f)
        return cap_sphere_param(s, k.n, nu, k.p, radius, out);
    if (y > de)
        return cap_sphere_param(s, k.n, nu, k.p + axis * length, radius, out);
    return false; // not a number
}

} // namespace

namespace segment {

bool hit_sphere(const vec3& s, vec3& e, const vec3& center, float radius)
{
    float t;
    if (!sphere_param(s, e, center, radius, t))
        return false;
    e = s + (e - s) * t;
    return true;
}

bool test_sphere(const vec3& s, const vec3& e, const vec3& center, float radius)
{
    float t;
    return sphere_param(s, e, center, radius, t);
}

bool hit_box_with_normal(const vec3& s, vec3& e, const aabb& box, vec3& normal)
{
    slab_result r;
    if (!slab_walk(s, e, box, r) || r.tmin == 0.0f)
        return false;
    e = s + r.dir * r.tmin;
    normal = face_normal(r);
    return true;
}

bool hit_box(const vec3& s, vec3& e, const aabb& box)
{
    slab_result r;
    if (!slab_walk(s, e, box, r) || r.tmin == 0.0f)
        return false;
    e = s + r.dir * r.tmin;
    return true;
}

bool hit_box_or_inside(const vec3& s, vec3& e, const aabb& box)
{
    slab_result r;
    if (!slab_walk(s, e, box, r))
        return false;
    e = s + r.dir * r.tmin;
    return true;
}

bool hit_box_with_normal_or_inside(const vec3& s, vec3& e, const aabb& box, vec3& normal)
{
    slab_result r;
    if (!slab_walk(s, e, box, r))
        return false;
    e = s + r.dir * r.tmin;
    normal = r.face >= 0 ? face_normal(r) : -r.dir;
    return true;
}

bool hit_cylinder(const vec3& s, vec3& e, const vec3& center, const vec3& axis, float radius, float length)
{
    float t;
    if (!cylinder_param(s, e, center, axis, radius, length, t))
        return false;
    e = s + (e - s) * t;
    return true;
}

bool test_cylinder(const vec3& s, const vec3& e, const vec3& center, const vec3& axis, float radius, float length)
{
    float t;
    return cylinder_param(s, e, center, axis, radius, length, t);
}

bool hit_capsule(const vec3& s, vec3& e, const vec3& center, const vec3& axis, float radius, float length)
{
    float t;
    if (!capsule_param(s, e, center, axis, radius, length, t))
        return false;
    e = s + (e - s) * t;
    return true;
}

bool test_capsule(const vec3& s, const vec3& e, const vec3& center, const vec3& axis, float radius, float length)
{
    float t;
    return capsule_param(s, e, center, axis, radius, length, t);
}

bool hit_ellipsoid(const vec3& s, vec3& e, const vec3& center, const vec3& inv_radii)
{
    const vec3 m = vec3::mul(s - center, inv_radii);
    const vec3 n = vec3::mul(e - center, inv_radii) - m;
    const float nn = n.dot(n);
    if (nn < 1e-6f)
        return false;
    const float b = n.dot(m);
    const float disc = b * b - (m.dot(m) - 1.0f) * nn;
    if (disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    const float t1 = (-b - root) / nn, t2 = (-b + root) / nn;
    if (t1 > 1.0f || t2 < 0.0f)
        return false;
    float t;
    if (t1 < 0.0f) {
        if (t2 > 1.0f)
            return false; // both ends inside
        t = t2;
    }
    else {
        t = t1;
    }
    e = s + (e - s) * t;
    return true;
}

void closest_point(vec3& q, const vec3& p, const vec3& a, const vec3& b)
{
    const vec3 ab = b - a;
    const float g = ab.dot(p - a);
    if (g <= 0.0f) {
        q = a;
        return;
    }
    const float l = ab.dot(ab);
    q = g >= l ? b : a + ab * (g / l);
}

} // namespace segment
