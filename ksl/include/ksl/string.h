#pragma once
// The string of every module and interface, and the C-string helpers.
//
// ksl::string_base<C> is one pointer and two 32-bit counters (length and
// capacity, both without the terminator). It allocates exactly what it needs
// (length + 1 characters, no growth factor) and holds no buffer at all while
// it has never held text or was emptied: an empty string costs nothing.
// A null buffer and an empty buffer are the same text everywhere: c_str()
// returns "" for both, and both compare equal to "" and to a null C text.
// Characters compare as unsigned values. NUL inside the text is not
// supported. ksl::string is the narrow string, ksl::wstring the wide one
// (UTF-16 units); conversion between them goes through the Windows-1252
// table of ksl/codepage.h (whole strings: ksl::to_wide / ksl::to_narrow in
// vfsys/StringUtil.h).
//
// ksl::tstring_base is the text of reflected TString fields: one owned
// pointer to a heap C string (new[]/delete[]), null for the empty text;
// narrow (ksl::tstring) or wide (ksl::wtstring).
//
// Strings are not synchronised; their owner guards a shared one.
#include "ksl/assert.h"
#include "ksl/functional.h"
#include "ksl/heap.h"
#include "ksl/relocatable.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace ksl {

namespace detail {

template <class C>
inline uint32_t str_length(const C* s)
{
    if (s == nullptr)
        return 0;
    size_t n = 0;
    while (s[n] != 0)
        ++n;
    return checked_count(n);
}

template <>
inline uint32_t str_length<char>(const char* s)
{
    return s == nullptr ? 0 : checked_count(std::strlen(s));
}

template <class C>
inline uint32_t str_nlength(const C* s, uint32_t max)
{
    uint32_t n = 0;
    if (s != nullptr)
        while (n < max && s[n] != 0)
            ++n;
    return n;
}

template <class C>
struct unsigned_char {
    using type = std::make_unsigned_t<C>;
};
template <>
struct unsigned_char<char16_t> {
    using type = char16_t;
};

/// Three-way comparison of two terminated texts as unsigned characters.
template <class C>
inline int str_compare(const C* a, const C* b)
{
    using U = typename unsigned_char<C>::type;
    for (;; ++a, ++b) {
        const U ca = static_cast<U>(*a);
        const U cb = static_cast<U>(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

template <class C>
inline bool str_equal_n(const C* a, const C* b, uint32_t n)
{
    return n == 0 || std::memcmp(a, b, n * sizeof(C)) == 0;
}

template <class C>
inline const C* empty_text();
template <>
inline const char* empty_text<char>()
{
    return "";
}
template <>
inline const char16_t* empty_text<char16_t>()
{
    return u"";
}

} // namespace detail

template <class C>
class KSL_TYPE_VISIBLE string_base {
    static_assert(std::is_same_v<C, char> || std::is_same_v<C, char16_t>, "ksl::string_base holds char or char16_t");

public:
    using value_type = C;
    using size_type = uint32_t;
    using iterator = C*;
    using const_iterator = const C*;
    using ksl_relocatable = void;

    /// Result of a search that found nothing.
    static constexpr uint32_t npos = 0xFFFFFFFFu;

    string_base() = default;

    string_base(const string_base& other) { copy_from(other.m_Data, other.m_Length); }

    /// Takes the other's buffer; the other is left empty.
    string_base(string_base&& other) noexcept
        : m_Data(other.m_Data), m_Length(other.m_Length), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Length = 0;
        other.m_Capacity = 0;
    }

    string_base(const C* text) { copy_from(text, detail::str_length(text)); }

    /// At most n characters of text, fewer when its terminator comes first.
    string_base(const C* text, uint32_t n) { copy_from(text, detail::str_nlength(text, n)); }

    ~string_base() { release(); }

    string_base& operator=(const string_base& other)
    {
        if (this != &other)
            assign_chars(other.m_Data, other.m_Length);
        return *this;
    }

    string_base& operator=(string_base&& other) noexcept
    {
        take(other);
        return *this;
    }

    string_base& operator=(const C* text)
    {
        assign(text);
        return *this;
    }

    /// Copies a C text. Its own buffer is nothing to do; null or "" empties
    /// the string and frees its buffer; the buffer is reused when it is
    /// large enough, else replaced by one of exactly length + 1.
    void assign(const C* text)
    {
        if (text != nullptr && text == m_Data)
            return;
        assign_chars(text, detail::str_length(text));
    }

    /// Copies at most n characters of text (fewer at its terminator).
    void assign(const C* text, uint32_t n) { assign_chars(text, detail::str_nlength(text, n)); }

    /// Move: frees its own buffer and takes the other's; the other is empty.
    void take(string_base& other)
    {
        if (this == &other)
            return;
        release();
        m_Data = other.m_Data;
        m_Length = other.m_Length;
        m_Capacity = other.m_Capacity;
        other.m_Data = nullptr;
        other.m_Length = 0;
        other.m_Capacity = 0;
    }

    /// Makes room for n characters: a buffer of exactly n + 1 when the
    /// capacity is smaller, text and length unchanged.
    void reserve(uint32_t n)
    {
        if (m_Capacity >= n)
            return;
        C* p = allocate(n);
        if (m_Data != nullptr)
            std::memcpy(p, m_Data, (size_t(m_Length) + 1) * sizeof(C));
        else
            p[0] = 0;
        detail_free(m_Data);
        m_Data = p;
        m_Capacity = n;
    }

    /// Sets the length to n; new characters are `fill` (callers that write
    /// through data() afterwards may leave the default). Grows exactly.
    void resize(uint32_t n, C fill = C())
    {
        if (n == 0) {
            if (m_Data != nullptr) {
                m_Length = 0;
                m_Data[0] = 0;
            }
            return;
        }
        reserve(n);
        for (uint32_t i = m_Length; i < n; ++i)
            m_Data[i] = fill;
        m_Length = n;
        m_Data[n] = 0;
    }

    /// Frees the buffer: the string is empty with a null buffer.
    void clear() { release(); }

    void swap(string_base& other) noexcept
    {
        C* d = m_Data;
        uint32_t l = m_Length, c = m_Capacity;
        m_Data = other.m_Data;
        m_Length = other.m_Length;
        m_Capacity = other.m_Capacity;
        other.m_Data = d;
        other.m_Length = l;
        other.m_Capacity = c;
    }

    // -- appending (the text may lie inside this string) ------------------

    string_base& append(const C* text) { return append_chars(text, detail::str_length(text)); }
    string_base& append(const C* text, uint32_t n) { return append_chars(text, detail::str_nlength(text, n)); }
    string_base& append(const string_base& other) { return append_chars(other.m_Data, other.m_Length); }

    /// Appends one character, growing the buffer by exactly one.
    void push_back(C ch)
    {
        KSL_ASSERT(ch != 0);
        reserve(checked_count(uint64_t(m_Length) + 1));
        m_Data[m_Length++] = ch;
        m_Data[m_Length] = 0;
    }

    void pop_back()
    {
        KSL_ASSERT(m_Length > 0);
        m_Data[--m_Length] = 0;
    }

    string_base& operator+=(const C* text) { return append(text); }
    string_base& operator+=(const string_base& other) { return append(other); }
    string_base& operator+=(C ch)
    {
        push_back(ch);
        return *this;
    }

    /// This text followed by the other, allocated exactly.
    string_base operator+(const C* text) const { return concat(m_Data, m_Length, text, detail::str_length(text)); }
    string_base operator+(const string_base& other) const
    {
        return concat(m_Data, m_Length, other.m_Data, other.m_Length);
    }
    friend string_base operator+(const C* text, const string_base& s)
    {
        return concat(text, detail::str_length(text), s.m_Data, s.m_Length);
    }

    /// Inserts text before index pos (pos <= length).
    void insert(uint32_t pos, const C* text)
    {
        KSL_ASSERT(pos <= m_Length);
        if (pos >= m_Length) {
            append(text);
            return;
        }
        const uint32_t n = detail::str_length(text);
        if (n == 0)
            return;
        // Built in a new buffer so that a text inside this string stays valid.
        const uint32_t total = checked_count(uint64_t(m_Length) + n);
        C* p = allocate(total);
        std::memcpy(p, m_Data, pos * sizeof(C));
        std::memcpy(p + pos, text, n * sizeof(C));
        std::memcpy(p + pos + n, m_Data + pos, (size_t(m_Length - pos) + 1) * sizeof(C));
        detail_free(m_Data);
        m_Data = p;
        m_Length = total;
        m_Capacity = total;
    }

    /// Removes up to count characters from pos; the capacity stays.
    void erase(uint32_t pos, uint32_t count = npos)
    {
        if (pos >= m_Length || count == 0)
            return;
        if (count > m_Length - pos)
            count = m_Length - pos;
        std::memmove(m_Data + pos, m_Data + pos + count, (size_t(m_Length - pos - count) + 1) * sizeof(C));
        m_Length -= count;
    }

    // -- access ------------------------------------------------------------

    /// The text; never null ("" while there is no buffer).
    const C* c_str() const { return m_Data != nullptr ? m_Data : detail::empty_text<C>(); }
    /// The buffer itself: null while the string has none.
    C* data() { return m_Data; }
    const C* data() const { return m_Data; }
    uint32_t length() const { return m_Length; }
    uint32_t size() const { return m_Length; }
    uint32_t capacity() const { return m_Capacity; }
    bool empty() const { return m_Length == 0; }

    C& operator[](uint32_t i)
    {
        KSL_ASSERT(i < m_Length);
        return m_Data[i];
    }
    C operator[](uint32_t i) const
    {
        KSL_ASSERT(i <= m_Length);
        return c_str()[i];
    }
    C& back()
    {
        KSL_ASSERT(m_Length > 0);
        return m_Data[m_Length - 1];
    }
    C back() const
    {
        KSL_ASSERT(m_Length > 0);
        return m_Data[m_Length - 1];
    }

    C* begin() { return m_Data; }
    C* end() { return m_Data + m_Length; }
    const C* begin() const { return c_str(); }
    const C* end() const { return c_str() + m_Length; }

    // -- searching ----------------------------------------------------------

    /// Smallest index i >= start where the whole text occurs; an empty text
    /// matches at start. npos when none, when start >= length, or when the
    /// string is empty.
    uint32_t find(const C* text, uint32_t start = 0) const { return find_chars(text, detail::str_length(text), start); }
    uint32_t find(const string_base& other, uint32_t start = 0) const
    {
        return find_chars(other.m_Data, other.m_Length, start);
    }
    uint32_t find(C ch, uint32_t start = 0) const
    {
        for (uint32_t i = start; i < m_Length; ++i)
            if (m_Data[i] == ch)
                return i;
        return npos;
    }

    /// The last index at or before pos where the whole text occurs (an empty
    /// text matches at min(pos, length - 1)); npos when none or when the
    /// string is empty.
    uint32_t rfind(const C* text, uint32_t pos = npos) const
    {
        return rfind_chars(text, detail::str_length(text), pos);
    }
    uint32_t rfind(const string_base& other, uint32_t pos = npos) const
    {
        return rfind_chars(other.m_Data, other.m_Length, pos);
    }
    uint32_t rfind(C ch, uint32_t pos = npos) const
    {
        if (m_Length == 0)
            return npos;
        for (uint32_t i = pos < m_Length ? pos : m_Length - 1;; --i) {
            if (m_Data[i] == ch)
                return i;
            if (i == 0)
                return npos;
        }
    }

    /// Characters from pos, at most count of them (npos: the rest), in an
    /// exactly allocated string; empty with no buffer when nothing is taken.
    string_base substr(uint32_t pos, uint32_t count = npos) const
    {
        string_base out;
        if (pos >= m_Length || count == 0)
            return out;
        if (count > m_Length - pos)
            count = m_Length - pos;
        out.copy_from(m_Data + pos, count);
        return out;
    }

    bool starts_with(const C* text) const
    {
        const uint32_t n = detail::str_length(text);
        return n <= m_Length && detail::str_equal_n(c_str(), text, n);
    }
    bool ends_with(const C* text) const
    {
        const uint32_t n = detail::str_length(text);
        return n <= m_Length && detail::str_equal_n(c_str() + (m_Length - n), text, n);
    }

    // -- comparison -----------------------------------------------------------

    /// -1, 0 or 1: unsigned character order; the empty text (null buffer or
    /// not) comes before every other.
    int compare(const C* text) const
    {
        return detail::str_compare(c_str(), text != nullptr ? text : detail::empty_text<C>());
    }
    int compare(const string_base& other) const { return detail::str_compare(c_str(), other.c_str()); }

    /// Empty texts (null buffer, null text, "") are all equal; otherwise
    /// equal when every character and the terminator match.
    bool operator==(const C* text) const { return compare(text) == 0; }
    bool operator==(const string_base& other) const
    {
        return m_Length == other.m_Length && detail::str_equal_n(c_str(), other.c_str(), m_Length);
    }
    bool operator<(const string_base& other) const { return compare(other) < 0; }
    bool operator>(const string_base& other) const { return compare(other) > 0; }
    bool operator<=(const string_base& other) const { return compare(other) <= 0; }
    bool operator>=(const string_base& other) const { return compare(other) >= 0; }

private:
    static C* allocate(uint32_t capacity) { return static_cast<C*>(heap_alloc((size_t(capacity) + 1) * sizeof(C))); }
    static void detail_free(C* p) { heap_free(p); }

    void release()
    {
        heap_free(m_Data);
        m_Data = nullptr;
        m_Length = 0;
        m_Capacity = 0;
    }

    // Only for a string without a buffer.
    void copy_from(const C* text, uint32_t n)
    {
        if (n == 0)
            return;
        m_Data = allocate(n);
        std::memcpy(m_Data, text, n * sizeof(C));
        m_Data[n] = 0;
        m_Length = n;
        m_Capacity = n;
    }

    void assign_chars(const C* text, uint32_t n)
    {
        if (n == 0) {
            release();
            return;
        }
        if (m_Capacity < n) {
            // Exactly n + 1; the old buffer goes after the copy.
            C* p = allocate(n);
            std::memcpy(p, text, n * sizeof(C));
            p[n] = 0;
            detail_free(m_Data);
            m_Data = p;
            m_Capacity = n;
            m_Length = n;
            return;
        }
        std::memmove(m_Data, text, n * sizeof(C));
        m_Data[n] = 0;
        m_Length = n;
    }

    string_base& append_chars(const C* text, uint32_t n)
    {
        if (n == 0)
            return *this;
        const uint32_t total = checked_count(uint64_t(m_Length) + n);
        if (total > m_Capacity) {
            // Same result as reserve(total) followed by the copy, but the
            // old buffer is freed only after the text was read, since the
            // text may be part of this string.
            C* p = allocate(total);
            if (m_Length != 0)
                std::memcpy(p, m_Data, m_Length * sizeof(C));
            std::memcpy(p + m_Length, text, n * sizeof(C));
            detail_free(m_Data);
            m_Data = p;
            m_Capacity = total;
        }
        else {
            std::memmove(m_Data + m_Length, text, n * sizeof(C));
        }
        m_Length = total;
        m_Data[total] = 0;
        return *this;
    }

    static string_base concat(const C* a, uint32_t na, const C* b, uint32_t nb)
    {
        string_base out;
        const uint32_t total = checked_count(uint64_t(na) + nb);
        if (total == 0)
            return out;
        out.m_Data = allocate(total);
        if (na != 0)
            std::memcpy(out.m_Data, a, na * sizeof(C));
        if (nb != 0)
            std::memcpy(out.m_Data + na, b, nb * sizeof(C));
        out.m_Data[total] = 0;
        out.m_Length = total;
        out.m_Capacity = total;
        return out;
    }

    uint32_t find_chars(const C* text, uint32_t n, uint32_t start) const
    {
        if (m_Data == nullptr || start >= m_Length || n > m_Length)
            return npos;
        for (uint32_t i = start; i <= m_Length - n; ++i)
            if (detail::str_equal_n(m_Data + i, text, n))
                return i;
        return npos;
    }

    uint32_t rfind_chars(const C* text, uint32_t n, uint32_t pos) const
    {
        // A buffer with length 0 (after reserve) has no candidate at all;
        // min(pos, length - 1) would wrap around and read past the text.
        if (m_Data == nullptr || m_Length == 0 || n > m_Length)
            return npos;
        uint32_t i = pos < m_Length ? pos : m_Length - 1;
        if (i > m_Length - n)
            i = m_Length - n; // a later start cannot hold the whole text
        for (;; --i) {
            if (detail::str_equal_n(m_Data + i, text, n))
                return i;
            if (i == 0)
                return npos;
        }
    }

    C* m_Data = nullptr;
    uint32_t m_Length = 0;
    uint32_t m_Capacity = 0;
};

using string = string_base<char>;
using wstring = string_base<char16_t>;

static_assert(sizeof(string) == sizeof(void*) + 8, "string: pointer, u32 length, u32 capacity");

/// Strings hash to their 8-bit bucket: h = 1, then h = (h * 33) ^ c. A C
/// text hashes and compares like the string holding it (hash_map::find_as).
template <class C>
struct hashmap_compare<string_base<C>> {
    static uint32_t hash(const C* text)
    {
        using U = typename detail::unsigned_char<C>::type;
        uint32_t h = 1;
        if (text != nullptr)
            for (; *text != 0; ++text)
                h = ((h * 33) ^ static_cast<uint32_t>(static_cast<U>(*text))) & 0xFF;
        return h;
    }
    static uint32_t hash(const string_base<C>& key) { return hash(key.c_str()); }
    static bool equal(const string_base<C>& a, const string_base<C>& b) { return a == b; }
    static bool equal(const string_base<C>& a, const C* b) { return a == b; }
};

// -- C-string helpers --------------------------------------------------------

/// Heap copy (new[]) of exactly length + 1 bytes; null stays null, "" gives
/// a one-byte copy. Release with delete[].
inline char* strdup(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* p = new (std::nothrow) char[n];
    if (p == nullptr)
        alloc_failed(n);
    std::memcpy(p, text, n);
    return p;
}

/// As strdup, but null and "" both give null.
inline char* strdup_nonempty(const char* text)
{
    if (text == nullptr || text[0] == 0)
        return nullptr;
    return ksl::strdup(text);
}

/// The wide form: a heap copy (new[]) of the units and the terminator.
inline char16_t* wstrdup_nonempty(const char16_t* text)
{
    if (text == nullptr || text[0] == 0)
        return nullptr;
    const size_t n = size_t(detail::str_length(text)) + 1;
    char16_t* p = new (std::nothrow) char16_t[n];
    if (p == nullptr)
        alloc_failed(n * sizeof(char16_t));
    std::memcpy(p, text, n * sizeof(char16_t));
    return p;
}

/// -1, 0 or 1. A null text is less than any other, even ""; two nulls are
/// equal; otherwise unsigned byte order.
inline int cstr_compare(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    return detail::str_compare(a, b);
}

/// The text of a reflected TString field: one owned heap C string, null for
/// the empty text. Copies go through strdup_nonempty.
template <class C>
class tstring_base {
    static_assert(std::is_same_v<C, char> || std::is_same_v<C, char16_t>, "ksl::tstring_base holds char or char16_t");

public:
    using ksl_relocatable = void;

    tstring_base() = default;
    tstring_base(const C* text) : m_Text(dup(text)) {}
    tstring_base(const tstring_base& other) : m_Text(dup(other.m_Text)) {}
    tstring_base(tstring_base&& other) noexcept : m_Text(other.m_Text) { other.m_Text = nullptr; }
    ~tstring_base() { delete[] m_Text; }

    tstring_base& operator=(const tstring_base& other)
    {
        if (this != &other)
            assign(other.m_Text);
        return *this;
    }
    tstring_base& operator=(tstring_base&& other) noexcept
    {
        if (this != &other) {
            delete[] m_Text;
            m_Text = other.m_Text;
            other.m_Text = nullptr;
        }
        return *this;
    }
    tstring_base& operator=(const C* text)
    {
        assign(text);
        return *this;
    }

    void assign(const C* text)
    {
        if (text == m_Text)
            return;
        C* copy = dup(text); // before the free: text may be ours
        delete[] m_Text;
        m_Text = copy;
    }
    void clear()
    {
        delete[] m_Text;
        m_Text = nullptr;
    }

    /// The text; never null.
    const C* c_str() const { return m_Text != nullptr ? m_Text : detail::empty_text<C>(); }
    /// The owned pointer; null for the empty text.
    const C* get() const { return m_Text; }
    uint32_t length() const { return detail::str_length(m_Text); }
    bool empty() const { return m_Text == nullptr; }

    bool operator==(const C* text) const
    {
        return detail::str_compare(c_str(), text != nullptr ? text : detail::empty_text<C>()) == 0;
    }
    bool operator==(const tstring_base& other) const { return detail::str_compare(c_str(), other.c_str()) == 0; }
    bool operator<(const tstring_base& other) const { return detail::str_compare(c_str(), other.c_str()) < 0; }

private:
    static C* dup(const C* text)
    {
        if constexpr (std::is_same_v<C, char>)
            return strdup_nonempty(text);
        else
            return wstrdup_nonempty(text);
    }

    C* m_Text = nullptr;
};

using tstring = tstring_base<char>;
using wtstring = tstring_base<char16_t>;

} // namespace ksl
