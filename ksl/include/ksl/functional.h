#pragma once
// Ordering and hashing policies of the containers.
//
// ksl::less orders the keys of ksl::map and ksl::set with the key type's own
// operator<. ksl::hashmap_compare gives ksl::hash_map the hash and equality
// of its keys; the hash is an 8-bit value and is the bucket index:
//   - strings (ksl/string.h): h = 1, then h = (h * 33) ^ c for each
//     character c, kept to 8 bits;
//   - pointers: the sum of the four low bytes of the address, 8 bits (so a
//     `const char*` key is hashed and compared by address, not by text);
//   - integers and enums: the same byte sum over the low four bytes.
#include <cstdint>
#include <type_traits>

namespace ksl {

template <class T>
struct less {
    bool operator()(const T& a, const T& b) const { return a < b; }
};

namespace detail {
inline uint32_t low_byte_sum(uint64_t v)
{
    return static_cast<uint32_t>((v & 0xFF) + ((v >> 8) & 0xFF) + ((v >> 16) & 0xFF) + ((v >> 24) & 0xFF)) & 0xFF;
}
} // namespace detail

/// Hash and equality of hash-map keys. The primary template covers
/// integers and enums; strings and pointers have their own forms.
template <class T>
struct hashmap_compare {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>,
                  "ksl::hashmap_compare needs a specialisation for this key type");
    static uint32_t hash(const T& key) { return detail::low_byte_sum(static_cast<uint64_t>(key)); }
    static bool equal(const T& a, const T& b) { return a == b; }
};

template <class T>
struct hashmap_compare<T*> {
    static uint32_t hash(T* key) { return detail::low_byte_sum(reinterpret_cast<uintptr_t>(key)); }
    static bool equal(T* a, T* b) { return a == b; }
};

} // namespace ksl
