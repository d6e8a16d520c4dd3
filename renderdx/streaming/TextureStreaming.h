#pragma once
// The texture streamer: textures of resource packs are made with their small
// levels resident; draws report the levels they want and how far away they
// are, and once per frame the streamer reads the missing levels through the
// resource-loading runtime, builds a high-detail copy when the data is there
// and evicts copies when its memory budget runs out.
//
// Draw recording (any thread) only pushes entries on a lock-free request
// stack; the update, registration, deletion and commands 0-3 run under the
// streaming lock on the frame thread; the runtime's stream thread only
// touches the completed list (under its own lock) and an entry's done flag.
#include "enginecore/render/RendererApi.h"
#include "enginecore/resources/ResourceDataPack.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

struct StreamOp;
struct RTexture;
struct SRenderContext;

namespace rdx {

struct RStreamOp;

/// The level table at the head of a pack texture's resource header, read in
/// place (packed, little-endian).
struct SMipTable {
    const uint8_t* m_Bytes = nullptr;

    uint32_t Width() const;
    uint32_t Height() const;
    uint32_t LevelCount() const; ///< N
    uint32_t CompactFormat() const;
    uint32_t Skipped() const; ///< K
    bool SkipLocked() const;
    uint32_t DataSize() const; ///< S
    bool Compressed() const;
    uint32_t Offset(uint32_t level) const;
    /// Levels a stream-in can add: N - K, 0 when K covers them all.
    uint32_t Streamable() const;
};

/// Largest level count a streamed texture may have.
constexpr uint32_t MAX_STREAM_LEVELS = 16;

struct RStreamEntry {
    RStreamOp* m_Pending = nullptr;
    std::atomic<bool> m_Queued{false}; ///< among this frame's requests now
    CResourceDataPack* m_Pack = nullptr;
    CResourceDataPack::SPart* m_Header = nullptr;
    RTexture* m_Texture = nullptr;
    std::atomic<uint32_t> m_LastRequest{0};
    std::atomic<int32_t> m_Wanted{0};
    int32_t m_Loaded = 0;
    /// Levels of the texture's current copy, read by recording threads.
    std::atomic<int32_t> m_CurrentLevels{0};
    /// Levels a stream-in can add (N - K), kept here so requests need not read the table.
    std::atomic<int32_t> m_Streamable{0};
    bool m_Streaming = false;
    std::atomic<bool> m_Done{false};
    bool m_ShouldStream = false;
    bool m_Deleted = false;
    /// The smallest distance reported this frame: the frame number in the
    /// high half, centimetres in the low half (older frames read as none).
    std::atomic<uint64_t> m_Distance{0};
    uint64_t m_Sequence = 0; ///< registration order
    bool m_Holding = false;  ///< in the streamer's list of entries holding streamed memory
};

/// One read in flight.
struct RStreamOp {
    RStreamEntry* m_Entry = nullptr; ///< null once its entry gave up waiting for it
    StreamOp* m_RuntimeOp = nullptr;
    uint32_t m_ByteCount = 0;
    uint8_t* m_Block = nullptr; ///< data start of the streaming block
    uint64_t m_PreviousMemory = 0;
    uint32_t m_LevelCount = 0;
    bool m_Failed = false;
    RStreamOp* m_Prev = nullptr;
    RStreamOp* m_Next = nullptr;
};

/// The streamer's module-wide state.
struct STextureStreamer {
    std::recursive_mutex m_Lock;
    std::vector<RStreamEntry*> m_Registry;
    std::vector<RTexture*> m_Forced;
    /// Entries that hold streamed memory, in registration order: the only ones eviction can free.
    std::vector<RStreamEntry*> m_Holding;
    uint64_t m_NextSequence = 0;
    uint32_t m_DeletedCount = 0;
    /// Frame of the distances being gathered; each update starts the next.
    std::atomic<uint32_t> m_Frame{1};
    /// Requests of a frame: entries pushed once each into one of two
    /// buffers, taken in turns; a buffer grows by segments that never move.
    static constexpr uint32_t REQUEST_SEGMENT = 1024;
    static constexpr uint32_t REQUEST_SEGMENTS = 1024;
    struct SRequestBuffer {
        std::atomic<std::atomic<RStreamEntry*>*> m_Segments[REQUEST_SEGMENTS] = {};
    };
    SRequestBuffer m_Requests[2];
    /// Bit 32: the buffer that takes pushes; low half: the pushes it has had.
    std::atomic<uint64_t> m_RequestTicket{0};
    ~STextureStreamer();

    std::mutex m_PendingLock;
    RStreamOp* m_PendingHead = nullptr;
    uint32_t m_PendingCount = 0;
    std::mutex m_CompletedLock;
    std::vector<RStreamOp*> m_Completed;

    uint64_t m_Budget = 629145600;
    bool m_FixedBudget = false;
    std::atomic<uint64_t> m_Used{0};
    uint32_t m_DeferredBytes = 0; ///< of the last update (command 8)
    std::atomic<float> m_LowestPriorityDistance{10000.0f};
    int32_t m_NearestStarved = 0x7FFFFFFF;
    std::atomic<uint32_t> m_Now{0};
    bool m_Verbose = false;
    bool m_DumpRequested = false;
    /// How long a release waits for its texture's read, in milliseconds.
    uint32_t m_DeleteWaitMs = 5000;
    /// Work lists of the update (kept to spare allocations).
    std::vector<std::pair<int32_t, RStreamEntry*>> m_Candidates;
    std::vector<RStreamEntry*> m_Taken;
};

/// The streamer of the library (one object; its lists start empty and its locks unlocked).
extern STextureStreamer g_TextureStreamer;
inline STextureStreamer& Streamer() { return g_TextureStreamer; }

/// Operations of the renderer object.
void RRegisterStreamedTexture(uint32_t result[3], RTexture* texture, void* pack, void* entryHeader, void* mipTable,
                              uint32_t ignored);
void RSetStreamingRequest(SRenderContext* context, uint32_t levelCount, float distance);
int64_t RStreamingControl(uint32_t command, void* argument);

/// The entry's priority distance of this frame (0x7FFFFFFF when none was reported).
int32_t PriorityDistance(const RStreamEntry& entry);

/// Before a draw: the context's pending request goes to the textures of its pixel stage.
void ApplyStreamingRequest(SRenderContext& context);
/// A draw's wish for `levels` levels of an entry seen at `distance` centimetres.
void RequestStreamMips(RStreamEntry* entry, int32_t levels, int32_t distance);
/// This frame's requests so far, each entry once; their claims stay until the caller clears m_Queued.
void TakeStreamRequests(std::vector<RStreamEntry*>& out);
/// Requests pushed since they were last taken.
uint32_t PendingStreamRequests();
/// Priority from -3 to 3 of a request at a distance, for the lowest-priority distance.
int32_t StreamPriority(int32_t distance, float lowestPriorityDistance);

/// The per-frame update run by REndFrame; the result is the bytes deferred for want of memory.
uint32_t UpdateTextureStreaming();
/// Called by the texture release before it frees the record.
void DeleteStreamEntry(RTexture* texture);
/// Library teardown: reads cancelled, copies released, entries freed.
void ShutdownTextureStreaming();

/// Streaming memory: a block of n bytes with n in front; null when the budget is used up.
uint8_t* AllocateStreamMemory(uint32_t bytes);
/// Releases a resource's memory value: a block, or a marker that only keeps bytes accounted.
void ReleaseStreamMemory(uint64_t memory);
/// The marker that keeps n bytes accounted without memory.
constexpr uint64_t StreamMemoryMarker(uint32_t bytes) { return (uint64_t(1) << 63) | bytes; }

/// Seconds added to the streamer's clock (tests).
void ShiftStreamingClock(int32_t seconds);

/// The streaming report of command 4 (to a file, or the "Streaming" debug output) and the dump of command 9.
void WriteStreamingReport(const char* path);
void WriteStreamingDump();

} // namespace rdx
