#pragma once
// How many bytes a file can still deliver: what counts and sizes read from
// a record are checked against before anything is reserved or skipped.
#include "vfsys/fs/File.h"

#include <cstdint>

namespace rtti_detail {

/// fs::INVALID_SIZE when the file cannot tell its length or position.
inline uint64_t BytesLeft(fs::ifile& file)
{
    const uint64_t length = file.length();
    const uint64_t position = file.tell();
    if (length == fs::INVALID_SIZE || position == fs::INVALID_SIZE)
        return fs::INVALID_SIZE;
    return position <= length ? length - position : 0;
}

} // namespace rtti_detail
