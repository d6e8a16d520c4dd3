// Number texts in the C locale.
#include "ValueText.h"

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

/// Prints in the C locale on this thread while it lives.
class LocaleScope {
public:
    LocaleScope()
        : m_Previous(CLocale() != static_cast<locale_t>(nullptr) ? uselocale(CLocale())
                                                                 : static_cast<locale_t>(nullptr))
    {
    }
    ~LocaleScope()
    {
        if (m_Previous != static_cast<locale_t>(nullptr))
            uselocale(m_Previous);
    }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    locale_t m_Previous;
};

} // namespace

namespace {

/// Runs the C-locale reader, or the plain one in the (never expected) case
/// that no C locale object could be made.
template <class WithLocale, class Plain>
auto Read(const char* text, WithLocale withLocale, Plain plain) -> decltype(plain(text))
{
    if (text == nullptr)
        return 0;
    const locale_t c = CLocale();
    return c != static_cast<locale_t>(nullptr) ? withLocale(text, c) : plain(text);
}

} // namespace

int64_t ParseInt(const char* text)
{
    return Read(
        text, [](const char* t, locale_t c) { return strtoll_l(t, nullptr, 10, c); },
        [](const char* t) { return std::strtoll(t, nullptr, 10); });
}

int64_t ParseIntAutoBase(const char* text)
{
    return Read(
        text, [](const char* t, locale_t c) { return strtoll_l(t, nullptr, 0, c); },
        [](const char* t) { return std::strtoll(t, nullptr, 0); });
}

uint64_t ParseUInt(const char* text)
{
    return Read(
        text, [](const char* t, locale_t c) { return strtoull_l(t, nullptr, 10, c); },
        [](const char* t) { return std::strtoull(t, nullptr, 10); });
}

double ParseDouble(const char* text)
{
    return Read(
        text, [](const char* t, locale_t c) { return strtod_l(t, nullptr, c); },
        [](const char* t) { return std::strtod(t, nullptr); });
}

void ParseFloats(const char* text, float* out, int n)
{
    if (text == nullptr)
        return;
    const char* cursor = text;
    for (int i = 0; i < n; ++i) {
        char* end = nullptr;
        const locale_t c = CLocale();
        const float v = c != static_cast<locale_t>(nullptr) ? strtof_l(cursor, &end, c) : std::strtof(cursor, &end);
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
    const LocaleScope scope;
    std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return ksl::string(buffer);
}

ksl::string FormatFloats(size_t size, const float* values, int n, int precision)
{
    char buffer[512];
    if (size > sizeof(buffer))
        size = sizeof(buffer);
    const LocaleScope scope;
    size_t used = 0;
    buffer[0] = 0;
    for (int i = 0; i < n && used + 1 < size; ++i) {
        const int written = std::snprintf(buffer + used, size - used, i == 0 ? "%.*f" : " %.*f", precision,
                                          static_cast<double>(values[i]));
        if (written < 0)
            break;
        used += static_cast<size_t>(written);
    }
    return ksl::string(buffer);
}

} // namespace rtti_text
