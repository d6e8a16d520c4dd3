#pragma once
// Contiguous array of owned elements.
//
// Layout: element pointer, 32-bit count, 32-bit capacity, 32-bit memory
// category. Storage comes from realloc, so elements are moved bytewise; only
// types for which ksl::is_relocatable holds may be stored (ksl/relocatable.h
// says how a type opts in). Growth is about 1.25x plus 16, rounded down to a
// multiple of 16 and never below the need: (((capacity * 10) >> 3) + 16) & ~15,
// giving 0, 16, 32, 48, 64, 96, 128, 176, 224, 288, 368, ...
// Copies, assignments, reserve and resize allocate exactly.
//
// ksl::vectorm<Category, T> is the same vector with its category fixed at
// compile time. Vectors are not synchronised; their owner guards a shared one.
#include "ksl/assert.h"
#include "ksl/heap.h"
#include "ksl/memtype.h"
#include "ksl/relocatable.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace ksl {

template <class T>
class vector {
public:
    using value_type = T;
    using size_type = uint32_t;
    using iterator = T*;
    using const_iterator = const T*;
    using ksl_relocatable = void;

    static constexpr uint32_t npos = 0xFFFFFFFFu;

    vector() = default;
    explicit vector(EMem::TYPE category) : m_Category(category) {}

    /// Storage for exactly the source's count; the category is copied.
    vector(const vector& other) : m_Category(other.m_Category)
    {
        if (other.m_Count == 0)
            return;
        set_capacity(other.m_Count);
        copy_elements(other);
    }

    vector(vector&& other) noexcept
        : m_Items(other.m_Items), m_Count(other.m_Count), m_Capacity(other.m_Capacity), m_Category(other.m_Category)
    {
        other.m_Items = nullptr;
        other.m_Count = 0;
        other.m_Capacity = 0;
    }

    ~vector()
    {
        clear();
        heap_free(m_Items);
    }

    /// Element-wise copy. Reallocates only if too small, and then to the
    /// exact size; keeps its own category.
    vector& operator=(const vector& other)
    {
        if (this == &other)
            return *this;
        clear();
        if (m_Capacity < other.m_Count)
            set_capacity(other.m_Count);
        copy_elements(other);
        return *this;
    }

    /// Takes the other's storage; the category stays.
    vector& operator=(vector&& other) noexcept
    {
        if (this == &other)
            return *this;
        clear();
        heap_free(m_Items);
        m_Items = other.m_Items;
        m_Count = other.m_Count;
        m_Capacity = other.m_Capacity;
        other.m_Items = nullptr;
        other.m_Count = 0;
        other.m_Capacity = 0;
        return *this;
    }

    // -- adding -----------------------------------------------------------------

    /// Appends a copy (value may be an element of this vector).
    T& push_back(const T& value)
    {
        if (m_Count == m_Capacity)
            return append_after_growth(T(value));
        T* slot = new (m_Items + m_Count) T(value);
        ++m_Count;
        return *slot;
    }

    /// Appends by taking over the value's contents (a string's buffer, a
    /// vector's storage); the source is left empty.
    T& push_back(T&& value)
    {
        if (m_Count == m_Capacity)
            return append_after_growth(T(std::move(value)));
        T* slot = new (m_Items + m_Count) T(std::move(value));
        ++m_Count;
        return *slot;
    }

    T& push_back_move(T& value) { return push_back(std::move(value)); }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_Count == m_Capacity)
            return append_after_growth(T(std::forward<Args>(args)...));
        T* slot = new (m_Items + m_Count) T(std::forward<Args>(args)...);
        ++m_Count;
        return *slot;
    }

    /// Inserts n copies of value before pos; returns the first inserted.
    T* insert(T* pos, uint32_t n, const T& value)
    {
        KSL_ASSERT(pos >= begin() && pos <= end());
        const uint32_t at = static_cast<uint32_t>(pos - m_Items);
        if (n == 0)
            return m_Items + at;
        if (uint64_t(m_Count) + n > m_Capacity) {
            // value may be an element: copy it before the storage moves.
            const T copy(value);
            grow(uint64_t(m_Count) + n);
            open_gap(at, n);
            fill_gap(at, n, copy);
        }
        else {
            // No relocation; only the shift may move an aliased value.
            const uint32_t srcAt = index_of(&value);
            open_gap(at, n);
            fill_gap(at, n, srcAt == npos ? value : m_Items[srcAt >= at ? srcAt + n : srcAt]);
        }
        m_Count += n;
        return m_Items + at;
    }

    T* insert(T* pos, const T& value) { return insert(pos, 1, value); }

    // -- removing -----------------------------------------------------------------

    void pop_back()
    {
        KSL_ASSERT(m_Count > 0);
        m_Items[--m_Count].~T();
    }

    /// Removes [first, last); returns the element that followed them.
    T* erase(T* first, T* last)
    {
        KSL_ASSERT(first >= begin() && first <= last && last <= end());
        const uint32_t at = static_cast<uint32_t>(first - m_Items);
        const uint32_t n = static_cast<uint32_t>(last - first);
        if (n == 0)
            return first;
        for (T* p = first; p != last; ++p)
            p->~T();
        std::memmove(static_cast<void*>(first), static_cast<const void*>(last), size_t(m_Count - at - n) * sizeof(T));
        m_Count -= n;
        return m_Items + at;
    }

    T* erase(T* pos) { return erase(pos, pos + 1); }

    /// Removes the element at index i by moving the last one into its place.
    void erase_unordered(uint32_t i)
    {
        KSL_ASSERT(i < m_Count);
        m_Items[i].~T();
        --m_Count;
        if (i != m_Count)
            std::memcpy(static_cast<void*>(m_Items + i), static_cast<const void*>(m_Items + m_Count), sizeof(T));
    }

    /// Destroys the elements from the last to the first; storage stays.
    void clear()
    {
        while (m_Count != 0)
            m_Items[--m_Count].~T();
    }

    // -- size ---------------------------------------------------------------------

    /// Storage for exactly n elements when the capacity is smaller.
    void reserve(uint32_t n)
    {
        if (m_Capacity < n)
            set_capacity(n);
    }

    /// n >= count: grows to exactly n when needed and fills with copies of
    /// value; n < count: destroys the elements from n on.
    void resize(uint32_t n, const T& value)
    {
        if (n < m_Count) {
            shrink_count(n);
            return;
        }
        if (m_Capacity < n) {
            const T copy(value); // value may be an element
            set_capacity(n);
            for (; m_Count < n; ++m_Count)
                new (m_Items + m_Count) T(copy);
            return;
        }
        for (; m_Count < n; ++m_Count)
            new (m_Items + m_Count) T(value);
    }

    /// As resize(n, value) with value-initialised elements (zero for scalars).
    void resize(uint32_t n)
    {
        if (n < m_Count) {
            shrink_count(n);
            return;
        }
        reserve(n);
        for (; m_Count < n; ++m_Count)
            new (m_Items + m_Count) T();
    }

    void swap(vector& other) noexcept
    {
        std::swap(m_Items, other.m_Items);
        std::swap(m_Count, other.m_Count);
        std::swap(m_Capacity, other.m_Capacity);
        std::swap(m_Category, other.m_Category);
    }

    // -- access -------------------------------------------------------------------

    uint32_t size() const { return m_Count; }
    uint32_t capacity() const { return m_Capacity; }
    bool empty() const { return m_Count == 0; }
    EMem::TYPE category() const { return m_Category; }

    T* data() { return m_Items; }
    const T* data() const { return m_Items; }

    T& operator[](uint32_t i)
    {
        KSL_ASSERT(i < m_Count);
        return m_Items[i];
    }
    const T& operator[](uint32_t i) const
    {
        KSL_ASSERT(i < m_Count);
        return m_Items[i];
    }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[m_Count - 1]; }
    const T& back() const { return (*this)[m_Count - 1]; }

    T* begin() { return m_Items; }
    T* end() { return m_Items + m_Count; }
    const T* begin() const { return m_Items; }
    const T* end() const { return m_Items + m_Count; }

    /// Index of the first element equal to value, npos when none.
    uint32_t find(const T& value) const
    {
        for (uint32_t i = 0; i < m_Count; ++i)
            if (m_Items[i] == value)
                return i;
        return npos;
    }

    /// The capacity that the growth rule gives when `needed` elements must fit.
    static uint32_t grown_capacity(uint32_t capacity, uint64_t needed)
    {
        uint64_t c = (((uint64_t(capacity) * 10) >> 3) + 16) & ~uint64_t(15);
        if (c > 0xFFFFFFFFull)
            c = 0xFFFFFFFFull;
        if (c < needed)
            c = needed;
        return checked_count(c);
    }

protected:
    // Index of p when it points at one of the elements, else npos.
    uint32_t index_of(const T* p) const
    {
        const uintptr_t a = reinterpret_cast<uintptr_t>(p);
        const uintptr_t lo = reinterpret_cast<uintptr_t>(m_Items);
        const uintptr_t hi = reinterpret_cast<uintptr_t>(m_Items + m_Count);
        return (m_Items != nullptr && a >= lo && a < hi) ? static_cast<uint32_t>(p - m_Items) : npos;
    }

    void grow(uint64_t needed) { set_capacity(grown_capacity(m_Capacity, needed)); }

    // The value was built outside the storage, so growing cannot move it.
    T& append_after_growth(T&& value)
    {
        grow(uint64_t(m_Count) + 1);
        T* slot = new (m_Items + m_Count) T(std::move(value));
        ++m_Count;
        return *slot;
    }

    void open_gap(uint32_t at, uint32_t n)
    {
        std::memmove(static_cast<void*>(m_Items + at + n), static_cast<const void*>(m_Items + at),
                     size_t(m_Count - at) * sizeof(T));
    }

    // The gap's slots are raw: construct, never assign.
    void fill_gap(uint32_t at, uint32_t n, const T& value)
    {
        for (uint32_t i = 0; i < n; ++i)
            new (m_Items + at + i) T(value);
    }

    void set_capacity(uint32_t n)
    {
        static_assert(is_relocatable_v<T>,
                      "ksl::vector moves elements bytewise: this type must opt in through ksl::is_relocatable");
        static_assert(fits_heap_alignment<T>, "ksl::vector storage comes from realloc: over-aligned types do not fit");
        KSL_ASSERT(n >= m_Count && n != 0);
        m_Items = static_cast<T*>(heap_realloc(static_cast<void*>(m_Items), size_t(n) * sizeof(T)));
        m_Capacity = n;
    }

    void copy_elements(const vector& other)
    {
        for (uint32_t i = 0; i < other.m_Count; ++i) {
            new (m_Items + i) T(other.m_Items[i]);
            m_Count = i + 1;
        }
    }

    void shrink_count(uint32_t n)
    {
        while (m_Count > n)
            m_Items[--m_Count].~T();
    }

    T* m_Items = nullptr;
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 0;
    EMem::TYPE m_Category = EMem::DEFAULT;
};

/// A vector whose memory category is fixed at compile time.
template <EMem::TYPE Category, class T>
class vectorm : public vector<T> {
public:
    vectorm() : vector<T>(Category) {}
    vectorm(const vectorm& other) : vector<T>(other) {}
    vectorm(vectorm&& other) noexcept : vector<T>(std::move(other)) {}
    explicit vectorm(const vector<T>& other) : vector<T>(other) { this->m_Category = Category; }

    vectorm& operator=(const vectorm& other)
    {
        vector<T>::operator=(other);
        return *this;
    }
    vectorm& operator=(vectorm&& other) noexcept
    {
        vector<T>::operator=(std::move(other));
        return *this;
    }
    vectorm& operator=(const vector<T>& other)
    {
        vector<T>::operator=(other);
        return *this;
    }
};

static_assert(sizeof(vector<int>) == sizeof(void*) + 12 + (sizeof(void*) == 8 ? 4 : 0),
              "vector: pointer, u32 count, u32 capacity, u32 category");

} // namespace ksl
