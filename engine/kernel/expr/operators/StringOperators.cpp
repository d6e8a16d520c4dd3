// Operators with a string result: concatenation (of two strings, or of a
// string with an int or a float on either side) and ASCII case conversion.
#include "OperatorTemplates.inl"

#include <charconv>
#include <cstring>

namespace parser {

namespace {

/// a followed by b, moved into the destination: a new buffer of exactly the
/// total length + 1, or no buffer when both are empty.
void concat(ksl::string& o, const char* a, uint32_t na, const char* b, uint32_t nb)
{
    ksl::string result;
    const uint32_t total = ksl::checked_count(uint64_t(na) + nb);
    if (total != 0) {
        result.reserve(total);
        result.append(a, na);
        result.append(b, nb);
    }
    o.take(result);
}

/// Decimal text of an int: a minus sign for a negative number, nothing else.
uint32_t int_text(char (&buffer)[16], int v)
{
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), v);
    return uint32_t(r.ptr - buffer);
}

/// "%f" text of a float (six decimals), with '.' as the decimal point
/// whatever the locale. The largest float takes 47 characters.
uint32_t float_text(char (&buffer)[64], float v)
{
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof(buffer), double(v), std::chars_format::fixed, 6);
    return r.ec == std::errc() ? uint32_t(r.ptr - buffer) : 0;
}

template <bool Upper>
void change_case(ksl::string& o, const ksl::string& a)
{
    o = a;
    char* p = o.data();
    if (p == nullptr)
        return;
    for (; *p != 0; ++p) {
        if (Upper && *p >= 'a' && *p <= 'z')
            *p = char(*p - 'a' + 'A');
        else if (!Upper && *p >= 'A' && *p <= 'Z')
            *p = char(*p - 'A' + 'a');
    }
}

} // namespace

template <>
struct op2_impl<OP_add, ksl::string, ksl::string, ksl::string> {
    static void apply(ksl::string& o, const ksl::string& a, const ksl::string& b)
    {
        concat(o, a.c_str(), a.length(), b.c_str(), b.length());
    }
};
template <>
struct op2_impl<OP_add, ksl::string, ksl::string, int> {
    static void apply(ksl::string& o, const ksl::string& a, int b)
    {
        char text[16];
        const uint32_t n = int_text(text, b);
        concat(o, a.c_str(), a.length(), text, n);
    }
};
template <>
struct op2_impl<OP_add, ksl::string, int, ksl::string> {
    static void apply(ksl::string& o, int a, const ksl::string& b)
    {
        char text[16];
        const uint32_t n = int_text(text, a);
        concat(o, text, n, b.c_str(), b.length());
    }
};
template <>
struct op2_impl<OP_add, ksl::string, ksl::string, float> {
    static void apply(ksl::string& o, const ksl::string& a, float b)
    {
        char text[64];
        const uint32_t n = float_text(text, b);
        concat(o, a.c_str(), a.length(), text, n);
    }
};
template <>
struct op2_impl<OP_add, ksl::string, float, ksl::string> {
    static void apply(ksl::string& o, float a, const ksl::string& b)
    {
        char text[64];
        const uint32_t n = float_text(text, a);
        concat(o, text, n, b.c_str(), b.length());
    }
};
template <>
struct op1_impl<OP_lowercase, ksl::string, ksl::string> {
    static void apply(ksl::string& o, const ksl::string& a) { change_case<false>(o, a); }
};
template <>
struct op1_impl<OP_uppercase, ksl::string, ksl::string> {
    static void apply(ksl::string& o, const ksl::string& a) { change_case<true>(o, a); }
};

} // namespace parser

EXPR_STRING_OPERATORS(EXPR_INSTANTIATE_OP1, EXPR_INSTANTIATE_OP2, EXPR_INSTANTIATE_OP3, EXPR_INSTANTIATE_SEL)
