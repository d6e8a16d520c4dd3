// Operators that take or make a mtx44 (row-major, column vectors multiplied
// on the right, angles in degrees). The kernel's matrix routines compute the
// products, rotations, frame and inverse; a singular matrix is not tested
// and gives infinities and NaNs.
#include "OperatorTemplates.inl"

namespace parser {

namespace {

mtx44 scaling(float x, float y, float z)
{
    mtx44 m;
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    return m;
}

mtx44 translation(float x, float y, float z)
{
    mtx44 m;
    m.set_translation(vec3(x, y, z));
    return m;
}

} // namespace

template <>
struct op2_impl<OP_mul, mtx44, mtx44, mtx44> {
    static void apply(mtx44& o, const mtx44& a, const mtx44& b) { mtx44::multiply(o, a, b); }
};
template <>
struct op1_impl<OP_scaling, mtx44, float> {
    static void apply(mtx44& o, float s) { o = scaling(s, s, s); }
};
template <>
struct op3_impl<OP_scaling, mtx44, float, float, float> {
    static void apply(mtx44& o, float x, float y, float z) { o = scaling(x, y, z); }
};
template <>
struct op1_impl<OP_scaling, mtx44, vec3> {
    static void apply(mtx44& o, const vec3& v) { o = scaling(v.x, v.y, v.z); }
};
template <>
struct op2_impl<OP_rotation, mtx44, vec3, float> {
    static void apply(mtx44& o, const vec3& axis, float angle) { o.set_rotation(angle, axis); }
};
template <>
struct op3_impl<OP_rotation, mtx44, float, float, float> {
    static void apply(mtx44& o, float a, float b, float c) { o.set_rotation_xyz(a, b, c); }
};
template <>
struct op3_impl<OP_translation, mtx44, float, float, float> {
    static void apply(mtx44& o, float x, float y, float z) { o = translation(x, y, z); }
};
template <>
struct op1_impl<OP_translation, mtx44, vec3> {
    static void apply(mtx44& o, const vec3& v) { o = translation(v.x, v.y, v.z); }
};
// The inverse of the frame at the position looking along the direction: it
// maps a point to its coordinates in that frame.
template <>
struct op2_impl<OP_orientation, mtx44, vec3, vec3> {
    static void apply(mtx44& o, const vec3& direction, const vec3& position)
    {
        // The up hint is Y unless the direction, before any normalisation,
        // lies (almost) along it; a NaN switches to Z as well.
        const float k = direction.dot(vec3(0.0f, 1.0f, 0.0f));
        const vec3 up = (k > 0.9999f || !(k >= -0.9999f)) ? vec3(0.0f, 0.0f, 1.0f) : vec3(0.0f, 1.0f, 0.0f);
        o.set_frame(position, direction, up);
        o.invert();
    }
};
template <>
struct op1_impl<OP_transpose, mtx44, mtx44> {
    static void apply(mtx44& o, const mtx44& a)
    {
        o = a;
        o.transpose();
    }
};
template <>
struct op1_impl<OP_invert, mtx44, mtx44> {
    static void apply(mtx44& o, const mtx44& a)
    {
        o = a;
        o.invert();
    }
};
template <>
struct op2_impl<OP_mulp, vec3, mtx44, vec3> {
    static void apply(vec3& o, const mtx44& m, const vec3& p) { o = m.transform_point(p); }
};
template <>
struct op2_impl<OP_mulv, vec3, mtx44, vec3> {
    static void apply(vec3& o, const mtx44& m, const vec3& v) { o = m.transform_vector(v); }
};
template <>
struct op2_impl<OP_mulp, vec4, mtx44, vec4> {
    static void apply(vec4& o, const mtx44& m, const vec4& v) { o = m.transform(v); }
};

} // namespace parser

EXPR_MATRIX_OPERATORS(EXPR_INSTANTIATE_OP1, EXPR_INSTANTIATE_OP2, EXPR_INSTANTIATE_OP3, EXPR_INSTANTIATE_SEL)
