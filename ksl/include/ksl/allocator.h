#pragma once
// Node storage of the linked containers (list, map, set, hash_map). Every
// allocation comes from the C heap whatever its memory category; the category
// is passed along so that accounting can be added here in one place.
#include "ksl/heap.h"
#include "ksl/memtype.h"

#include <cstddef>

namespace ksl {

struct allocator {
    /// Never returns null: a failed allocation ends the process.
    static void* allocate(size_t bytes, EMem::TYPE category)
    {
        (void)category;
        return heap_alloc(bytes);
    }
    static void deallocate(void* block, EMem::TYPE category)
    {
        (void)category;
        heap_free(block);
    }
};

namespace detail {

constexpr size_t round_up(size_t n, size_t a) { return (n + a - 1) / a * a; }

/// Raw storage for one value of type T that a node constructs in place,
/// padded so that the links that follow it sit right behind it.
template <class T, size_t LinkAlign>
struct value_storage {
    static_assert(fits_heap_alignment<T>, "node storage comes from malloc: over-aligned types do not fit");
    alignas(T) unsigned char bytes[round_up(sizeof(T), LinkAlign)];
};

} // namespace detail

} // namespace ksl
