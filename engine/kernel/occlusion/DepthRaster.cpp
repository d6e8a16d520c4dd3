// Occlusion depth rasteriser: spans, triangles, 2x2 reductions and merging.
#include "enginecore/kernel/occlusion/DepthRaster.h"

#include <cstddef>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#define DEPTH_RASTER_SSE 1
#include <xmmintrin.h>
#endif

namespace depth_raster {

int32_t snap_pixel(float v, int32_t limit)
{
    // (255 - trunc(-256 v)) >> 8 is the ceiling of v at 1/256 pixel. The
    // truncation is clamped first so that huge or NaN coordinates cannot make an
    // undefined conversion or overflow the subtraction.
    const float f = -256.0f * v;
    int32_t t;
    if (!(f == f))
        t = 0;
    else if (f >= 2147483520.0f)
        t = 2147483520; // largest float below 2^31
    else if (f <= -2147483392.0f)
        t = -2147483392; // keeps 255 - t in range
    else
        t = static_cast<int32_t>(f);
    int32_t p = (255 - t) >> 8;
    if (p < 0)
        p = 0;
    if (p > limit)
        p = limit;
    return p;
}

void draw_span(float* row, float xa, float xb, float za, float dzdx, int32_t width)
{
    int32_t x0 = snap_pixel(xa, width);
    int32_t x1 = snap_pixel(xb, width);
    if (x0 > x1)
        std::swap(x0, x1);
    if (x0 == x1)
        return;
    float z = za + (static_cast<float>(x0) - xa) * dzdx;
    for (int32_t x = x0; x < x1; ++x) {
        if (z <= row[x])
            row[x] = z;
        z += dzdx;
    }
}

void draw_triangle(const vec4& v0, const vec4& v1, const vec4& v2, float* buffer, raster_size size, float winding)
{
    if (buffer == nullptr || size.width <= 0 || size.height <= 0)
        return;
    const vec4* t = &v0;
    const vec4* m = &v1;
    const vec4* b = &v2;
    float w = winding;
    // Sort by y; every swap flips the winding sign, so culling follows the
    // winding of the vertices as passed.
    if (t->y > m->y) {
        std::swap(t, m);
        w = -w;
    }
    if (t->y > b->y) {
        std::swap(t, b);
        w = -w;
    }
    if (m->y > b->y) {
        std::swap(m, b);
        w = -w;
    }

    const int32_t r0 = snap_pixel(t->y, size.height);
    const int32_t r2 = snap_pixel(b->y, size.height);
    if (r0 >= r2)
        return;

    const float area = (b->y - t->y) * (m->x - t->x) - (m->y - t->y) * (b->x - t->x);
    // A zero-area triangle covers nothing; drawing it would divide by zero and
    // could write an infinite depth.
    if (!(area * w >= 0.0f) || area == 0.0f)
        return;
    const float dzdx = ((b->y - t->y) * (m->z - t->z) - (b->z - t->z) * (m->y - t->y)) / area;

    // Long edge T->B.
    const float kx = (b->x - t->x) / (b->y - t->y);
    const float kz = (b->z - t->z) / (b->y - t->y);
    const float dy0 = static_cast<float>(r0) - t->y;
    float x_long = t->x + dy0 * kx;
    float z_long = t->z + dy0 * kz;

    const int32_t r1 = snap_pixel(m->y, size.height);
    const std::size_t stride = static_cast<std::size_t>(size.width);
    int32_t r = r0;
    if (r < r1) {
        const float k = (m->x - t->x) / (m->y - t->y);
        float x_short = t->x + dy0 * k;
        for (; r < r1; ++r) {
            draw_span(buffer + static_cast<std::size_t>(r) * stride, x_long, x_short, z_long, dzdx, size.width);
            x_long += kx;
            z_long += kz;
            x_short += k;
        }
    }
    if (r < r2) {
        const float k = (b->x - m->x) / (b->y - m->y);
        float x_short = m->x + (static_cast<float>(r1) - m->y) * k;
        for (; r < r2; ++r) {
            draw_span(buffer + static_cast<std::size_t>(r) * stride, x_long, x_short, z_long, dzdx, size.width);
            x_long += kx;
            z_long += kz;
            x_short += k;
        }
    }
}

namespace {

inline bool aligned16(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 15u) == 0; }

// The same choice as the four-lane min and max (the second operand on a NaN).
inline float fmin2(float a, float b) { return a < b ? a : b; }
inline float fmax2(float a, float b) { return a > b ? a : b; }

template <bool IsMin>
inline float pick(float a, float b)
{
    return IsMin ? fmin2(a, b) : fmax2(a, b);
}

#if DEPTH_RASTER_SSE
template <bool IsMin>
inline __m128 pick4(__m128 a, __m128 b)
{
    return IsMin ? _mm_min_ps(a, b) : _mm_max_ps(a, b);
}

// Four outputs from two 4-float blocks of each of the two input rows.
template <bool IsMin>
inline __m128 reduce4(__m128 a0, __m128 a1, __m128 b0, __m128 b1)
{
    const __m128 v0 = pick4<IsMin>(a0, b0); // vertical pairs
    const __m128 v1 = pick4<IsMin>(a1, b1);
    const __m128 even = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 odd = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
    return pick4<IsMin>(even, odd);
}
#endif

template <bool IsMin>
void reduce_2x2(float* out, const float* in, raster_size size)
{
    if (out == nullptr || in == nullptr || size.width <= 0 || size.height <= 0)
        return;
    const std::size_t w = static_cast<std::size_t>(size.width);
    const std::size_t h = static_cast<std::size_t>(size.height);
    for (std::size_t j = 0; j < h; ++j) {
        const float* a = in + (2 * j) * (2 * w);
        const float* b = a + 2 * w;
        float* o = out + j * w;
        std::size_t i = 0;
#if DEPTH_RASTER_SSE
        // Eight outputs per step with aligned loads when the layout allows it
        // (16-byte aligned buffers and a width that is a multiple of 8).
        if ((w & 7u) == 0 && aligned16(in) && aligned16(out)) {
            for (; i < w; i += 8) {
                _mm_prefetch(reinterpret_cast<const char*>(a + 2 * i + 64), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(b + 2 * i + 64), _MM_HINT_T0);
                const float* pa = a + 2 * i;
                const float* pb = b + 2 * i;
                _mm_store_ps(
                    o + i, reduce4<IsMin>(_mm_load_ps(pa), _mm_load_ps(pa + 4), _mm_load_ps(pb), _mm_load_ps(pb + 4)));
                _mm_store_ps(o + i + 4, reduce4<IsMin>(_mm_load_ps(pa + 8), _mm_load_ps(pa + 12), _mm_load_ps(pb + 8),
                                                       _mm_load_ps(pb + 12)));
            }
        }
#endif
        for (; i < w; ++i)
            o[i] = pick<IsMin>(pick<IsMin>(a[2 * i], a[2 * i + 1]), pick<IsMin>(b[2 * i], b[2 * i + 1]));
    }
}

} // namespace

void reduce_min_2x2(float* out, const float* in, raster_size out_size) { reduce_2x2<true>(out, in, out_size); }

void reduce_max_2x2(float* out, const float* in, raster_size out_size) { reduce_2x2<false>(out, in, out_size); }

void merge_min(float* dst, const float* src, raster_size size)
{
    if (dst == nullptr || src == nullptr || size.width <= 0 || size.height <= 0)
        return;
    // The count in 64 bits: a large buffer cannot overflow it. Every element is
    // merged, including a tail that is not a multiple of 16.
    const std::size_t count = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
    std::size_t k = 0;
#if DEPTH_RASTER_SSE
    if (aligned16(dst) && aligned16(src)) {
        for (; k + 16 <= count; k += 16)
            for (std::size_t q = 0; q < 16; q += 4)
                _mm_store_ps(dst + k + q, _mm_min_ps(_mm_load_ps(src + k + q), _mm_load_ps(dst + k + q)));
    }
#endif
    for (; k < count; ++k)
        dst[k] = fmin2(src[k], dst[k]);
}

} // namespace depth_raster
