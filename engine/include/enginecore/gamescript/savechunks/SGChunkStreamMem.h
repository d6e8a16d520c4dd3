#pragma once
// CSGChunkStreamMem: the memory stream under save chunks, a fixed block that
// may hold its content in the gzip form. Its length is the high-water mark:
// the furthest position any read or write reached. A write that does not fit
// stores what fits, logs, and marks the stream failed: a failed stream hands
// out nothing, so a truncated save never reaches a file.
#include "enginecore/Export.h"
#include "enginecore/gamescript/savechunks/SGChunk.h"

#include "vfsys/fs/MemFile.h"

class ENGINE_API CSGChunkStreamMem : public fs::memfile, public ISGChunkStreamMem {
public:
    /// An owned, zero-filled block of `size` bytes opened for writing.
    CSGChunkStreamMem(int32_t size, bool compress);
    /// Over the caller's block (never freed): writing zero-fills it first;
    /// reading takes its `size` bytes as they are.
    CSGChunkStreamMem(void* buffer, int32_t size, bool forWriting, bool compress);
    ~CSGChunkStreamMem() override;

    CSGChunkStreamMem(const CSGChunkStreamMem&) = delete;
    CSGChunkStreamMem& operator=(const CSGChunkStreamMem&) = delete;

    uint64_t length() override;
    uint64_t read(void* buffer, uint64_t size) override;
    uint64_t write(const void* buffer, uint64_t size) override;
    void set_eof() override;
    const char* name() override { return "<mem>"; }
    bool IsOpened() const { return m_Opened; }

    uint64_t WriteTo(fs::ifile* file) override;
    bool WriteToFile(const char* nativeName) override;
    bool GetDataCopy(void** data, int32_t* size) override;
    bool GetData(void** data, int32_t* size) override;

    /// Back to an empty stream at position 0 (a plain stream only seeks).
    void Rewind();
    /// As Rewind, for either form: a compressed stream starts a new gzip
    /// member over the block; the failed mark is cleared.
    void Restart();
    /// Reading: the size of the data the stream holds (for a compressed
    /// stream the size its trailer claims); -1 when unknown.
    int64_t GetReadSize() const { return m_ReadSize; }
    /// A write did not fit (or the compressed stream could not end).
    bool IsFailed() const { return m_Failed; }
    void MarkFailed() { m_Failed = true; }
    int32_t GetCapacity() const { return m_Capacity; }

private:
    void RaiseHighWater();
    // Raises the mark, finishes a compressed stream; false when failed.
    bool Settle(const char* func);
    uint64_t StoredLength();

    uint8_t* m_Block = nullptr;
    int32_t m_Capacity = 0;
    int32_t m_HighWater = 0;
    int64_t m_ReadSize = -1;
    bool m_Compress = false;
    bool m_CallersBuffer = false;
    bool m_Opened = false;
    bool m_Failed = false;
};
