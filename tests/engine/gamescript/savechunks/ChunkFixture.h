#pragma once
// Helpers of the chunk tests: plain (uncompressed) save roots whose bytes can
// be compared, and a way to read a finished save back.
#include "enginecore/gamescript/savechunks/SGChunkImpl.h"
#include "enginecore/gamescript/savechunks/SGChunkStreamMem.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace chunktest {

inline std::unique_ptr<CSGChunk> PlainRoot(int32_t size = 4096, int32_t staging = CSGChunk::DEFAULT_STAGING_SIZE,
                                           bool copyThrough = true)
{
    return std::unique_ptr<CSGChunk>(
        CSGChunk::CreateSaveRoot(new CSGChunkStreamMem(size, false), copyThrough, staging));
}

inline std::unique_ptr<CSGChunk> ZipRoot(int32_t size = 1 << 20)
{
    return std::unique_ptr<CSGChunk>(
        CSGChunk::CreateSaveRoot(new CSGChunkStreamMem(size, true), true, CSGChunk::DEFAULT_STAGING_SIZE));
}

/// The bytes the root's stream hands out (empty when it refuses).
inline std::vector<uint8_t> Bytes(CSGChunk& root)
{
    void* data = nullptr;
    int32_t size = 0;
    if (!root.GetRootStream()->GetData(&data, &size))
        return {};
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
}

inline std::vector<uint8_t> Le32(std::initializer_list<int32_t> words)
{
    std::vector<uint8_t> out;
    for (int32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(uint32_t(w) >> (8 * i)));
    return out;
}

} // namespace chunktest
