#pragma once
// ksl::vector moves its elements with realloc, i.e. bytewise. That is safe
// for a type that holds no pointer into itself and that no other object
// points at by address; it is not safe in general (a std::string with its
// small buffer, an object that registers its own address). The trait below
// says which types may be stored; a vector of any other type fails to
// compile.
//
// A type opts in either with a member alias
//     using ksl_relocatable = void;
// or with a specialisation
//     template <> struct ksl::is_relocatable<CFoo> : std::true_type {};
// Trivially copyable types are relocatable without opting in.
#include <type_traits>

namespace ksl {

template <class T, class = void>
struct is_relocatable : std::bool_constant<std::is_trivially_copyable_v<T>> {
};

template <class T>
struct is_relocatable<T, std::void_t<typename T::ksl_relocatable>> : std::true_type {
};

template <class T>
inline constexpr bool is_relocatable_v = is_relocatable<T>::value;

} // namespace ksl
