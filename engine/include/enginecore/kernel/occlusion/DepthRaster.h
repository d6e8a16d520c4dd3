#pragma once
// Software depth rasteriser of the occlusion test. Occluder triangles come in
// buffer pixel space; each pixel keeps its smallest (nearest) depth. Stateless; calls on different buffers
// are independent. Buffers are width x height floats, row after row, and
// should start on a 16-byte boundary (the reductions and the merge then run
// four lanes at a time with aligned loads).
#include "enginecore/Export.h"
#include "enginecore/math/Vec4.h"

#include <cstdint>

namespace depth_raster {

struct raster_size {
    int32_t width = 0;
    int32_t height = 0;
};

/// Ceiling of v at 1/256 pixel, clamped to [0, limit].
ENGINE_API int32_t snap_pixel(float v, int32_t limit);

/// One row from xa to xb; depth za at x = xa, changing by dzdx per pixel.
ENGINE_API void draw_span(float* row, float xa, float xb, float za, float dzdx, int32_t width);
/// One triangle (x, y in pixels, z depth; w not read). Pixel (i, j) is sampled
/// at (i, j). Drawn only when its winding matches the sign (+1 or -1).
ENGINE_API void draw_triangle(const vec4& v0, const vec4& v1, const vec4& v2, float* buffer, raster_size size,
                              float winding);
/// out(i, j) = min of in's 2x2 block; in is twice as wide and tall as out.
ENGINE_API void reduce_min_2x2(float* out, const float* in, raster_size out_size);
/// The same with the maximum.
ENGINE_API void reduce_max_2x2(float* out, const float* in, raster_size out_size);
/// dst[k] = min(src[k], dst[k]) over the whole buffer.
ENGINE_API void merge_min(float* dst, const float* src, raster_size size);

} // namespace depth_raster
