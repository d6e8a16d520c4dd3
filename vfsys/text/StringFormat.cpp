// printf-style formatting into a ksl::string.
#include "vfsys/StringUtil.h"

#include <cstdio>

namespace ksl {

string vformat(const char* format, va_list args)
{
    string result;
    if (format == nullptr)
        return result;

    // Most texts are short: one pass into a stack buffer. A longer text is
    // sized once from the formatter's answer and formatted a second time.
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (length <= 0)
        return result;
    if (static_cast<size_t>(length) < sizeof(small)) {
        result.assign(small, static_cast<uint32_t>(length));
        return result;
    }
    result.resize(checked_count(static_cast<uint64_t>(length)));
    va_copy(copy, args);
    std::vsnprintf(result.data(), static_cast<size_t>(length) + 1, format, copy);
    va_end(copy);
    return result;
}

string format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    string result = vformat(format, args);
    va_end(args);
    return result;
}

} // namespace ksl
