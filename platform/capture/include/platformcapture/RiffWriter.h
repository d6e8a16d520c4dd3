#pragma once
// A small RIFF file writer (the shape of the multimedia file functions the
// recorders were written for): nested chunks whose sizes are fixed when they
// are closed, and a later look-up of a chunk to patch its contents.
#include "platformcapture/Export.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

class PLATFORMCAPTURE_API CRiffWriter {
public:
    CRiffWriter() = default;
    ~CRiffWriter();
    CRiffWriter(const CRiffWriter&) = delete;
    CRiffWriter& operator=(const CRiffWriter&) = delete;

    /// Creates (or empties) the file for writing and reading.
    bool Create(const char* path);
    bool IsOpen() const { return m_File != nullptr; }
    /// Opens a chunk ("RIFF" and "LIST" take a form type).
    bool BeginChunk(uint32_t id, uint32_t formType = 0);
    /// Fixes the innermost open chunk's size and pads it to an even length.
    bool EndChunk();
    bool Write(const void* data, size_t size);
    bool WriteU32(uint32_t value);
    /// Offset of the next byte written.
    uint64_t Tell() const;
    /// Writes `size` bytes at an absolute offset, then returns to the end.
    bool Patch(uint64_t offset, const void* data, size_t size);
    /// Offset of the data of chunk `id` inside the top-level "RIFF" chunk
    /// (searched in the file); -1 when absent.
    int64_t FindChunkData(uint32_t id);
    /// Closes the open chunks and the file; false when a write failed.
    bool Close();

private:
    std::FILE* m_File = nullptr;
    bool m_Failed = false;
    std::vector<uint64_t> m_Open; ///< offsets of the size fields of open chunks
};
