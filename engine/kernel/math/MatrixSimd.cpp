// Four-lane forms of the affine products. Each output row is a sum of the
// right-hand rows scaled by one left-hand element, added in the same order as
// the scalar routines, so both forms give the same values.
#include "enginecore/math/Mtx34.h"
#include "enginecore/math/Mtx44.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>

namespace {

// (-0, -0, -0, w): adding it changes only the translation lane, and leaves the
// other lanes bit for bit as they are (x + -0 == x, also for x = -0).
inline __m128 translation_lane(float w) { return _mm_set_ps(w, -0.0f, -0.0f, -0.0f); }

inline __m128 affine_row(const float* a, __m128 b0, __m128 b1, __m128 b2)
{
    __m128 v = _mm_mul_ps(_mm_set1_ps(a[0]), b0);
    v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(a[1]), b1));
    v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(a[2]), b2));
    return _mm_add_ps(v, translation_lane(a[3]));
}

} // namespace

void mtx34::multiply_simd(mtx34& dst, const mtx34& a, const mtx34& b)
{
    // Unaligned loads cost nothing on aligned data and keep a misaligned caller safe.
    const __m128 b0 = _mm_loadu_ps(&b.m[0]);
    const __m128 b1 = _mm_loadu_ps(&b.m[4]);
    const __m128 b2 = _mm_loadu_ps(&b.m[8]);
    const __m128 r0 = affine_row(&a.m[0], b0, b1, b2);
    const __m128 r1 = affine_row(&a.m[4], b0, b1, b2);
    const __m128 r2 = affine_row(&a.m[8], b0, b1, b2);
    _mm_storeu_ps(&dst.m[0], r0);
    _mm_storeu_ps(&dst.m[4], r1);
    _mm_storeu_ps(&dst.m[8], r2);
}

void mtx44::multiply_mtx34_simd(mtx44& dst, const mtx44& a, const mtx34& b)
{
    const __m128 b0 = _mm_loadu_ps(&b.m[0]);
    const __m128 b1 = _mm_loadu_ps(&b.m[4]);
    const __m128 b2 = _mm_loadu_ps(&b.m[8]);
    const __m128 r0 = affine_row(&a.m[0], b0, b1, b2);
    const __m128 r1 = affine_row(&a.m[4], b0, b1, b2);
    const __m128 r2 = affine_row(&a.m[8], b0, b1, b2);
    const __m128 r3 = affine_row(&a.m[12], b0, b1, b2);
    _mm_storeu_ps(&dst.m[0], r0);
    _mm_storeu_ps(&dst.m[4], r1);
    _mm_storeu_ps(&dst.m[8], r2);
    _mm_storeu_ps(&dst.m[12], r3);
}

#else // no four-lane unit: the scalar routines give the same values

void mtx34::multiply_simd(mtx34& dst, const mtx34& a, const mtx34& b) { multiply(dst, a, b); }

void mtx44::multiply_mtx34_simd(mtx44& dst, const mtx44& a, const mtx34& b) { multiply_mtx34(dst, a, b); }

#endif
