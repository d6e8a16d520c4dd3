#pragma once
// Doubly linked list of owned elements.
//
// Layout: first node, last node, 32-bit count, and the 32-bit memory category
// in what would otherwise be padding. A node is one heap block holding the
// value followed by its two links (next, previous); the list and the links
// point at the link part, so the value lies right before it. Elements never
// move, so a list holds any type, relocatable or not.
//
// ksl::listm<Category, T> fixes the category at compile time. Lists are not
// synchronised; their owner guards a shared one.
#include "ksl/allocator.h"
#include "ksl/assert.h"
#include "ksl/memtype.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace ksl {

struct list_link {
    list_link* next;
    list_link* prev;
};

template <class T, class Alloc = allocator>
class list {
    struct node {
        detail::value_storage<T, alignof(list_link)> value;
        list_link link;
    };

    static node* node_of(list_link* l)
    {
        return reinterpret_cast<node*>(reinterpret_cast<unsigned char*>(l) - offsetof(node, link));
    }
    static T* value_of(list_link* l) { return std::launder(reinterpret_cast<T*>(node_of(l)->value.bytes)); }

public:
    using value_type = T;
    using size_type = uint32_t;
    using ksl_relocatable = void; // nothing points back into the list object

    template <class V>
    class iterator_t {
    public:
        iterator_t() = default;
        V& operator*() const { return *value_of(m_Link); }
        V* operator->() const { return value_of(m_Link); }
        iterator_t& operator++()
        {
            m_Link = m_Link->next;
            return *this;
        }
        iterator_t operator++(int)
        {
            iterator_t old = *this;
            m_Link = m_Link->next;
            return old;
        }
        iterator_t& operator--()
        {
            m_Link = m_Link != nullptr ? m_Link->prev : m_Owner->m_Last;
            return *this;
        }
        iterator_t operator--(int)
        {
            iterator_t old = *this;
            --*this;
            return old;
        }
        bool operator==(const iterator_t& o) const { return m_Link == o.m_Link; }
        /// A mutable iterator converts to a const one.
        template <class W, class = std::enable_if_t<std::is_same_v<const W, V> && !std::is_same_v<W, V>>>
        iterator_t(const iterator_t<W>& other) : m_Link(other.m_Link), m_Owner(other.m_Owner)
        {
        }

    private:
        friend class list;
        template <class>
        friend class iterator_t;
        iterator_t(list_link* l, const list* owner) : m_Link(l), m_Owner(owner) {}
        list_link* m_Link = nullptr;
        const list* m_Owner = nullptr;
    };
    using iterator = iterator_t<T>;
    using const_iterator = iterator_t<const T>;

    list() = default;
    explicit list(EMem::TYPE category) : m_Category(category) {}
    list(const list& other) : m_Category(other.m_Category) { append_all(other); }
    list(list&& other) noexcept
        : m_First(other.m_First), m_Last(other.m_Last), m_Count(other.m_Count), m_Category(other.m_Category)
    {
        other.m_First = other.m_Last = nullptr;
        other.m_Count = 0;
    }
    ~list() { clear(); }

    /// Clears, then appends a copy of every source element in order.
    list& operator=(const list& other)
    {
        if (this != &other) {
            clear();
            append_all(other);
        }
        return *this;
    }
    list& operator=(list&& other) noexcept
    {
        if (this != &other) {
            clear();
            m_First = other.m_First;
            m_Last = other.m_Last;
            m_Count = other.m_Count;
            other.m_First = other.m_Last = nullptr;
            other.m_Count = 0;
        }
        return *this;
    }

    T& push_back(const T& value) { return emplace(nullptr, value); }
    T& push_back(T&& value) { return emplace(nullptr, std::move(value)); }
    T& push_front(const T& value) { return emplace(m_First, value); }
    T& push_front(T&& value) { return emplace(m_First, std::move(value)); }
    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        return emplace(nullptr, std::forward<Args>(args)...);
    }

    /// Inserts before pos (end(): at the back); returns the new element.
    iterator insert(const_iterator pos, const T& value)
    {
        emplace(pos.m_Link, value);
        return iterator(pos.m_Link != nullptr ? pos.m_Link->prev : m_Last, this);
    }

    /// Removes the last element (its value is released first).
    void pop_back()
    {
        KSL_ASSERT(m_Count != 0);
        unlink_free(m_Last);
    }
    void pop_front()
    {
        KSL_ASSERT(m_Count != 0);
        unlink_free(m_First);
    }

    /// Removes the element at pos; returns the one after it.
    iterator erase(const_iterator pos)
    {
        KSL_ASSERT(pos.m_Link != nullptr);
        list_link* next = pos.m_Link->next;
        unlink_free(pos.m_Link);
        return iterator(next, this);
    }

    /// Removes every element equal to value; returns how many.
    uint32_t remove(const T& value)
    {
        uint32_t n = 0;
        for (list_link* l = m_First; l != nullptr;) {
            list_link* next = l->next;
            if (*value_of(l) == value) {
                unlink_free(l);
                ++n;
            }
            l = next;
        }
        return n;
    }

    /// Removes the last element until none is left (back to front).
    void clear()
    {
        while (m_Count != 0)
            unlink_free(m_Last);
    }

    uint32_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    EMem::TYPE category() const { return m_Category; }

    T& front() { return *value_of(m_First); }
    const T& front() const { return *value_of(m_First); }
    T& back() { return *value_of(m_Last); }
    const T& back() const { return *value_of(m_Last); }

    iterator begin() { return iterator(m_First, this); }
    iterator end() { return iterator(nullptr, this); }
    const_iterator begin() const { return const_iterator(m_First, this); }
    const_iterator end() const { return const_iterator(nullptr, this); }

    void swap(list& other) noexcept
    {
        std::swap(m_First, other.m_First);
        std::swap(m_Last, other.m_Last);
        std::swap(m_Count, other.m_Count);
        std::swap(m_Category, other.m_Category);
    }

protected:
    void append_all(const list& other)
    {
        for (list_link* l = other.m_First; l != nullptr; l = l->next)
            emplace(nullptr, *value_of(l));
    }

    // Links a new node before `before` (null: at the back).
    template <class... Args>
    T& emplace(list_link* before, Args&&... args)
    {
        node* n = static_cast<node*>(Alloc::allocate(sizeof(node), m_Category));
        T* v = new (n->value.bytes) T(std::forward<Args>(args)...);
        list_link* l = &n->link;
        l->next = before;
        l->prev = before != nullptr ? before->prev : m_Last;
        if (l->prev != nullptr)
            l->prev->next = l;
        else
            m_First = l;
        if (before != nullptr)
            before->prev = l;
        else
            m_Last = l;
        ++m_Count;
        return *v;
    }

    void unlink_free(list_link* l)
    {
        value_of(l)->~T();
        if (l->prev != nullptr)
            l->prev->next = l->next;
        else
            m_First = l->next;
        if (l->next != nullptr)
            l->next->prev = l->prev;
        else
            m_Last = l->prev;
        --m_Count;
        Alloc::deallocate(node_of(l), m_Category);
    }

    list_link* m_First = nullptr;
    list_link* m_Last = nullptr;
    uint32_t m_Count = 0;
    EMem::TYPE m_Category = EMem::DEFAULT;
};

/// A list whose memory category is fixed at compile time.
template <EMem::TYPE Category, class T, class Alloc = allocator>
class listm : public list<T, Alloc> {
public:
    listm() : list<T, Alloc>(Category) {}
    listm(const listm& other) : list<T, Alloc>(other) {}
    listm(listm&& other) noexcept : list<T, Alloc>(std::move(other)) {}
    listm& operator=(const listm& other)
    {
        list<T, Alloc>::operator=(other);
        return *this;
    }
    listm& operator=(listm&& other) noexcept
    {
        list<T, Alloc>::operator=(std::move(other));
        return *this;
    }
};

} // namespace ksl
