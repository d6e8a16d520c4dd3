#pragma once
// One row of a product whose right side is an affine 3x4 transform, shared
// by the 3x4 and 4x4 products so that both sum in the same order and give
// equal values.

namespace mathdetail {

/// `out` = row `a` (four floats) times `b` (three rows of four floats, the
/// bottom row taken as (0, 0, 0, 1)): a[3] only adds to column 3.
inline void affine_row(float* out, const float* a, const float* b)
{
    for (int c = 0; c < 4; ++c) {
        float v = a[0] * b[c] + a[1] * b[4 + c] + a[2] * b[8 + c];
        if (c == 3)
            v += a[3];
        out[c] = v;
    }
}

} // namespace mathdetail
