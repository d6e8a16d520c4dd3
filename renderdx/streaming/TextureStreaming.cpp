// Streamed textures: registration, requests from draws, the per-frame
// update with its reads, high-detail copies and evictions, and the commands.
#include "streaming/TextureStreaming.h"

#include "device/Slots.h"
#include "frame/RenderContext.h"
#include "resources/Formats.h"
#include "resources/Textures.h"
#include "vendor/Vendor.h"
#include "vfsys/Log.h"

#include "enginecore/resources/ResourceLoadingRuntime.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <utility>

namespace rdx {

namespace {

constexpr int32_t NO_DISTANCE = 0x7FFFFFFF;
constexpr uint32_t MIP_TABLE_ENTRIES = 23;
constexpr uint32_t COMPLETIONS_PER_UPDATE = 10;
constexpr uint32_t EVICTIONS_PER_UPDATE = 5;
/// How long a reset waits for the runtime to let go of a cancelled read.
constexpr uint32_t CANCEL_WAIT_MS = 2000;

std::atomic<int32_t> s_ClockShift{0};

uint32_t Clock()
{
    using clock = std::chrono::steady_clock;
    static const clock::time_point s_Start = clock::now();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(clock::now() - s_Start).count();
    return static_cast<uint32_t>(seconds + s_ClockShift.load(std::memory_order_relaxed));
}

uint16_t Read16(const uint8_t* at)
{
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
}

uint32_t Read32(const uint8_t* at)
{
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

SMipTable TableOf(const RTexture* texture) { return SMipTable{static_cast<const uint8_t*>(texture->m_MipTable)}; }

Log::ELevel::TYPE TraceLevel() { return Streamer().m_Verbose ? Log::ELevel::INFO : Log::ELevel::DEBG; }

// The streaming priority lives in bits 1-3 of the header's part flags (bits
// 9-11 of its first word), sign and magnitude: 5, 6, 7 stand for -1, -2, -3.
uint8_t PriorityCode(int32_t priority) { return static_cast<uint8_t>(priority >= 0 ? priority : 4 - priority); }

int32_t DecodePriority(uint8_t flags)
{
    const int32_t code = (flags >> 1) & 7;
    return code <= 4 ? code : 4 - code;
}

void SetHeaderPriority(CResourceDataPack::SPart* header, int32_t priority)
{
    std::atomic_ref<uint8_t> flags(header->m_Header.m_PartFlags);
    uint8_t old = flags.load(std::memory_order_relaxed);
    while (!flags.compare_exchange_weak(old, static_cast<uint8_t>((old & ~0x0Eu) | (PriorityCode(priority) << 1)),
                                        std::memory_order_relaxed)) {
    }
}

void RaiseHeaderPriority(CResourceDataPack::SPart* header, int32_t priority)
{
    std::atomic_ref<uint8_t> flags(header->m_Header.m_PartFlags);
    uint8_t old = flags.load(std::memory_order_relaxed);
    while (DecodePriority(old) < priority &&
           !flags.compare_exchange_weak(old, static_cast<uint8_t>((old & ~0x0Eu) | (PriorityCode(priority) << 1)),
                                        std::memory_order_relaxed)) {
    }
}

int32_t HeaderPriority(const CResourceDataPack::SPart* header)
{
    if (header == nullptr)
        return -1;
    std::atomic_ref<uint8_t> flags(const_cast<uint8_t&>(header->m_Header.m_PartFlags));
    return DecodePriority(flags.load(std::memory_order_relaxed));
}

int32_t CurrentLevels(const RTexture* texture)
{
    return static_cast<int32_t>(texture->m_Streamed != nullptr ? texture->m_Streamed->m_Levels : texture->m_Levels);
}

uint64_t Stamped(uint32_t frame, int32_t distance) { return uint64_t(frame) << 32 | uint32_t(distance); }

int32_t DistanceIn(const RStreamEntry& entry, uint32_t frame)
{
    const uint64_t stamped = entry.m_Distance.load(std::memory_order_relaxed);
    return uint32_t(stamped >> 32) == frame ? int32_t(uint32_t(stamped)) : NO_DISTANCE;
}

void SetDistance(RStreamEntry& entry, int32_t distance)
{
    entry.m_Distance.store(Stamped(Streamer().m_Frame.load(std::memory_order_relaxed), distance),
                           std::memory_order_relaxed);
}

/// Keeps the smaller of this frame's distances; a stamp of an older frame counts as none.
void LowerDistance(RStreamEntry& entry, int32_t value)
{
    const uint32_t frame = Streamer().m_Frame.load(std::memory_order_relaxed);
    uint64_t old = entry.m_Distance.load(std::memory_order_relaxed);
    for (;;) {
        if (uint32_t(old >> 32) == frame && int32_t(uint32_t(old)) <= value)
            return;
        if (entry.m_Distance.compare_exchange_weak(old, Stamped(frame, value), std::memory_order_relaxed))
            return;
    }
}

void AddHolding(RStreamEntry& entry)
{
    if (entry.m_Holding)
        return;
    std::vector<RStreamEntry*>& holding = Streamer().m_Holding;
    auto at =
        std::lower_bound(holding.begin(), holding.end(), &entry,
                         [](const RStreamEntry* a, const RStreamEntry* b) { return a->m_Sequence < b->m_Sequence; });
    holding.insert(at, &entry);
    entry.m_Holding = true;
}

void RemoveHolding(RStreamEntry& entry)
{
    if (!entry.m_Holding)
        return;
    std::vector<RStreamEntry*>& holding = Streamer().m_Holding;
    holding.erase(std::find(holding.begin(), holding.end(), &entry));
    entry.m_Holding = false;
}

/// The segment of a request buffer, made by the first push that needs it.
std::atomic<RStreamEntry*>* RequestSegment(STextureStreamer::SRequestBuffer& buffer, uint32_t index)
{
    std::atomic<std::atomic<RStreamEntry*>*>& slot = buffer.m_Segments[index];
    std::atomic<RStreamEntry*>* segment = slot.load(std::memory_order_acquire);
    if (segment != nullptr)
        return segment;
    std::atomic<RStreamEntry*>* made =
        new (std::nothrow) std::atomic<RStreamEntry*>[STextureStreamer::REQUEST_SEGMENT]();
    if (made == nullptr)
        return nullptr;
    if (slot.compare_exchange_strong(segment, made, std::memory_order_acq_rel))
        return made;
    delete[] made;
    return segment;
}

/// Claims the entry and pushes it: an entry already among the requests is not pushed again.
void PushRequest(RStreamEntry* entry)
{
    bool expected = false;
    if (!entry->m_Queued.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
        return;
    STextureStreamer& s = Streamer();
    const uint64_t ticket = s.m_RequestTicket.fetch_add(1, std::memory_order_acq_rel);
    const uint32_t index = static_cast<uint32_t>(ticket);
    constexpr uint32_t capacity = STextureStreamer::REQUEST_SEGMENT * STextureStreamer::REQUEST_SEGMENTS;
    std::atomic<RStreamEntry*>* segment =
        index < capacity ? RequestSegment(s.m_Requests[(ticket >> 32) & 1], index / STextureStreamer::REQUEST_SEGMENT)
                         : nullptr;
    if (segment == nullptr) {
        // No room (a million requests, or no memory for a segment): the
        // request is dropped; the taker stops waiting for its slot.
        entry->m_Queued.store(false, std::memory_order_release);
        return;
    }
    segment[index % STextureStreamer::REQUEST_SEGMENT].store(entry, std::memory_order_release);
}

void AppendPending(RStreamOp* op)
{
    STextureStreamer& s = Streamer();
    std::lock_guard<std::mutex> lock(s.m_PendingLock);
    op->m_Prev = nullptr;
    op->m_Next = s.m_PendingHead;
    if (s.m_PendingHead != nullptr)
        s.m_PendingHead->m_Prev = op;
    s.m_PendingHead = op;
    ++s.m_PendingCount;
}

void RemovePending(RStreamOp* op)
{
    STextureStreamer& s = Streamer();
    std::lock_guard<std::mutex> lock(s.m_PendingLock);
    if (op->m_Prev != nullptr)
        op->m_Prev->m_Next = op->m_Next;
    else if (s.m_PendingHead == op)
        s.m_PendingHead = op->m_Next;
    if (op->m_Next != nullptr)
        op->m_Next->m_Prev = op->m_Prev;
    op->m_Prev = op->m_Next = nullptr;
    --s.m_PendingCount;
}

/// Frees a block without touching the accounting (its bytes stay with a marker).
void FreeBlock(uint8_t* data)
{
    if (data != nullptr)
        std::free(data - 8);
}

/// Gives the pack null as the resource's memory and releases what it held.
/// Memory the pack allocated itself (bit 0) stays the pack's.
void ReleaseResourceMemory(RStreamEntry& entry)
{
    const uint64_t memory = entry.m_Header->m_Memory;
    if ((memory & 1) != 0)
        return;
    entry.m_Pack->OnDemandSetResourceMemory(entry.m_Header, nullptr);
    ReleaseStreamMemory(memory);
    RemoveHolding(entry);
}

void OnStreamEvent(void* argument, StreamStatus::ENUM status, uint32_t)
{
    // Status 0 hands the request's descriptor; the runtime keeps the files of
    // packs with streamed textures open, so there is nothing to open here.
    if (status != StreamStatus::SUCCEEDED && status != StreamStatus::FAILED)
        return;
    RStreamOp* op = static_cast<RStreamOp*>(argument);
    STextureStreamer& s = Streamer();
    std::lock_guard<std::mutex> lock(s.m_CompletedLock);
    op->m_Failed = status == StreamStatus::FAILED;
    if (op->m_Entry != nullptr)
        op->m_Entry->m_Done.store(true, std::memory_order_release);
    s.m_Completed.push_back(op);
}

/// The high-detail copy of the last `count` levels from a finished read.
bool BuildStreamedTexture(RStreamEntry& entry, uint32_t count, const uint8_t* data, uint32_t bytes)
{
    RTexture* texture = entry.m_Texture;
    const SMipTable table = TableOf(texture);
    const uint32_t levels = table.LevelCount();
    if (count == 0 || count > levels)
        return false;
    const uint32_t first = levels - count;
    uint32_t support = 0, sampling = FORMAT_UNKNOWN, rendering = FORMAT_UNKNOWN;
    RGetFormatSupport(table.CompactFormat(), 0, &support, &sampling, &rendering);
    RTextureInitialData initial[MAX_STREAM_LEVELS] = {};
    const uint64_t base = table.Offset(first);
    for (uint32_t j = 0; j < count; ++j) {
        const uint32_t level = first + j;
        const uint32_t w = std::max(1u, table.Width() >> level), h = std::max(1u, table.Height() >> level);
        // Rows in whole blocks (a 6-texel row of a compressed level is two blocks).
        const uint64_t pitch = RowBytes(sampling, w);
        const uint64_t slice = pitch * RowCount(sampling, h);
        const uint64_t at = table.Offset(level) - base;
        if (slice == 0 || slice > UINT32_MAX || at + slice > bytes) {
            LOG_LINE(Log::ELevel::ERRR, "Renderer",
                     "Streamed texture \"%s\": level %u (%" PRIu64 " bytes at %" PRIu64
                     ") lies outside the %u bytes read; no high-detail copy.\n",
                     texture->m_Name.c_str(), level, slice, at, bytes);
            return false;
        }
        initial[j] = {data + at, static_cast<uint32_t>(pitch), static_cast<uint32_t>(slice)};
    }
    RTextureDesc desc{};
    desc.m_Width = std::max(1u, table.Width() >> first);
    desc.m_Height = std::max(1u, table.Height() >> first);
    desc.m_Depth = 1;
    desc.m_LevelCount = count;
    desc.m_Format = sampling;
    desc.m_Format2 = rendering;
    desc.m_Flags = ETextureKind::STATIC;
    desc.m_MemoryCategory = 63;
    desc.m_Name = texture->m_Name.c_str();
    desc.m_InitialData = initial;
    RTexture* copy = RCreateTexture2D(&desc);
    if (copy == nullptr)
        return false;
    if (texture->m_Streamed != nullptr)
        RReleaseTexture(&texture->m_Streamed);
    texture->m_Streamed = copy;
    texture->m_CurrentShaderView = copy->m_ShaderView;
    texture->m_CurrentColourView = copy->m_SrgbShaderView != nullptr ? copy->m_SrgbShaderView : copy->m_ShaderView;
    entry.m_CurrentLevels.store(static_cast<int32_t>(copy->m_Levels), std::memory_order_relaxed);
    return true;
}

void FinishStreamIn(RStreamOp* op)
{
    RStreamEntry* entry = op->m_Entry;
    if (entry != nullptr) {
        if (op->m_Failed)
            LOG_LINE(Log::ELevel::WARN, "Renderer",
                     "Streaming read of \"%s\" failed; it keeps its resident levels until evicted.\n",
                     entry->m_Texture->m_Name.c_str());
        // A failed read leaves the block without data: no copy is made of it.
        else if (!entry->m_Deleted)
            BuildStreamedTexture(*entry, op->m_LevelCount, op->m_Block, op->m_ByteCount);
        FreeBlock(op->m_Block);
        ReleaseStreamMemory(op->m_PreviousMemory);
        entry->m_Pack->OnDemandSetResourceMemory(
            entry->m_Header, reinterpret_cast<void*>(uintptr_t(StreamMemoryMarker(op->m_ByteCount))));
        entry->m_Loaded = static_cast<int32_t>(op->m_LevelCount);
        entry->m_Streaming = false;
        entry->m_Done.store(false, std::memory_order_relaxed);
        entry->m_Pending = nullptr;
        SetDistance(*entry, 0);
        AddHolding(*entry);
    }
    else {
        // Its texture went while the read was out: only the memory is left.
        ReleaseStreamMemory(uint64_t(uintptr_t(op->m_Block)));
    }
    op->m_RuntimeOp->Release();
    RemovePending(op);
    delete op;
}

/// Takes one operation out of the completed list; false when it is not there.
bool TakeCompleted(RStreamOp* op)
{
    STextureStreamer& s = Streamer();
    std::lock_guard<std::mutex> lock(s.m_CompletedLock);
    auto it = std::find(s.m_Completed.begin(), s.m_Completed.end(), op);
    if (it == s.m_Completed.end())
        return false;
    s.m_Completed.erase(it);
    return true;
}

/// Starts a read of the wanted levels. Answers 1 when the budget has no
/// room for it, 3 when the runtime turned it down, else 0.
int32_t StreamInTexture(RStreamEntry& entry, uint32_t& deferred)
{
    if (entry.m_Streaming)
        return 0;
    STextureStreamer& s = Streamer();
    const SMipTable table = TableOf(entry.m_Texture);
    int32_t wanted = entry.m_Wanted.exchange(0, std::memory_order_relaxed);
    const int32_t streamable = static_cast<int32_t>(table.Streamable());
    if (wanted > streamable)
        wanted = streamable;
    if (wanted <= 0)
        return 0;
    const uint32_t levels = table.LevelCount();
    const uint32_t first = levels - static_cast<uint32_t>(wanted);
    const uint32_t offset = table.Offset(first);
    const uint32_t bytes = table.DataSize() - offset;
    if (bytes == 0)
        return 0;
    uint8_t* block = AllocateStreamMemory(bytes);
    if (block == nullptr) {
        deferred += bytes;
        s.m_NearestStarved = std::min(s.m_NearestStarved, PriorityDistance(entry));
        return 1;
    }
    CResourceLoadingRuntime* runtime = CResourceLoadingRuntime::Get();
    RStreamOp* op = new (std::nothrow) RStreamOp;
    if (runtime == nullptr || op == nullptr) {
        delete op;
        ReleaseStreamMemory(uint64_t(uintptr_t(block)));
        return 3;
    }
    op->m_Entry = &entry;
    op->m_RuntimeOp = StreamOp::Create();
    op->m_ByteCount = bytes;
    op->m_Block = block;
    op->m_PreviousMemory = entry.m_Header->m_Memory;
    op->m_LevelCount = static_cast<uint32_t>(wanted);
    AppendPending(op);
    entry.m_Done.store(false, std::memory_order_relaxed);
    entry.m_ShouldStream = false;
    entry.m_Pending = op;
    if (runtime->StreamResource(op->m_RuntimeOp, entry.m_Pack, entry.m_Header, block, &OnStreamEvent, op,
                                HeaderPriority(entry.m_Header), offset, bytes)) {
        entry.m_Streaming = true;
        LOG_LINE(TraceLevel(), "Renderer", "StreamIn - %s (%d)- %d levels, %u bytes\n", entry.m_Texture->m_Name.c_str(),
                 PriorityDistance(entry), wanted, bytes);
        return 0;
    }
    entry.m_Pending = nullptr;
    RemovePending(op);
    op->m_RuntimeOp->Release();
    ReleaseStreamMemory(uint64_t(uintptr_t(block)));
    delete op;
    return 3;
}

int32_t EvictStreamedTexture(RStreamEntry& entry)
{
    if (entry.m_Streaming || entry.m_Deleted || (entry.m_Header->m_Memory & ~uint64_t(1)) == 0)
        return 0;
    ReleaseResourceMemory(entry);
    RTexture* texture = entry.m_Texture;
    if (texture->m_Streamed != nullptr) {
        RReleaseTexture(&texture->m_Streamed);
        texture->m_CurrentShaderView = texture->m_ShaderView;
        texture->m_CurrentColourView =
            texture->m_SrgbShaderView != nullptr ? texture->m_SrgbShaderView : texture->m_ShaderView;
    }
    SetHeaderPriority(entry.m_Header, -3);
    entry.m_Wanted.store(0, std::memory_order_relaxed);
    entry.m_Loaded = 0;
    entry.m_CurrentLevels.store(CurrentLevels(texture), std::memory_order_relaxed);
    LOG_LINE(TraceLevel(), "Renderer", "EVICT %s (%d) @ %p\n", texture->m_Name.c_str(), PriorityDistance(entry),
             static_cast<void*>(texture));
    return 1;
}

/// Cancels every read in flight; completed reads are dropped unbuilt.
void CancelAllReads()
{
    STextureStreamer& s = Streamer();
    CResourceLoadingRuntime* runtime = CResourceLoadingRuntime::Get();
    RStreamOp* op = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.m_PendingLock);
        op = s.m_PendingHead;
        s.m_PendingHead = nullptr;
        s.m_PendingCount = 0;
    }
    while (op != nullptr) {
        RStreamOp* next = op->m_Next;
        if (runtime != nullptr)
            runtime->CancelResource(op->m_RuntimeOp, true);
        // A read that finished just before the cancel may still be in its
        // callback: the runtime holds its reference until that returns.
        bool settled = false;
        for (uint32_t waited = 0; waited < CANCEL_WAIT_MS; ++waited) {
            if (op->m_RuntimeOp->m_References.load() <= 1) {
                settled = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        {
            std::lock_guard<std::mutex> lock(s.m_CompletedLock);
            s.m_Completed.erase(std::remove(s.m_Completed.begin(), s.m_Completed.end(), op), s.m_Completed.end());
            if (RStreamEntry* entry = op->m_Entry) {
                entry->m_Streaming = false;
                entry->m_Done.store(false, std::memory_order_relaxed);
                entry->m_Pending = nullptr;
                if (settled)
                    entry->m_Pack->OnDemandSetResourceMemory(entry->m_Header, nullptr);
                RemoveHolding(*entry);
            }
            op->m_Entry = nullptr;
        }
        if (settled) {
            op->m_RuntimeOp->Release();
            ReleaseStreamMemory(uint64_t(uintptr_t(op->m_Block)));
            delete op;
        }
        else {
            // The runtime never let go: its memory and record are left to it.
            LOG_LINE(Log::ELevel::ERRR, "Renderer",
                     "A cancelled texture read did not stop within %u ms; its %u bytes are abandoned.\n",
                     CANCEL_WAIT_MS, op->m_ByteCount);
        }
        op = next;
    }
    std::lock_guard<std::mutex> lock(s.m_CompletedLock);
    s.m_Completed.clear();
}

bool ValidMipTable(const RTexture& texture, const SMipTable& table, const CResourceDataPack::SPart* header)
{
    const uint32_t levels = table.LevelCount();
    const uint64_t size = table.DataSize();
    const char* why = nullptr;
    const uint32_t bits = FormatByCompact(table.CompactFormat()).m_Bits;
    if (levels == 0 || levels > MAX_STREAM_LEVELS)
        why = "its level count";
    else if (bits == 0)
        why = "its format";
    else if (size > header->m_Header.m_Size)
        why = "its data size";
    for (uint32_t level = 0; why == nullptr && level < levels; ++level) {
        const uint64_t offset = table.Offset(level);
        const uint64_t end = level + 1 < levels ? table.Offset(level + 1) : size;
        const uint64_t w = std::max(1u, table.Width() >> level), h = std::max(1u, table.Height() >> level);
        const uint64_t bytes =
            table.Compressed() ? ((w + 3) / 4) * ((h + 3) / 4) * 2 * bits : w * h * std::max<uint64_t>(bits / 8, 1);
        if (offset > end || end > size || end - offset < bytes)
            why = "its level offsets";
    }
    if (why == nullptr)
        return true;
    LOG_LINE(Log::ELevel::ERRR, "Renderer",
             "Streamed texture \"%s\": the pack's level table does not match %s; it is not streamed.\n",
             texture.m_Name.c_str(), why);
    return false;
}

} // namespace

uint32_t SMipTable::Width() const { return Read16(m_Bytes); }
uint32_t SMipTable::Height() const { return Read16(m_Bytes + 2); }
uint32_t SMipTable::LevelCount() const { return Read16(m_Bytes + 8) & 0x7FFFu; }
uint32_t SMipTable::CompactFormat() const { return Read32(m_Bytes + 12); }
uint32_t SMipTable::Skipped() const { return Read16(m_Bytes + 16) & 0x7FFFu; }
bool SMipTable::SkipLocked() const { return (Read16(m_Bytes + 16) & 0x8000u) != 0; }
uint32_t SMipTable::DataSize() const { return Read32(m_Bytes + 18); }
bool SMipTable::Compressed() const { return (m_Bytes[22] & 1) != 0; }
uint32_t SMipTable::Offset(uint32_t level) const { return Read32(m_Bytes + MIP_TABLE_ENTRIES + 8 * level); }
uint32_t SMipTable::Streamable() const
{
    if (m_Bytes == nullptr)
        return 0;
    const uint32_t levels = LevelCount(), skipped = Skipped();
    return skipped < levels ? levels - skipped : 0;
}

STextureStreamer g_TextureStreamer;

int32_t PriorityDistance(const RStreamEntry& entry)
{
    const uint64_t stamped = entry.m_Distance.load(std::memory_order_relaxed);
    return uint32_t(stamped >> 32) == Streamer().m_Frame.load(std::memory_order_relaxed) ? int32_t(uint32_t(stamped))
                                                                                         : NO_DISTANCE;
}

STextureStreamer::~STextureStreamer()
{
    for (SRequestBuffer& buffer : m_Requests)
        for (std::atomic<std::atomic<RStreamEntry*>*>& segment : buffer.m_Segments)
            delete[] segment.load();
}

void TakeStreamRequests(std::vector<RStreamEntry*>& out)
{
    out.clear();
    STextureStreamer& s = Streamer();
    // Pushes from now on go to the other buffer.
    uint64_t ticket = s.m_RequestTicket.load(std::memory_order_relaxed);
    while (!s.m_RequestTicket.compare_exchange_weak(ticket, ((ticket >> 32) ^ 1) << 32, std::memory_order_acq_rel)) {
    }
    constexpr uint32_t capacity = STextureStreamer::REQUEST_SEGMENT * STextureStreamer::REQUEST_SEGMENTS;
    const uint32_t count = std::min(static_cast<uint32_t>(ticket), capacity);
    STextureStreamer::SRequestBuffer& buffer = s.m_Requests[(ticket >> 32) & 1];
    using clock = std::chrono::steady_clock;
    for (uint32_t i = 0; i < count; ++i) {
        // A push holds its ticket for a moment before it fills its slot; one
        // that could not get memory for its segment never does.
        std::atomic<std::atomic<RStreamEntry*>*>& segment = buffer.m_Segments[i / STextureStreamer::REQUEST_SEGMENT];
        RStreamEntry* entry = nullptr;
        clock::time_point limit{};
        for (bool first = true;; first = false) {
            std::atomic<RStreamEntry*>* slots = segment.load(std::memory_order_acquire);
            if (slots != nullptr) {
                std::atomic<RStreamEntry*>& slot = slots[i % STextureStreamer::REQUEST_SEGMENT];
                entry = slot.load(std::memory_order_acquire);
                if (entry != nullptr) {
                    slot.store(nullptr, std::memory_order_relaxed);
                    break;
                }
            }
            if (first)
                limit = clock::now() + std::chrono::seconds(1);
            else if (clock::now() > limit)
                break;
            std::this_thread::yield();
        }
        if (entry != nullptr)
            out.push_back(entry);
        else
            LOG_LINE(Log::ELevel::ERRR, "Renderer", "Texture streaming request %u of the frame never arrived.\n", i);
    }
}

uint32_t PendingStreamRequests()
{
    return static_cast<uint32_t>(Streamer().m_RequestTicket.load(std::memory_order_relaxed));
}

void ShiftStreamingClock(int32_t seconds) { s_ClockShift.fetch_add(seconds); }

uint8_t* AllocateStreamMemory(uint32_t bytes)
{
    STextureStreamer& s = Streamer();
    const uint64_t used = s.m_Used.load();
    if (!s.m_FixedBudget) {
        const int64_t freeKB = FreeVideoMemoryKB();
        if (freeKB >= 0)
            s.m_Budget = used + uint64_t(freeKB) * 1024;
    }
    if (used + bytes > s.m_Budget)
        return nullptr;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(uint64_t(bytes) + 8));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &bytes, 4);
    s.m_Used.fetch_add(bytes);
    return block + 8;
}

void ReleaseStreamMemory(uint64_t memory)
{
    if (memory == 0 || (memory & 1) != 0)
        return;
    STextureStreamer& s = Streamer();
    uint32_t bytes = 0;
    if ((memory >> 63) != 0) {
        bytes = static_cast<uint32_t>(memory);
    }
    else {
        uint8_t* block = reinterpret_cast<uint8_t*>(uintptr_t(memory)) - 8;
        std::memcpy(&bytes, block, 4);
        std::free(block);
    }
    uint64_t used = s.m_Used.load();
    while (!s.m_Used.compare_exchange_weak(used, used >= bytes ? used - bytes : 0)) {
    }
}

void RRegisterStreamedTexture(uint32_t result[3], RTexture* texture, void* pack, void* entryHeader, void* mipTable,
                              uint32_t)
{
    if (texture == nullptr)
        return;
    if (result != nullptr) {
        result[0] = texture->m_Width;
        result[1] = texture->m_Height;
        result[2] = 1;
    }
    if (texture->m_Levels <= 1 || pack == nullptr || entryHeader == nullptr || mipTable == nullptr)
        return;
    CResourceDataPack::SPart* header = static_cast<CResourceDataPack::SPart*>(entryHeader);
    if (!ValidMipTable(*texture, SMipTable{static_cast<const uint8_t*>(mipTable)}, header))
        return;
    RStreamEntry* entry = new (std::nothrow) RStreamEntry;
    if (entry == nullptr)
        return;
    entry->m_Pack = static_cast<CResourceDataPack*>(pack);
    entry->m_Header = header;
    entry->m_Texture = texture;
    entry->m_CurrentLevels.store(CurrentLevels(texture));
    entry->m_Streamable.store(int32_t(SMipTable{static_cast<const uint8_t*>(mipTable)}.Streamable()));
    entry->m_Distance.store(Stamped(0, NO_DISTANCE));
    SetHeaderPriority(header, -3);
    texture->m_MipTable = mipTable;
    STextureStreamer& s = Streamer();
    std::lock_guard<std::recursive_mutex> lock(s.m_Lock);
    entry->m_Sequence = s.m_NextSequence++;
    s.m_Registry.push_back(entry);
    texture->m_StreamEntry = entry;
}

void RSetStreamingRequest(SRenderContext* context, uint32_t levelCount, float distance)
{
    if (context == nullptr)
        return;
    context->m_StreamingLevels = static_cast<uint8_t>(levelCount);
    int32_t centimetres = NO_DISTANCE;
    if (std::isfinite(distance))
        centimetres = distance >= 2147483520.0f    ? NO_DISTANCE
                      : distance <= -2147483520.0f ? -NO_DISTANCE
                                                   : static_cast<int32_t>(distance);
    context->m_StreamingValue = static_cast<uint32_t>(centimetres);
    context->m_StreamingPending = true;
}

void ApplyStreamingRequest(SRenderContext& context)
{
    if (!context.m_StreamingPending)
        return;
    context.m_StreamingPending = false;
    const uint32_t count = std::min<uint32_t>(context.m_ResourceCounts[0], 16);
    for (uint32_t i = 0; i < count; ++i)
        if (RTexture* texture = context.m_Sources[0][i])
            if (texture->m_StreamEntry != nullptr)
                RequestStreamMips(static_cast<RStreamEntry*>(texture->m_StreamEntry), context.m_StreamingLevels,
                                  static_cast<int32_t>(context.m_StreamingValue));
}

int32_t StreamPriority(int32_t distance, float lowestPriorityDistance)
{
    const double steps = std::trunc(6.0 * double(distance) / double(lowestPriorityDistance));
    return static_cast<int32_t>(std::clamp(3.0 - steps, -3.0, 3.0));
}

void RequestStreamMips(RStreamEntry* entry, int32_t levels, int32_t distance)
{
    if (entry == nullptr)
        return;
    STextureStreamer& s = Streamer();
    const int32_t streamable = entry->m_Streamable.load(std::memory_order_relaxed);
    levels = std::clamp(levels, 0, streamable);
    LowerDistance(*entry, distance);
    if (levels > entry->m_CurrentLevels.load(std::memory_order_relaxed)) {
        entry->m_Wanted.store(levels, std::memory_order_relaxed);
        RaiseHeaderPriority(entry->m_Header,
                            StreamPriority(distance, s.m_LowestPriorityDistance.load(std::memory_order_relaxed)));
        PushRequest(entry);
    }
    entry->m_LastRequest.store(s.m_Now.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

uint32_t UpdateTextureStreaming()
{
    STextureStreamer& s = Streamer();
    std::lock_guard<std::recursive_mutex> lock(s.m_Lock);
    uint32_t deferred = 0;
    const uint32_t now = Clock();
    s.m_Now.store(now, std::memory_order_relaxed);
    bool exhausted = false;
    std::vector<RStreamEntry*>& requests = s.m_Taken;
    TakeStreamRequests(requests);
    if (!requests.empty() || !s.m_Forced.empty()) {
        std::vector<std::pair<int32_t, RStreamEntry*>>& candidates = s.m_Candidates;
        candidates.clear();
        const uint32_t frame = s.m_Frame.load(std::memory_order_relaxed);
        for (RStreamEntry* entry : requests) {
            if (!entry->m_Deleted && !entry->m_Streaming) {
                const int32_t wanted = entry->m_Wanted.load(std::memory_order_relaxed);
                entry->m_Wanted.store(0, std::memory_order_relaxed);
                const int32_t streamable = entry->m_Streamable.load(std::memory_order_relaxed);
                if (wanted > entry->m_CurrentLevels.load(std::memory_order_relaxed) && streamable > 0 &&
                    (streamable > entry->m_Loaded || (entry->m_Header->m_Memory & ~uint64_t(1)) == 0)) {
                    entry->m_ShouldStream = true;
                    entry->m_Wanted.store(streamable, std::memory_order_relaxed);
                }
                if (entry->m_ShouldStream)
                    candidates.emplace_back(DistanceIn(*entry, frame), entry);
            }
            entry->m_Queued.store(false, std::memory_order_release);
        }
        std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (RTexture* texture : s.m_Forced) {
            RStreamEntry* entry = static_cast<RStreamEntry*>(texture->m_StreamEntry);
            const int32_t streamable = static_cast<int32_t>(TableOf(texture).Streamable());
            if (entry == nullptr || entry->m_Streaming || entry->m_Loaded == streamable)
                continue;
            candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                            [entry](const auto& c) { return c.second == entry; }),
                             candidates.end());
            entry->m_Wanted.store(streamable, std::memory_order_relaxed);
            entry->m_ShouldStream = true;
            SetHeaderPriority(entry->m_Header, 4);
            candidates.insert(candidates.begin(), {0, entry});
        }
        s.m_Forced.clear();
        for (const auto& candidate : candidates) {
            RStreamEntry* entry = candidate.second;
            if (entry->m_ShouldStream && StreamInTexture(*entry, deferred) == 1) {
                exhausted = true;
                break;
            }
        }
    }

    // Finished reads, at most ten a frame.
    RStreamOp* finished[COMPLETIONS_PER_UPDATE];
    uint32_t finishedCount = 0;
    {
        std::lock_guard<std::mutex> completed(s.m_CompletedLock);
        finishedCount = static_cast<uint32_t>(std::min<size_t>(s.m_Completed.size(), COMPLETIONS_PER_UPDATE));
        std::copy_n(s.m_Completed.begin(), finishedCount, finished);
        s.m_Completed.erase(s.m_Completed.begin(), s.m_Completed.begin() + finishedCount);
    }
    for (uint32_t i = 0; i < finishedCount; ++i)
        FinishStreamIn(finished[i]);

    if (exhausted) {
        // Room for the next frames: first what has not been asked for lately,
        // then copies farther away than the nearest texture that got none.
        // Only entries holding streamed memory can give any back; they are
        // kept in registration order.
        uint32_t evicted = 0;
        for (size_t i = 0; i < s.m_Holding.size() && evicted < EVICTIONS_PER_UPDATE;) {
            RStreamEntry* entry = s.m_Holding[i];
            if (!entry->m_Deleted && int64_t(now) - int64_t(entry->m_LastRequest.load(std::memory_order_relaxed)) > 2 &&
                EvictStreamedTexture(*entry) != 0) {
                ++evicted;
                continue; // the entry left the list
            }
            ++i;
        }
        if (evicted == 0) {
            std::vector<std::pair<int32_t, RStreamEntry*>>& far = s.m_Candidates;
            far.clear();
            for (RStreamEntry* entry : s.m_Holding) {
                const int32_t distance = PriorityDistance(*entry);
                if (!entry->m_Deleted && entry->m_Texture->m_Streamed != nullptr && distance > s.m_NearestStarved)
                    far.emplace_back(distance, entry);
            }
            std::sort(far.begin(), far.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            for (size_t i = 0; i < far.size() && evicted < EVICTIONS_PER_UPDATE; ++i)
                evicted += EvictStreamedTexture(*far[i].second);
        }
    }

    // Entries of released textures go once nothing refers to them any more.
    if (s.m_DeletedCount != 0) {
        size_t kept = 0;
        uint32_t waiting = 0;
        for (size_t i = 0; i < s.m_Registry.size(); ++i) {
            RStreamEntry* entry = s.m_Registry[i];
            if (entry->m_Deleted) {
                if (entry->m_Pending == nullptr && !entry->m_Queued.load(std::memory_order_acquire)) {
                    RemoveHolding(*entry);
                    delete entry;
                    continue;
                }
                ++waiting;
            }
            s.m_Registry[kept++] = entry;
        }
        s.m_Registry.resize(kept);
        s.m_DeletedCount = waiting;
    }
    // Distances gathered from now on belong to the next frame.
    s.m_Frame.fetch_add(1, std::memory_order_relaxed);

    if (s.m_DumpRequested) {
        WriteStreamingDump();
        s.m_DumpRequested = false;
    }
    s.m_NearestStarved = NO_DISTANCE;
    s.m_DeferredBytes = deferred;
    return deferred;
}

void DeleteStreamEntry(RTexture* texture)
{
    STextureStreamer& s = Streamer();
    std::lock_guard<std::recursive_mutex> lock(s.m_Lock);
    RStreamEntry* entry = static_cast<RStreamEntry*>(texture->m_StreamEntry);
    if (entry == nullptr)
        return;
    texture->m_StreamEntry = nullptr;
    entry->m_Deleted = true;
    ++s.m_DeletedCount;
    s.m_Forced.erase(std::remove(s.m_Forced.begin(), s.m_Forced.end(), texture), s.m_Forced.end());
    if (RStreamOp* op = entry->m_Pending) {
        bool done = false;
        for (uint32_t waited = 0; waited <= s.m_DeleteWaitMs; ++waited) {
            if (entry->m_Done.load(std::memory_order_acquire) && TakeCompleted(op)) {
                done = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (done) {
            FinishStreamIn(op);
        }
        else {
            LOG_LINE(Log::ELevel::ERRR, "Renderer",
                     "Texture \"%s\" is released while its streaming read has not finished after %u ms; the read "
                     "is left to finish on its own.\n",
                     texture->m_Name.c_str(), s.m_DeleteWaitMs);
            std::lock_guard<std::mutex> completed(s.m_CompletedLock);
            op->m_Entry = nullptr;
            entry->m_Pending = nullptr;
            entry->m_Streaming = false;
            // The read may still write the header: the memory value is the read's now.
            return;
        }
    }
    ReleaseResourceMemory(*entry);
}

int64_t RStreamingControl(uint32_t command, void* argument)
{
    STextureStreamer& s = Streamer();
    const int32_t value = static_cast<int32_t>(reinterpret_cast<intptr_t>(argument));
    switch (command) {
    case 0: {
        std::lock_guard<std::recursive_mutex> lock(s.m_Lock);
        s.m_Forced.clear();
        CancelAllReads();
        for (RStreamEntry* entry : s.m_Registry)
            EvictStreamedTexture(*entry);
        break;
    }
    case 1: {
        std::lock_guard<std::recursive_mutex> lock(s.m_Lock);
        bool pending = false;
        {
            std::lock_guard<std::mutex> pendingLock(s.m_PendingLock);
            pending = s.m_PendingCount != 0;
        }
        if (!pending)
            for (RStreamEntry* entry : s.m_Registry)
                EvictStreamedTexture(*entry);
        break;
    }
    case 2: {
        RTexture* texture = static_cast<RTexture*>(argument);
        if (texture == nullptr || texture->m_StreamEntry == nullptr || texture->m_Streamed != nullptr)
            break;
        std::lock_guard<std::recursive_mutex> lock(s.m_Lock);
        if (std::find(s.m_Forced.begin(), s.m_Forced.end(), texture) == s.m_Forced.end())
            s.m_Forced.push_back(texture);
        break;
    }
    case 3: {
        if (argument == nullptr)
            break;
        RTexture* texture = nullptr;
        uint16_t count = 0;
        std::memcpy(&texture, argument, sizeof(texture));
        std::memcpy(&count, static_cast<const uint8_t*>(argument) + 8, 2);
        if (texture == nullptr || texture->m_StreamEntry == nullptr)
            break;
        uint8_t* table = static_cast<uint8_t*>(texture->m_MipTable);
        if (SMipTable{table}.SkipLocked())
            break;
        std::lock_guard<std::recursive_mutex> lock(s.m_Lock);
        RStreamEntry* entry = static_cast<RStreamEntry*>(texture->m_StreamEntry);
        if (texture->m_Streamed != nullptr)
            EvictStreamedTexture(*entry);
        const uint16_t skip = static_cast<uint16_t>(count & 0x7FFFu); // the lock bit is clear here
        std::memcpy(table + 16, &skip, 2);
        entry->m_Streamable.store(int32_t(SMipTable{table}.Streamable()), std::memory_order_relaxed);
        break;
    }
    case 4: WriteStreamingReport(static_cast<const char*>(argument)); break;
    case 5:
        LOG_LINE(Log::ELevel::INFO, "INFO", "Texture streaming buffer set to %iMB\n", value);
        if (value == -1) {
            s.m_FixedBudget = false;
        }
        else {
            s.m_FixedBudget = true;
            s.m_Budget = uint64_t(std::max(value, 0)) * 1048576u;
        }
        break;
    case 6:
        LOG_LINE(Log::ELevel::INFO, "INFO", "Texture streaming lowest priority distance set to %im\n", value);
        s.m_LowestPriorityDistance.store(float(std::max(value, 1)) * 100.0f, std::memory_order_relaxed);
        break;
    case 7:
    case 8: {
        if (argument == nullptr)
            break;
        const uint64_t used = s.m_Used.load();
        const uint64_t bytes = command == 7 ? (s.m_Budget > used ? s.m_Budget - used : 0) : uint64_t(s.m_DeferredBytes);
        const uint32_t kib = static_cast<uint32_t>(std::min<uint64_t>(bytes / 1024, UINT32_MAX));
        std::memcpy(argument, &kib, 4);
        break;
    }
    case 9:
        s.m_DumpRequested = true;
        s.m_Verbose = !s.m_Verbose;
        LOG_LINE(Log::ELevel::INFO, "Renderer", "@@@ Streaming max mem: %d kB\n",
                 static_cast<int32_t>(std::min<uint64_t>(s.m_Budget / 1024, INT32_MAX)));
        LOG_LINE(Log::ELevel::INFO, "Renderer", "@@@ Streaming used mem: %d kB\n",
                 static_cast<int32_t>(std::min<uint64_t>(s.m_Used.load() / 1024, INT32_MAX)));
        break;
    default: break;
    }
    return 0;
}

void ShutdownTextureStreaming()
{
    STextureStreamer& s = Streamer();
    std::lock_guard<std::recursive_mutex> lock(s.m_Lock);
    s.m_Forced.clear();
    CancelAllReads();
    std::vector<RStreamEntry*> dropped;
    TakeStreamRequests(dropped);
    for (RStreamEntry* entry : dropped)
        entry->m_Queued.store(false);
    for (RStreamEntry* entry : s.m_Registry) {
        if (!entry->m_Deleted) {
            EvictStreamedTexture(*entry);
            entry->m_Texture->m_StreamEntry = nullptr;
        }
        delete entry;
    }
    s.m_Registry.clear();
    s.m_Holding.clear();
    s.m_DeletedCount = 0;
    s.m_Used.store(0);
    s.m_Budget = 629145600;
    s.m_FixedBudget = false;
    s.m_DeferredBytes = 0;
    s.m_LowestPriorityDistance.store(10000.0f);
    s.m_NearestStarved = NO_DISTANCE;
    s.m_Verbose = false;
    s.m_DumpRequested = false;
}

} // namespace rdx
