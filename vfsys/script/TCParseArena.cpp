// Memory of the keyword and value records of script trees.
//
// A script of some megabytes makes hundreds of thousands of small records,
// and the whole tree is freed at once soon after. Records are cut from 64 KiB
// chunks that the allocating thread fills in order; each record starts with
// the address of its chunk, and a chunk goes back to the heap once its last
// record is deleted, on whichever thread. While a thread still fills a chunk,
// the chunk's count holds a large bias instead of the records cut so far, so
// an allocation costs no atomic operation; the bias is exchanged for the true
// number when the thread moves on to a new chunk.
#include "vfsys/script/TCParse.h"

#include "ksl/heap.h"

#include <atomic>
#include <cstdint>
#include <new>

#include <pthread.h>

namespace {

constexpr size_t CHUNK_SIZE = 64 * 1024;
constexpr size_t HEADER_SIZE = 16; // keeps records 16-byte aligned
constexpr size_t LARGEST_RECORD = 2048;
constexpr uint64_t OPEN_BIAS = uint64_t(1) << 40;

/// A chunk: this count, then the records from 16 bytes in.
struct SChunk {
    std::atomic<uint64_t> m_Live;
    unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(this) + BYTES_OFFSET; }
    static constexpr size_t BYTES_OFFSET = 16;
};
constexpr size_t BYTES_OFFSET = SChunk::BYTES_OFFSET;

SChunk* NewChunk(size_t size, uint64_t live)
{
    // heap_alloc ends the process with a clear message when memory is out.
    void* memory = ksl::heap_alloc(size);
    return new (memory) SChunk{std::atomic<uint64_t>(live)};
}

void Release(SChunk* chunk, uint64_t count)
{
    if (chunk->m_Live.fetch_sub(count, std::memory_order_acq_rel) == count) {
        chunk->~SChunk();
        ksl::heap_free(chunk);
    }
}

/// What a thread holds: the chunk it fills, and deletions it made in one
/// chunk and has not yet subtracted (a tree is deleted mostly in the order it
/// was built, so one atomic operation covers a run of records). Plain data,
/// so that reaching it costs no call; a thread key hands it back when the
/// thread ends.
struct SThreadState {
    SChunk* m_Chunk;
    size_t m_Used;
    uint64_t m_Cut;
    SChunk* m_Pending;
    uint64_t m_PendingCount;
    bool m_Registered;
};

// vfsys is loaded with the program, never later: the cheap TLS model holds.
thread_local SThreadState t_State __attribute__((tls_model("initial-exec")));

/// Hands the chunk being filled over to its records: the bias becomes their number.
void Close(SThreadState& s)
{
    if (s.m_Chunk == nullptr)
        return;
    SChunk* chunk = s.m_Chunk;
    s.m_Chunk = nullptr;
    Release(chunk, OPEN_BIAS - s.m_Cut);
}

void Flush(SThreadState& s)
{
    if (s.m_Pending == nullptr)
        return;
    SChunk* chunk = s.m_Pending;
    s.m_Pending = nullptr;
    Release(chunk, s.m_PendingCount);
}

void OnThreadEnd(void* state)
{
    SThreadState& s = *static_cast<SThreadState*>(state);
    Close(s);
    Flush(s);
}

/// Arranges for OnThreadEnd when the calling thread ends (the main thread's
/// state is simply left at exit).
void Register(SThreadState& s)
{
    static const pthread_key_t s_Key = [] {
        pthread_key_t key;
        return pthread_key_create(&key, &OnThreadEnd) == 0 ? key : pthread_key_t(-1);
    }();
    s.m_Registered = true;
    if (s_Key != pthread_key_t(-1))
        pthread_setspecific(s_Key, &s);
}

void* Allocate(size_t size)
{
    const size_t need = HEADER_SIZE + ((size + 15) & ~size_t(15));
    if (size > LARGEST_RECORD) {
        // Not a script record's size (a class built on one): a chunk of its own.
        SChunk* chunk = NewChunk(BYTES_OFFSET + need, 1);
        unsigned char* block = chunk->Bytes();
        *reinterpret_cast<SChunk**>(block) = chunk;
        return block + HEADER_SIZE;
    }
    SThreadState& s = t_State;
    if (s.m_Chunk == nullptr || s.m_Used + need > CHUNK_SIZE - BYTES_OFFSET) {
        if (!s.m_Registered)
            Register(s);
        Close(s);
        s.m_Chunk = NewChunk(CHUNK_SIZE, OPEN_BIAS);
        s.m_Used = 0;
        s.m_Cut = 0;
    }
    unsigned char* block = s.m_Chunk->Bytes() + s.m_Used;
    s.m_Used += need;
    ++s.m_Cut;
    *reinterpret_cast<SChunk**>(block) = s.m_Chunk;
    return block + HEADER_SIZE;
}

void Free(void* p)
{
    if (p == nullptr)
        return;
    unsigned char* block = static_cast<unsigned char*>(p) - HEADER_SIZE;
    SChunk* chunk = *reinterpret_cast<SChunk**>(block);
    SThreadState& s = t_State;
    if (s.m_Pending == chunk) {
        ++s.m_PendingCount;
        return;
    }
    if (!s.m_Registered)
        Register(s);
    Flush(s);
    s.m_Pending = chunk;
    s.m_PendingCount = 1;
}

} // namespace

void* CTCPARSE_PARAM::operator new(size_t size) { return Allocate(size); }
void CTCPARSE_PARAM::operator delete(void* p) { Free(p); }
void* CTCPARSE_KEYWORD::operator new(size_t size) { return Allocate(size); }
void CTCPARSE_KEYWORD::operator delete(void* p) { Free(p); }
