#pragma once
// Copying back-buffer pixels into caller memory (screenshots).
#include <cstdint>

namespace rdx {

/// Copies min(width, srcWidth) x min(height, srcHeight) pixels of tightly
/// packed source rows (srcBytes per pixel, 1 to 4) into the destination,
/// byte i of each pixel taken from the source byte RGetColorChannel(i) names.
/// The caller has checked the geometry (CheckReadBackGeometry).
/// A source already in blue-green-red order (`sourceIsBgra`) is copied as it is.
void CopyReadBackPixels(const uint8_t* source, uint32_t srcWidth, uint32_t srcHeight, uint32_t srcBytes,
                        uint8_t* destination, uint32_t width, uint32_t height, uint32_t dstBytes, uint64_t rowPitch,
                        bool sourceIsBgra = false);

/// Whether a destination of width x height pixels of bitsPerPixel with that
/// pitch (0: packed) can be written; logs why not.
bool CheckReadBackGeometry(uint32_t width, uint32_t height, uint32_t bitsPerPixel, const void* buffer,
                           uint32_t rowPitch);

} // namespace rdx

namespace rdx {
/// Frees the read-back staging buffer (shutdown).
void DestroyReadBackObjects();
}
