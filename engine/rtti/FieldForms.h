#pragma once
// Small helpers shared by the field forms: how many bytes a file can still
// deliver (what counts and sizes read from a record are checked against
// before anything is reserved or skipped) and the byte-for-byte text
// comparison of fields whose text form is compared as it is.
#include "ksl/string.h"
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

/// A null text equals the empty text.
inline bool TextEquals(const ksl::string& value, const char* text) { return value == (text != nullptr ? text : ""); }

} // namespace rtti_detail
