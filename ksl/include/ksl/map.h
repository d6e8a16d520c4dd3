#pragma once
// Ordered map with unique keys (a red-black tree, see ksl/tree.h). Entries
// are ksl::pair<const K, V>; iteration runs in ascending key order as given
// by ksl::less (the key type's operator<). Indexing a missing key inserts it
// with a default-constructed value. Entries never move, so keys and values
// need not be relocatable. Not synchronised; the owner guards a shared map.
#include "ksl/functional.h"
#include "ksl/tree.h"

namespace ksl {

template <class K, class V, class Less = less<K>, class Alloc = allocator>
class map : public tree_base<pair<const K, V>, K, detail::map_key_of, Less, Alloc> {
    using base = tree_base<pair<const K, V>, K, detail::map_key_of, Less, Alloc>;

public:
    using key_type = K;
    using mapped_type = V;
    using value_type = pair<const K, V>;
    using typename base::const_iterator;
    using typename base::iterator;

    map() = default;
    explicit map(EMem::TYPE category) : base(category) {}
    map(const map& other) : base(other) {}
    map(map&& other) noexcept : base(std::move(other)) {}

    map& operator=(const map& other)
    {
        this->assign(other);
        return *this;
    }
    map& operator=(map&& other) noexcept
    {
        this->assign_move(other);
        return *this;
    }

    /// The value of key; a missing key is inserted with a default value.
    V& operator[](const K& key)
    {
        const typename base::insert_pos pos = this->find_insert_pos(key);
        tree_link* l = pos.existing != nullptr ? pos.existing : this->create_at(pos, key, V());
        return base::value_of(l)->second;
    }

    /// Inserts (key, value) unless the key is present; returns the entry and
    /// whether it was inserted (an existing value is left as it was).
    pair<iterator, bool> insert(const K& key, const V& value)
    {
        const pair<tree_link*, bool> r = this->insert_unique(key, key, value);
        return pair<iterator, bool>(this->iter(r.first), r.second);
    }
    pair<iterator, bool> insert(const value_type& entry) { return insert(entry.first, entry.second); }

    /// Pointer to the value of key, null when absent.
    V* find_value(const K& key)
    {
        tree_link* l = this->find_link(key);
        return l != nullptr ? &base::value_of(l)->second : nullptr;
    }
    const V* find_value(const K& key) const
    {
        tree_link* l = this->find_link(key);
        return l != nullptr ? &base::value_of(l)->second : nullptr;
    }

    void swap(map& other) noexcept { this->swap_base(other); }
};

/// ksl::map with its memory category fixed at compile time.
template <EMem::TYPE Category, class K, class V, class Less = less<K>, class Alloc = allocator>
class mapm : public map<K, V, Less, Alloc> {
public:
    mapm() : map<K, V, Less, Alloc>(Category) {}
};

} // namespace ksl
