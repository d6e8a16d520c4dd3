#pragma once
// Building the singly linked name lists that searches hand to their callers.
#include <cstddef>
#include <cstring>

#include "vfsys/fs/Source.h"

namespace fs::detail {

/// Puts a record that owns `name` (made with new[]) at the front of the list.
inline void push_record(FS_NAME*& list, char* name)
{
    FS_NAME* record = new FS_NAME;
    record->name = name;
    record->next = list;
    list = record;
}

/// Length of a stored folder without its closing "/".
inline std::size_t bare_length(const char* folder)
{
    const std::size_t n = std::strlen(folder);
    return n > 0 && folder[n - 1] == '/' ? n - 1 : n;
}

} // namespace fs::detail
