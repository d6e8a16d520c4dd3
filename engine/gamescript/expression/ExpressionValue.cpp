// Values of the expression language: a number, an owned text, or none.
#include "enginecore/gamescript/expression/Expression.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
char* Duplicate(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t n = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy != nullptr)
        std::memcpy(copy, text, n + 1);
    return copy;
}
} // namespace

SExpressionValue::SExpressionValue(const SExpressionValue& other)
    : m_Number(other.m_Number), m_Text(Duplicate(other.m_Text)), m_Kind(other.m_Kind)
{
}

SExpressionValue::SExpressionValue(SExpressionValue&& other) noexcept
    : m_Number(other.m_Number), m_Text(other.m_Text), m_Kind(other.m_Kind)
{
    other.m_Text = nullptr;
}

SExpressionValue& SExpressionValue::operator=(const SExpressionValue& other)
{
    if (this != &other) {
        char* text = Duplicate(other.m_Text);
        std::free(m_Text);
        m_Text = text;
        m_Number = other.m_Number;
        m_Kind = other.m_Kind;
    }
    return *this;
}

SExpressionValue& SExpressionValue::operator=(SExpressionValue&& other) noexcept
{
    if (this != &other) {
        std::free(m_Text);
        m_Text = std::exchange(other.m_Text, nullptr);
        m_Number = other.m_Number;
        m_Kind = other.m_Kind;
    }
    return *this;
}

SExpressionValue::~SExpressionValue() { std::free(m_Text); }

SExpressionValue SExpressionValue::Number(float value)
{
    SExpressionValue v;
    v.m_Number = value;
    v.m_Kind = EKind::NUMBER;
    return v;
}

SExpressionValue SExpressionValue::Text(const char* text)
{
    SExpressionValue v;
    v.m_Text = Duplicate(text != nullptr ? text : "");
    v.m_Kind = EKind::TEXT;
    return v;
}
