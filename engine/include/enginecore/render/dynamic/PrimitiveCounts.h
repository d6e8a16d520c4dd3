#pragma once
// Vertices per primitive count and back, for the program's primitive types:
// 0 points, 1 lines, 2 line strip, 3 triangles, 4 triangle strip, 6 quads
// (four vertices each). Type 5 and types above 6 draw nothing.
#include <cstdint>

namespace PrimitiveCounts {

constexpr uint64_t VerticesOf(uint32_t type, uint64_t primitives)
{
    switch (type) {
    case 0: return primitives;
    case 1: return 2 * primitives;
    case 2: return primitives + 1;
    case 3: return 3 * primitives;
    case 4: return primitives + 2;
    case 6: return 4 * primitives;
    default: return 0;
    }
}

/// Whole primitives in `vertices` vertices (or indices); 0 when too few.
constexpr uint32_t PrimitivesOf(uint32_t type, uint32_t vertices)
{
    switch (type) {
    case 0: return vertices;
    case 1: return vertices / 2;
    case 2: return vertices > 1 ? vertices - 1 : 0;
    case 3: return vertices / 3;
    case 4: return vertices > 2 ? vertices - 2 : 0;
    case 6: return vertices / 4;
    default: return 0;
    }
}

/// Strips restart on a multiple of 8 and carry their last vertices over.
constexpr bool IsStrip(uint32_t type) { return type == 2 || type == 4; }

} // namespace PrimitiveCounts
