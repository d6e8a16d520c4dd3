#pragma once
// Two values held side by side and copied by value; also the entry type of
// ksl::map (first = key, second = value) and ksl::hash_map.
#include "ksl/relocatable.h"

#include <type_traits>
#include <utility>

namespace ksl {

template <class A, class B>
struct pair {
    using first_type = A;
    using second_type = B;
    A first;
    B second;

    pair() : first(), second() {}
    pair(const A& a, const B& b) : first(a), second(b) {}
    template <class U, class V>
    pair(U&& a, V&& b) : first(std::forward<U>(a)), second(std::forward<V>(b))
    {
    }
    template <class U, class V>
    pair(const pair<U, V>& other) : first(other.first), second(other.second)
    {
    }
    pair(const pair&) = default;
    pair(pair&&) = default;
    pair& operator=(const pair&) = default;
    pair& operator=(pair&&) = default;

    friend bool operator==(const pair& a, const pair& b) { return a.first == b.first && a.second == b.second; }
    friend bool operator<(const pair& a, const pair& b)
    {
        return a.first < b.first || (!(b.first < a.first) && a.second < b.second);
    }
};

// A pair moves bytewise when both of its members do.
template <class A, class B>
struct is_relocatable<pair<A, B>, void>
    : std::bool_constant<is_relocatable_v<std::remove_const_t<A>> && is_relocatable_v<B>> {
};

template <class A, class B>
pair<std::decay_t<A>, std::decay_t<B>> make_pair(A&& a, B&& b)
{
    return pair<std::decay_t<A>, std::decay_t<B>>(std::forward<A>(a), std::forward<B>(b));
}

} // namespace ksl
