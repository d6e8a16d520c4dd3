#pragma once
// Ordered set of unique keys (a red-black tree, see ksl/tree.h), iterated in
// ascending order of ksl::less. ksl::setm<Category, K> fixes the memory
// category at compile time. Not synchronised; the owner guards a shared set.
#include "ksl/functional.h"
#include "ksl/tree.h"

namespace ksl {

template <class K, class Less = less<K>, class Alloc = allocator>
class set : public tree_base<K, K, detail::set_key_of, Less, Alloc> {
    using base = tree_base<K, K, detail::set_key_of, Less, Alloc>;

public:
    using key_type = K;
    using value_type = K;
    // Keys order the tree: they are never changed in place.
    using iterator = typename base::const_iterator;
    using const_iterator = typename base::const_iterator;

    set() = default;
    explicit set(EMem::TYPE category) : base(category) {}
    set(const set& other) : base(other) {}
    set(set&& other) noexcept : base(std::move(other)) {}

    set& operator=(const set& other)
    {
        this->assign(other);
        return *this;
    }
    set& operator=(set&& other) noexcept
    {
        this->assign_move(other);
        return *this;
    }

    const_iterator begin() const { return base::begin(); }
    const_iterator end() const { return base::end(); }
    const_iterator find(const K& key) const { return base::find(key); }
    const_iterator lower_bound(const K& key) const { return base::lower_bound(key); }
    const_iterator upper_bound(const K& key) const { return base::upper_bound(key); }

    /// Inserts key unless present; returns its entry and whether it was added.
    pair<const_iterator, bool> insert(const K& key)
    {
        const pair<tree_link*, bool> r = this->insert_unique(key, key);
        return pair<const_iterator, bool>(const_iterator(this->iter(r.first)), r.second);
    }

    void swap(set& other) noexcept { this->swap_base(other); }
};

/// A set whose memory category is fixed at compile time.
template <EMem::TYPE Category, class K, class Less = less<K>, class Alloc = allocator>
class setm : public set<K, Less, Alloc> {
public:
    setm() : set<K, Less, Alloc>(Category) {}
    setm(const setm& other) : set<K, Less, Alloc>(other) {}
    setm(setm&& other) noexcept : set<K, Less, Alloc>(std::move(other)) {}
    setm& operator=(const setm& other)
    {
        set<K, Less, Alloc>::operator=(other);
        return *this;
    }
    setm& operator=(setm&& other) noexcept
    {
        set<K, Less, Alloc>::operator=(std::move(other));
        return *this;
    }
};

} // namespace ksl
