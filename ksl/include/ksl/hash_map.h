#pragma once
// Hash map with its bucket heads inside the object.
//
// Layout: one doubly linked chain of all entries (first, last, 32-bit
// count), the 32-bit memory category, then Buckets bucket-head pointers
// (256 in the exported use; all null while the map is empty). A node is one
// heap block: the key, the value, the key's 32-bit hash and the chain links.
// Each bucket's entries sit next to each other in the chain, its head
// pointing at the first. A new key is linked right after
// its bucket's run, or at the end of the chain when its bucket is empty, so
// iteration (chain order) visits buckets in the order they were first used
// and each bucket's entries in insertion order.
//
// Compare (ksl::hashmap_compare<K>, ksl/functional.h) gives the 8-bit hash,
// which is the bucket index (taken modulo Buckets), and key equality.
// Entries never move. Not synchronised; the owner guards a shared map.
#include "ksl/allocator.h"
#include "ksl/assert.h"
#include "ksl/functional.h"
#include "ksl/memtype.h"
#include "ksl/pair.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace ksl {

template <class K, class V, class Compare = hashmap_compare<K>, uint32_t Buckets = 256, class Alloc = allocator>
class hash_map {
    static_assert(Buckets > 0, "hash_map needs at least one bucket");

public:
    using key_type = K;
    using mapped_type = V;
    using value_type = pair<const K, V>;
    using size_type = uint32_t;
    using ksl_relocatable = void; // nodes point at each other, never into the map

private:
    struct node {
        detail::value_storage<value_type, alignof(void*)> value;
        uint32_t hash;
        node* next;
        node* prev;

        value_type* entry() { return std::launder(reinterpret_cast<value_type*>(value.bytes)); }
    };

public:
    template <class E>
    class iterator_t {
    public:
        iterator_t() = default;
        template <class W, class = std::enable_if_t<std::is_same_v<const W, E> && !std::is_same_v<W, E>>>
        iterator_t(const iterator_t<W>& other) : m_Node(other.m_Node)
        {
        }

        E& operator*() const { return *m_Node->entry(); }
        E* operator->() const { return m_Node->entry(); }
        iterator_t& operator++()
        {
            m_Node = m_Node->next;
            return *this;
        }
        iterator_t operator++(int)
        {
            iterator_t old = *this;
            m_Node = m_Node->next;
            return old;
        }
        bool operator==(const iterator_t& o) const { return m_Node == o.m_Node; }
        /// The stored hash of the entry (its bucket for 256 buckets).
        uint32_t hash() const { return m_Node->hash; }

    private:
        friend class hash_map;
        template <class>
        friend class iterator_t;
        explicit iterator_t(node* n) : m_Node(n) {}
        node* m_Node = nullptr;
    };
    using iterator = iterator_t<value_type>;
    using const_iterator = iterator_t<const value_type>;

    hash_map() { clear_buckets(); }
    explicit hash_map(EMem::TYPE category) : m_Category(category) { clear_buckets(); }

    /// Copies every entry in chain order, which rebuilds the same order.
    hash_map(const hash_map& other) : m_Category(other.m_Category)
    {
        clear_buckets();
        insert_all(other);
    }

    hash_map(hash_map&& other) noexcept : m_Category(other.m_Category) { steal(other); }

    ~hash_map() { clear(); }

    hash_map& operator=(const hash_map& other)
    {
        if (this != &other) {
            clear();
            insert_all(other);
        }
        return *this;
    }

    hash_map& operator=(hash_map&& other) noexcept
    {
        if (this != &other) {
            clear();
            steal(other);
        }
        return *this;
    }

    /// Finds key, or inserts (key, value) after its bucket's run. Returns the
    /// entry and whether it was inserted (an existing value is kept).
    pair<iterator, bool> insert(const K& key, const V& value)
    {
        const uint32_t h = Compare::hash(key);
        node* found = find_node(key, h);
        if (found != nullptr)
            return pair<iterator, bool>(iterator(found), false);
        return pair<iterator, bool>(iterator(link_new(h, key, value)), true);
    }
    pair<iterator, bool> insert(const value_type& entry) { return insert(entry.first, entry.second); }

    /// The value of key; a missing key is inserted with a default value.
    V& operator[](const K& key)
    {
        const uint32_t h = Compare::hash(key);
        node* n = find_node(key, h);
        if (n == nullptr)
            n = link_new(h, key, V());
        return n->entry()->second;
    }

    iterator find(const K& key) { return iterator(find_node(key, Compare::hash(key))); }
    const_iterator find(const K& key) const { return const_iterator(find_node(key, Compare::hash(key))); }

    /// Look-up by a key of another type that Compare can hash and compare
    /// with K (a C string for string keys), without building a K.
    template <class Q>
    iterator find_as(const Q& key)
    {
        return iterator(find_node(key, Compare::hash(key)));
    }
    template <class Q>
    const_iterator find_as(const Q& key) const
    {
        return const_iterator(find_node(key, Compare::hash(key)));
    }

    bool contains(const K& key) const { return find_node(key, Compare::hash(key)) != nullptr; }

    /// Pointer to the value of key, null when absent.
    V* find_value(const K& key)
    {
        node* n = find_node(key, Compare::hash(key));
        return n != nullptr ? &n->entry()->second : nullptr;
    }
    const V* find_value(const K& key) const
    {
        node* n = find_node(key, Compare::hash(key));
        return n != nullptr ? &n->entry()->second : nullptr;
    }

    /// Removes the entry at pos; returns the entry after it in the chain.
    iterator erase(const_iterator pos)
    {
        KSL_ASSERT(pos.m_Node != nullptr);
        node* next = pos.m_Node->next;
        unlink_free(pos.m_Node);
        return iterator(next);
    }

    /// Removes key; returns 1 when it was present.
    uint32_t erase(const K& key)
    {
        node* n = find_node(key, Compare::hash(key));
        if (n == nullptr)
            return 0;
        unlink_free(n);
        return 1;
    }

    /// Removes the entries from the chain's end until none is left.
    void clear()
    {
        while (m_Count != 0) {
            node* n = m_Last;
            m_Last = n->prev;
            if (m_Last != nullptr)
                m_Last->next = nullptr;
            --m_Count;
            destroy(n);
        }
        m_First = nullptr;
        clear_buckets();
    }

    uint32_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    EMem::TYPE category() const { return m_Category; }
    static constexpr uint32_t bucket_count() { return Buckets; }
    static uint32_t bucket_of(const K& key) { return Compare::hash(key) % Buckets; }

    iterator begin() { return iterator(m_First); }
    iterator end() { return iterator(nullptr); }
    const_iterator begin() const { return const_iterator(m_First); }
    const_iterator end() const { return const_iterator(nullptr); }

private:
    void clear_buckets()
    {
        for (uint32_t i = 0; i < Buckets; ++i)
            m_Buckets[i] = nullptr;
    }

    void steal(hash_map& other)
    {
        m_First = other.m_First;
        m_Last = other.m_Last;
        m_Count = other.m_Count;
        for (uint32_t i = 0; i < Buckets; ++i)
            m_Buckets[i] = other.m_Buckets[i];
        other.m_First = other.m_Last = nullptr;
        other.m_Count = 0;
        other.clear_buckets();
    }

    void insert_all(const hash_map& other)
    {
        for (node* n = other.m_First; n != nullptr; n = n->next)
            link_new(n->hash, n->entry()->first, n->entry()->second);
    }

    // Walks the bucket's run from its head while the nodes share the bucket.
    template <class Q>
    node* find_node(const Q& key, uint32_t h) const
    {
        const uint32_t b = h % Buckets;
        for (node* n = m_Buckets[b]; n != nullptr && n->hash % Buckets == b; n = n->next)
            if (n->hash == h && Compare::equal(n->entry()->first, key))
                return n;
        return nullptr;
    }

    // Links a new node behind its bucket's run (before the first node of
    // another bucket), or at the chain's end when the bucket is empty.
    template <class KeyArg, class ValueArg>
    node* link_new(uint32_t h, KeyArg&& key, ValueArg&& value)
    {
        node* n = static_cast<node*>(Alloc::allocate(sizeof(node), m_Category));
        new (n->value.bytes) value_type(std::forward<KeyArg>(key), std::forward<ValueArg>(value));
        n->hash = h;
        const uint32_t b = h % Buckets;
        node* after = m_Buckets[b];
        if (after != nullptr)
            while (after->next != nullptr && after->next->hash % Buckets == b)
                after = after->next;
        else
            after = m_Last;
        n->prev = after;
        n->next = after != nullptr ? after->next : nullptr;
        if (n->next != nullptr)
            n->next->prev = n;
        else
            m_Last = n;
        if (after != nullptr)
            after->next = n;
        else
            m_First = n;
        if (m_Buckets[b] == nullptr)
            m_Buckets[b] = n;
        ++m_Count;
        return n;
    }

    // A head that was this node passes to its successor in the same bucket,
    // or is cleared when there is none.
    void unlink_free(node* n)
    {
        const uint32_t b = n->hash % Buckets;
        if (m_Buckets[b] == n)
            m_Buckets[b] = (n->next != nullptr && n->next->hash % Buckets == b) ? n->next : nullptr;
        if (n->prev != nullptr)
            n->prev->next = n->next;
        else
            m_First = n->next;
        if (n->next != nullptr)
            n->next->prev = n->prev;
        else
            m_Last = n->prev;
        --m_Count;
        destroy(n);
    }

    void destroy(node* n)
    {
        n->entry()->~value_type();
        Alloc::deallocate(n, m_Category);
    }

    node* m_First = nullptr;
    node* m_Last = nullptr;
    uint32_t m_Count = 0;
    EMem::TYPE m_Category = EMem::DEFAULT;
    node* m_Buckets[Buckets];
};

} // namespace ksl
