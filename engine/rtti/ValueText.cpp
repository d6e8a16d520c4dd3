// Number texts in the C locale.
#include "ValueText.h"

#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace rtti_text {

namespace {

locale_t CLocale()
{
    static const locale_t s_Locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_Locale;
}

} // namespace

int64_t ParseInt(const char* text) { return text != nullptr ? strtoll_l(text, nullptr, 10, CLocale()) : 0; }

int64_t ParseIntAutoBase(const char* text) { return text != nullptr ? strtoll_l(text, nullptr, 0, CLocale()) : 0; }

uint64_t ParseUInt(const char* text)
{
    if (text == nullptr)
        return 0;
    return strtoull_l(text, nullptr, 10, CLocale());
}

double ParseDouble(const char* text)
{
    if (text == nullptr)
        return 0.0;
    return strtod_l(text, nullptr, CLocale());
}

void ParseFloats(const char* text, float* out, int n)
{
    if (text == nullptr)
        return;
    const char* cursor = text;
    for (int i = 0; i < n; ++i) {
        char* end = nullptr;
        const float v = strtof_l(cursor, &end, CLocale());
        if (end == cursor)
            return;
        out[i] = v;
        cursor = end;
    }
}

ksl::string Format(size_t size, const char* format, ...)
{
    char buffer[512];
    if (size > sizeof(buffer))
        size = sizeof(buffer);
    va_list args;
    va_start(args, format);
    const locale_t previous = uselocale(CLocale());
    std::vsnprintf(buffer, size, format, args);
    uselocale(previous);
    va_end(args);
    return ksl::string(buffer);
}

ksl::string FormatFloats(size_t size, const float* values, int n, int precision)
{
    char buffer[512];
    if (size > sizeof(buffer))
        size = sizeof(buffer);
    const locale_t previous = uselocale(CLocale());
    size_t used = 0;
    buffer[0] = 0;
    for (int i = 0; i < n && used + 1 < size; ++i) {
        const int written = std::snprintf(buffer + used, size - used, i == 0 ? "%.*f" : " %.*f", precision,
                                          static_cast<double>(values[i]));
        if (written < 0)
            break;
        used += static_cast<size_t>(written);
    }
    uselocale(previous);
    return ksl::string(buffer);
}

} // namespace rtti_text
