#pragma once
// In-place sort of a contiguous range (pointers, e.g. a vector's begin()
// and end()) under a strict precedence test: a quicksort whose pivot is the
// median of three (or, on more than 41 elements, Tukey's ninther) with a
// three-way partition, recursing into the smaller side only, and finished by
// insertion sort once at most 32 elements remain. Elements are swapped and
// moved by value; equal elements keep no particular order.
#include "ksl/functional.h"

#include <cstddef>
#include <utility>

namespace ksl {

namespace detail {

template <class T, class Order>
T* median3(T* a, T* b, T* c, Order& order)
{
    if (order(*a, *b)) {
        if (order(*b, *c))
            return b;
        return order(*a, *c) ? c : a;
    }
    if (order(*a, *c))
        return a;
    return order(*b, *c) ? c : b;
}

template <class T, class Order>
void insertion_sort(T* first, T* last, Order& order)
{
    for (T* i = first + 1; i < last; ++i) {
        if (!order(*i, *(i - 1)))
            continue;
        T moving(std::move(*i));
        T* j = i;
        do {
            *j = std::move(*(j - 1));
            --j;
        } while (j != first && order(moving, *(j - 1)));
        *j = std::move(moving);
    }
}

template <class T, class Order>
void quick_sort(T* first, T* last, Order& order)
{
    using std::swap;
    while (last - first > 32) {
        const ptrdiff_t n = last - first;
        T* mid = first + n / 2;
        T* tail = last - 1;
        T* pivot;
        if (tail - first > 40) {
            const ptrdiff_t step = n / 8;
            pivot = median3(median3(first, first + step, first + 2 * step, order),
                            median3(mid - step, mid, mid + step, order),
                            median3(tail - 2 * step, tail - step, tail, order), order);
        }
        else {
            pivot = median3(first, mid, tail, order);
        }

        // Three-way partition: [first, lt) before the pivot, [lt, i) equal
        // to it, [gt, last) after it. *lt is always an element equal to the
        // pivot, so it serves as the pivot while elements move.
        swap(*first, *pivot);
        T* lt = first;
        T* i = first + 1;
        T* gt = last;
        while (i < gt) {
            if (order(*i, *lt)) {
                swap(*lt, *i);
                ++lt;
                ++i;
            }
            else if (order(*lt, *i)) {
                --gt;
                swap(*i, *gt);
            }
            else {
                ++i;
            }
        }

        if (lt - first < last - gt) {
            quick_sort(first, lt, order);
            first = gt;
        }
        else {
            quick_sort(gt, last, order);
            last = lt;
        }
    }
    if (last - first >= 2)
        insertion_sort(first, last, order);
}

} // namespace detail

/// Sorts [first, last) so that no element precedes an earlier one under
/// order (a strict test: order(a, b) is true when a must come before b).
template <class T, class Order>
void sort(T* first, T* last, Order order)
{
    if (first != nullptr && last - first >= 2)
        detail::quick_sort(first, last, order);
}

/// Sorts [first, last) ascending with the element type's operator<.
template <class T>
void sort(T* first, T* last)
{
    sort(first, last, less<T>());
}

} // namespace ksl
