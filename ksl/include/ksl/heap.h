#pragma once
// C-heap access for the containers. The containers have no error result, so
// an allocation that fails ends the process through ksl::alloc_failed (a
// clear fatal message) instead of handing back a null pointer that would be
// written through. Sizes that do not fit the containers' 32-bit counts end
// the same way.
#include "ksl/config.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace ksl {

/// Ends the process with a fatal message; the single exit point for every
/// unrecoverable condition of the containers. Calls the installed fatal
/// handler (the log's EXIT path) when there is one, else writes the message
/// to stderr; then _exit(-1). Never returns.
[[noreturn]] KSL_RUNTIME_API void fatal_error(const char* message);

/// Receives the message of fatal_error. It should not return (and must not
/// allocate much: memory may be exhausted); if it does, the process ends.
using fatal_handler = void (*)(const char* message);

/// Installs the handler (null restores the stderr default); returns the
/// previous one. Any thread may call it.
KSL_RUNTIME_API fatal_handler set_fatal_handler(fatal_handler handler);

/// Ends the process: an allocation of `bytes` bytes failed. Never returns.
[[noreturn]] KSL_RUNTIME_API void alloc_failed(size_t bytes);

/// Ends the process: a container would exceed its 32-bit count. Never returns.
[[noreturn]] KSL_RUNTIME_API void length_overflow(uint64_t requested);

/// Storage from malloc/realloc is aligned for any fundamental type only.
template <class T>
inline constexpr bool fits_heap_alignment = alignof(T) <= alignof(std::max_align_t);

/// malloc that never returns null (bytes must be non-zero).
inline void* heap_alloc(size_t bytes)
{
    void* p = std::malloc(bytes);
    if (p == nullptr)
        alloc_failed(bytes);
    return p;
}

/// realloc that never returns null (bytes must be non-zero); on failure the
/// old block is still owned by the caller, but the process ends anyway.
inline void* heap_realloc(void* block, size_t bytes)
{
    void* p = std::realloc(block, bytes);
    if (p == nullptr)
        alloc_failed(bytes);
    return p;
}

inline void heap_free(void* block) { std::free(block); }

/// Narrows a 64-bit element count to the containers' 32-bit counts.
inline uint32_t checked_count(uint64_t n)
{
    if (n > 0xFFFFFFFFull)
        length_overflow(n);
    return static_cast<uint32_t>(n);
}

} // namespace ksl
