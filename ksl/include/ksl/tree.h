#pragma once
// Red-black tree shared by ksl::map and ksl::set.
//
// The container object holds the root pointer, the 32-bit count and the
// 32-bit memory category. A node is one heap block holding the value (the
// key, and for a map the mapped value right after it) followed by its link
// part: left child, parent, right child, colour (0 red, 1 black). Tree
// pointers point at the link part. The root's parent is null and nothing
// points back into the container object, so a tree may be moved bytewise.
// The balancing steps are not templates; they live in vfsys.
#include "ksl/allocator.h"
#include "ksl/assert.h"
#include "ksl/config.h"
#include "ksl/memtype.h"
#include "ksl/pair.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace ksl {

struct tree_link {
    tree_link* left;
    tree_link* parent;
    tree_link* right;
    uint32_t colour;
};

constexpr uint32_t tree_red = 0;
constexpr uint32_t tree_black = 1;

/// Links a new node as the left (insert_left) or right child of parent, or
/// as the root when parent is null; counts it and restores the red-black
/// rules by recolouring and rotations. The root ends black.
KSL_RUNTIME_API void tree_insert_rebalance(tree_link* node, tree_link* parent, bool insert_left, tree_link*& root,
                                           uint32_t& count);

/// Unlinks a node (its in-order successor takes its place when it has two
/// children) and restores the balance. The node is not freed and the count
/// is not changed.
KSL_RUNTIME_API void tree_erase_node(tree_link* node, tree_link*& root);

inline tree_link* tree_min(tree_link* x)
{
    if (x != nullptr)
        while (x->left != nullptr)
            x = x->left;
    return x;
}

inline tree_link* tree_max(tree_link* x)
{
    if (x != nullptr)
        while (x->right != nullptr)
            x = x->right;
    return x;
}

/// In-order successor; null after the last node.
inline tree_link* tree_next(tree_link* x)
{
    if (x->right != nullptr)
        return tree_min(x->right);
    tree_link* p = x->parent;
    while (p != nullptr && x == p->right) {
        x = p;
        p = p->parent;
    }
    return p;
}

/// In-order predecessor; null before the first node.
inline tree_link* tree_prev(tree_link* x)
{
    if (x->left != nullptr)
        return tree_max(x->left);
    tree_link* p = x->parent;
    while (p != nullptr && x == p->left) {
        x = p;
        p = p->parent;
    }
    return p;
}

namespace detail {

struct map_key_of {
    template <class P>
    static const auto& get(const P& entry)
    {
        return entry.first;
    }
};

struct set_key_of {
    template <class K>
    static const K& get(const K& key)
    {
        return key;
    }
};

} // namespace detail

template <class Value, class Key, class KeyOf, class Less, class Alloc>
class tree_base {
protected:
    struct node {
        detail::value_storage<Value, alignof(tree_link)> value;
        tree_link link;
    };

    static node* node_of(tree_link* l)
    {
        return reinterpret_cast<node*>(reinterpret_cast<unsigned char*>(l) - offsetof(node, link));
    }
    static Value* value_of(tree_link* l) { return std::launder(reinterpret_cast<Value*>(node_of(l)->value.bytes)); }
    static const Key& key_of(tree_link* l) { return KeyOf::get(*value_of(l)); }

public:
    using size_type = uint32_t;
    using ksl_relocatable = void;

    template <class V>
    class iterator_t {
    public:
        iterator_t() = default;
        template <class W, class = std::enable_if_t<std::is_same_v<const W, V> && !std::is_same_v<W, V>>>
        iterator_t(const iterator_t<W>& other) : m_Link(other.m_Link), m_Owner(other.m_Owner)
        {
        }

        V& operator*() const { return *value_of(m_Link); }
        V* operator->() const { return value_of(m_Link); }
        iterator_t& operator++()
        {
            m_Link = tree_next(m_Link);
            return *this;
        }
        iterator_t operator++(int)
        {
            iterator_t old = *this;
            ++*this;
            return old;
        }
        iterator_t& operator--()
        {
            m_Link = m_Link != nullptr ? tree_prev(m_Link) : tree_max(m_Owner->m_Root);
            return *this;
        }
        iterator_t operator--(int)
        {
            iterator_t old = *this;
            --*this;
            return old;
        }
        bool operator==(const iterator_t& o) const { return m_Link == o.m_Link; }

    private:
        friend class tree_base;
        template <class>
        friend class iterator_t;
        iterator_t(tree_link* l, const tree_base* owner) : m_Link(l), m_Owner(owner) {}
        tree_link* m_Link = nullptr;
        const tree_base* m_Owner = nullptr;
    };
    using iterator = iterator_t<Value>;
    using const_iterator = iterator_t<const Value>;

    uint32_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    EMem::TYPE category() const { return m_Category; }

    iterator begin() { return iterator(tree_min(m_Root), this); }
    iterator end() { return iterator(nullptr, this); }
    const_iterator begin() const { return const_iterator(tree_min(m_Root), this); }
    const_iterator end() const { return const_iterator(nullptr, this); }

    iterator find(const Key& key) { return iterator(find_link(key), this); }
    const_iterator find(const Key& key) const { return const_iterator(find_link(key), this); }
    bool contains(const Key& key) const { return find_link(key) != nullptr; }

    /// First entry whose key is not less than key.
    iterator lower_bound(const Key& key) { return iterator(lower_link(key), this); }
    const_iterator lower_bound(const Key& key) const { return const_iterator(lower_link(key), this); }
    /// First entry whose key is greater than key.
    iterator upper_bound(const Key& key) { return iterator(upper_link(key), this); }
    const_iterator upper_bound(const Key& key) const { return const_iterator(upper_link(key), this); }

    /// Removes the entry at pos; returns the entry after it.
    iterator erase(const_iterator pos)
    {
        KSL_ASSERT(pos.m_Link != nullptr);
        tree_link* next = tree_next(pos.m_Link);
        erase_link(pos.m_Link);
        return iterator(next, this);
    }

    /// Removes the entry with this key; returns 1 when there was one.
    uint32_t erase(const Key& key)
    {
        tree_link* l = find_link(key);
        if (l == nullptr)
            return 0;
        erase_link(l);
        return 1;
    }

    void clear()
    {
        erase_subtree(m_Root);
        m_Root = nullptr;
        m_Count = 0;
    }

protected:
    tree_base() = default;
    explicit tree_base(EMem::TYPE category) : m_Category(category) {}
    tree_base(const tree_base& other) : m_Category(other.m_Category) { insert_all(other); }
    tree_base(tree_base&& other) noexcept : m_Root(other.m_Root), m_Count(other.m_Count), m_Category(other.m_Category)
    {
        other.m_Root = nullptr;
        other.m_Count = 0;
    }
    ~tree_base() { erase_subtree(m_Root); }

    void assign(const tree_base& other)
    {
        if (this == &other)
            return;
        clear();
        insert_all(other);
    }

    void assign_move(tree_base& other)
    {
        if (this == &other)
            return;
        clear();
        m_Root = other.m_Root;
        m_Count = other.m_Count;
        other.m_Root = nullptr;
        other.m_Count = 0;
    }

    iterator iter(tree_link* l) { return iterator(l, this); }
    const_iterator iter(tree_link* l) const { return const_iterator(l, this); }

    struct insert_pos {
        tree_link* existing; // the entry with an equal key, or null
        tree_link* parent;
        bool left;
    };

    // Descends from the root; the in-order predecessor of the insertion
    // point holds an equal key when its key is not less than the key.
    insert_pos find_insert_pos(const Key& key) const
    {
        Less less;
        tree_link* x = m_Root;
        tree_link* y = nullptr;
        bool goLeft = true;
        while (x != nullptr) {
            y = x;
            goLeft = less(key, key_of(x));
            x = goLeft ? x->left : x->right;
        }
        tree_link* pred = y;
        if (goLeft)
            pred = y != nullptr ? tree_prev(y) : nullptr; // null left of the first node
        if (pred != nullptr && !less(key_of(pred), key))
            return {pred, nullptr, false};
        return {nullptr, y, goLeft};
    }

    template <class... Args>
    tree_link* create_at(const insert_pos& pos, Args&&... args)
    {
        node* n = static_cast<node*>(Alloc::allocate(sizeof(node), m_Category));
        new (n->value.bytes) Value(std::forward<Args>(args)...);
        tree_insert_rebalance(&n->link, pos.parent, pos.left, m_Root, m_Count);
        return &n->link;
    }

    template <class... Args>
    pair<tree_link*, bool> insert_unique(const Key& key, Args&&... args)
    {
        const insert_pos pos = find_insert_pos(key);
        if (pos.existing != nullptr)
            return pair<tree_link*, bool>(pos.existing, false);
        return pair<tree_link*, bool>(create_at(pos, std::forward<Args>(args)...), true);
    }

    tree_link* find_link(const Key& key) const
    {
        tree_link* l = lower_link(key);
        return (l != nullptr && !Less()(key, key_of(l))) ? l : nullptr;
    }

    tree_link* lower_link(const Key& key) const
    {
        Less less;
        tree_link* x = m_Root;
        tree_link* best = nullptr;
        while (x != nullptr) {
            if (!less(key_of(x), key)) {
                best = x;
                x = x->left;
            }
            else
                x = x->right;
        }
        return best;
    }

    tree_link* upper_link(const Key& key) const
    {
        Less less;
        tree_link* x = m_Root;
        tree_link* best = nullptr;
        while (x != nullptr) {
            if (less(key, key_of(x))) {
                best = x;
                x = x->left;
            }
            else
                x = x->right;
        }
        return best;
    }

    void erase_link(tree_link* l)
    {
        tree_erase_node(l, m_Root);
        --m_Count;
        value_of(l)->~Value();
        Alloc::deallocate(node_of(l), m_Category);
    }

    // Right subtree first, then the node (value, then key), then on to the
    // left child: recursion only as deep as the tree is high.
    void erase_subtree(tree_link* l)
    {
        while (l != nullptr) {
            erase_subtree(l->right);
            tree_link* left = l->left;
            value_of(l)->~Value();
            Alloc::deallocate(node_of(l), m_Category);
            l = left;
        }
    }

    void insert_all(const tree_base& other)
    {
        for (tree_link* l = tree_min(other.m_Root); l != nullptr; l = tree_next(l)) {
            // Source order is ascending: each entry goes right of the last.
            const insert_pos pos{nullptr, tree_max(m_Root), m_Root == nullptr};
            create_at(pos, *value_of(l));
        }
    }

    void swap_base(tree_base& other) noexcept
    {
        std::swap(m_Root, other.m_Root);
        std::swap(m_Count, other.m_Count);
        std::swap(m_Category, other.m_Category);
    }

    tree_link* m_Root = nullptr;
    uint32_t m_Count = 0;
    EMem::TYPE m_Category = EMem::DEFAULT;
};

} // namespace ksl
