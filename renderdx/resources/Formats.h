#pragma once
// Texture-format ids of the renderer interface: the format table with bits
// per pixel and compact indices, the DXGI formats of each id's resource and
// views, their Vulkan equivalents, and surface sizes.
#include <vulkan/vulkan.h>

#include <cstdint>

namespace rdx {

/// One row of the format table. m_Bits is the size the back end computes
/// with: the real texel size (per texel in 4x4 blocks for compressed ids);
/// m_TableBits is the value the interface's table lists.
struct RFormatInfo {
    uint32_t m_Id;
    uint8_t m_Bits;
    uint32_t m_Compact;
    uint8_t m_TableBits;
    const char* m_Name;
};

constexpr uint32_t FORMAT_ROWS = 98;
constexpr uint32_t FORMAT_UNKNOWN = 255;

/// The row of an id or of a compact index; the terminator row (id 255, 0 bits) when there is none.
const RFormatInfo& FormatById(uint32_t id);
const RFormatInfo& FormatByCompact(uint32_t compact);
/// Row i of the table (0-97), or the terminator.
const RFormatInfo& FormatRow(uint32_t index);

bool IsBlockCompressed(uint32_t id);

/// The four DXGI formats of an id: resource, shader view, typed view, sRGB view (0 = not made).
struct SFormatViews {
    uint32_t m_Resource;
    uint32_t m_ShaderView;
    uint32_t m_TypedView;
    uint32_t m_SrgbView;
};
SFormatViews FormatViews(uint32_t id);

/// The id a DXGI format reports as (255 for the others).
uint32_t DxgiToTextureFormat(uint32_t dxgi);
/// Bits per element of a DXGI format (0 outside 1-99).
uint32_t DxgiBitsPerPixel(uint32_t dxgi);

/// The Vulkan format and aspect of a DXGI format (VK_FORMAT_UNDEFINED when
/// it has none). Typeless depth formats name their depth-stencil format; the
/// view formats that read one part of it name that aspect. A8 reads as R8
/// with the swizzle of `NeedsAlphaSwizzle`.
struct SVkFormat {
    VkFormat m_Format;
    VkImageAspectFlags m_Aspect;
};
SVkFormat DxgiToVk(uint32_t dxgi);
bool NeedsAlphaSwizzle(uint32_t dxgi);

/// Bytes of a width x height surface of an id, in 64 bits (0 for ids without a size).
uint64_t SurfaceBytes(uint32_t id, uint64_t width, uint64_t height);
/// Bytes of one row of texels (of 4x4 blocks for compressed ids) and rows of a level.
uint64_t RowBytes(uint32_t id, uint32_t width);
uint32_t RowCount(uint32_t id, uint32_t height);

} // namespace rdx
