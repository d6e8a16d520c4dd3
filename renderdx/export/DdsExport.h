#pragma once
// Writing the top level of a texture to a DDS file: the device texture is
// read back through a host-visible buffer and written with its header
// through the file system, to a temporary name renamed over the target once
// complete (a failed export keeps an earlier file whole).
#include <cstdint>

struct RTexture;

namespace rdx {

namespace EExportResult {
enum TYPE : uint32_t {
    OK = 0,
    NOT_SUPPORTED = 0x80070032u,
    INVALID_ARGUMENT = 0x80070057u,
    FAILED = 0x80004005u,
    OUT_OF_MEMORY = 0x8007000Eu,
    NULL_POINTER = 0x80004003u,
};
}

/// The DXGI format a typeless format is written as (others stay).
uint32_t TypelessToTyped(uint32_t dxgi);

/// Row pitch and row count of a DDS image of a DXGI format.
struct SDdsLayout {
    uint64_t m_Pitch;
    uint64_t m_Rows;
};
SDdsLayout DdsLayout(uint32_t dxgi, uint32_t width, uint32_t height);

/// The 128-byte header (with the 20-byte extension: 148) of an image; its length.
uint32_t BuildDdsHeader(uint8_t out[148], uint32_t dxgi, uint32_t width, uint32_t height, uint64_t pitch,
                        uint64_t imageBytes);

/// Writes the texture's top level (of a cube: the first face) as `exportFormat` (0: its own).
EExportResult::TYPE SaveDdsFile(RTexture* texture, const char* path, uint32_t exportFormat);

void RSaveTexture2D(const char* path, RTexture* texture);
void RSaveTexture3D(const char* path, RTexture* texture);
void RSaveTextureCube(const char* path, RTexture* texture);

} // namespace rdx
