// Members read and assigned as text by their type texts.
#include "enginecore/gamescript/symbols/MemberText.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool Is(const char* text, const char* expected) { return std::strcmp(text, expected) == 0; }
bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

int32_t VectorSize(const char* typeText)
{
    if (Is(typeText, "class vec2"))
        return 2;
    if (Is(typeText, "class vec3"))
        return 3;
    if (Is(typeText, "class vec4"))
        return 4;
    return 0;
}

ksl::string Decimal(long long value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%lld", value);
    return ksl::string(buffer);
}

// atoi and _atoi64 without their undefined overflow: out-of-range texts
// saturate, and the 32-bit forms keep the low 32 bits.
long long ReadInteger(const char* text) { return std::strtoll(text, nullptr, 10); }

// A zero is taken only from a text that says zero plainly, so a typo or a
// word assigns nothing.
bool ZeroAllowed(const char* text, bool floating) { return Is(text, "0") || (floating && Is(text, "0.0")); }

// Splits "[a b c]" or "a b c" into `count` number texts at single blanks;
// false with too few blanks or a blank first.
bool SplitVector(const char* text, int32_t count, ksl::string parts[4])
{
    const char* p = text;
    if (*p == '[')
        ++p;
    if (*p == ' ')
        return false;
    for (int32_t i = 0; i < count - 1; ++i) {
        const char* blank = std::strchr(p, ' ');
        if (blank == nullptr)
            return false;
        parts[i] = ksl::string(p, uint32_t(blank - p));
        p = blank + 1;
    }
    size_t rest = std::strlen(p);
    if (rest > 0 && p[rest - 1] == ']')
        --rest;
    parts[count - 1] = ksl::string(p, uint32_t(rest));
    return true;
}

void SetVector(float* target, int32_t count, const char* text)
{
    ksl::string parts[4];
    if (!SplitVector(text, count, parts))
        return;
    float values[4] = {};
    for (int32_t i = 0; i < count; ++i) {
        values[i] = float(std::atof(parts[i].c_str()));
        if (values[i] == 0.0f && !ZeroAllowed(parts[i].c_str(), true))
            return; // one bad component keeps the whole vector
    }
    std::memcpy(target, values, sizeof(float) * size_t(count));
}

bool ParseBool(const char* text)
{
    char lower[8] = {};
    const size_t length = std::strlen(text);
    if (length < sizeof(lower)) {
        for (size_t i = 0; i < length; ++i)
            lower[i] = char(std::tolower(static_cast<unsigned char>(text[i])));
        if (Is(lower, "true"))
            return true;
        if (Is(lower, "false"))
            return false;
    }
    return std::atof(text) != 0.0;
}

} // namespace

ECallType::TYPE GetCallTypeOfText(const char* t)
{
    if (t == nullptr)
        return ECallType::UNSUPPORTED;
    if (Is(t, "signed char") || Is(t, "char"))
        return ECallType::CHAR;
    if (Is(t, "unsigned char"))
        return ECallType::UNSIGNED_CHAR;
    if (Is(t, "int"))
        return ECallType::INT;
    if (Is(t, "unsigned int"))
        return ECallType::UNSIGNED_INT;
    if (Is(t, "__int64"))
        return ECallType::INT64;
    if (Is(t, "bool"))
        return ECallType::BOOL;
    if (Is(t, "float"))
        return ECallType::FLOAT;
    if (Is(t, "double"))
        return ECallType::DOUBLE;
    if (Is(t, "void"))
        return ECallType::VOID;
    if (Is(t, "class ksl::string_base<char>") || Is(t, "const class ksl::string_base<char>") ||
        Is(t, "const class ksl::string_base<char> &"))
        return ECallType::STRING;
    if (Is(t, "class vec2") || Is(t, "class vec2 &") || Is(t, "const class vec2 &"))
        return ECallType::VEC2;
    if (Is(t, "class vec3") || Is(t, "class vec3 &") || Is(t, "const class vec3 &"))
        return ECallType::VEC3;
    if (Is(t, "class vec4") || Is(t, "class vec4 &") || Is(t, "const class vec4 &"))
        return ECallType::VEC4;
    if (StartsWith(t, "enum"))
        return ECallType::ENUMERATION;
    return ECallType::UNSUPPORTED;
}

ksl::string FormatNumberText(double value)
{
    // 320 bytes hold "%.4f" of any double, so nothing is cut.
    char buffer[320];
    std::snprintf(buffer, sizeof(buffer), "%.4f", value);
    return ksl::string(buffer);
}

ksl::string FormatVectorText(const float* values, int32_t count)
{
    ksl::string text("[");
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            text += " ";
        text += FormatNumberText(values[i]);
    }
    text += "]";
    return text;
}

ksl::string GetMemberValueText(const char* t, const void* address)
{
    if (Is(t, "float"))
        return FormatNumberText(*static_cast<const float*>(address));
    if (Is(t, "double"))
        return FormatNumberText(float(*static_cast<const double*>(address)));
    if (Is(t, "int") || StartsWith(t, "enum") || Is(t, "unsigned int"))
        return Decimal(*static_cast<const int32_t*>(address));
    if (Is(t, "__int64"))
        return Decimal(*static_cast<const int64_t*>(address));
    if (const int32_t size = VectorSize(t))
        return FormatVectorText(static_cast<const float*>(address), size);
    if (Is(t, "bool"))
        return ksl::string(*static_cast<const uint8_t*>(address) != 0 ? "true" : "false");
    if (Is(t, "class ksl::string_base<char>")) {
        ksl::string text("\"");
        text += *static_cast<const ksl::string*>(address);
        text += "\"";
        return text;
    }
    if (Is(t, "signed char"))
        return Decimal(*static_cast<const int8_t*>(address));
    if (Is(t, "unsigned char"))
        return Decimal(*static_cast<const uint8_t*>(address));
    if (Is(t, "class vec3 *")) {
        // The vector it points at, so positions held by pointer read like
        // positions held by value.
        const float* target = *static_cast<const float* const*>(address);
        return target != nullptr ? FormatVectorText(target, 3) : ksl::string("NULL");
    }
    char buffer[48];
    std::snprintf(buffer, sizeof(buffer), " [%p]", address);
    ksl::string text(t);
    text += buffer;
    return text;
}

void SetMemberValueText(const char* t, void* address, const char* text)
{
    if (text == nullptr)
        return;
    if (Is(t, "float") || Is(t, "double")) {
        const double value = std::atof(text);
        if (value == 0.0 && !ZeroAllowed(text, true))
            return;
        if (Is(t, "float"))
            *static_cast<float*>(address) = float(value);
        else
            *static_cast<double*>(address) = value;
        return;
    }
    const bool word = Is(t, "int") || StartsWith(t, "enum") || Is(t, "unsigned int");
    const bool byte = Is(t, "signed char") || Is(t, "unsigned char");
    if (word || byte || Is(t, "__int64")) {
        const long long value = ReadInteger(text);
        if (value == 0 && !ZeroAllowed(text, false))
            return;
        if (word)
            *static_cast<int32_t*>(address) = int32_t(value);
        else if (byte)
            *static_cast<uint8_t*>(address) = uint8_t(value);
        else
            *static_cast<int64_t*>(address) = int64_t(value);
        return;
    }
    if (Is(t, "bool")) {
        *static_cast<bool*>(address) = ParseBool(text);
        return;
    }
    if (Is(t, "class ksl::string_base<char>")) {
        *static_cast<ksl::string*>(address) = text;
        return;
    }
    if (const int32_t size = VectorSize(t))
        SetVector(static_cast<float*>(address), size, text);
}
