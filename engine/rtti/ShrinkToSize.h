#pragma once
// Frees the spare capacity of a ksl::vector once it is filled for good.
#include "ksl/vector.h"

namespace rtti_detail {

/// A copy of a ksl::vector allocates exactly its element count, so swapping
/// with a copy trims the storage. Nothing happens without storage or spare
/// room.
template <class T>
void ShrinkToSize(ksl::vector<T>& v)
{
    if (v.data() == nullptr || v.capacity() == v.size())
        return;
    ksl::vector<T> exact(v);
    v.swap(exact);
}

} // namespace rtti_detail
