// Evaluation of expression trees. Both operands are always evaluated (the
// right one first); type mismatches are not errors: each operator answers
// its left value or 0 as its rule says. Truth is integer truncation, so 0.5
// is false for NOT, AND and OR.
#include "enginecore/gamescript/expression/Expression.h"

#include <cmath>
#include <cstring>

namespace {

using EKind = SExpressionValue::EKind;

bool Truth(float x) { return std::trunc(x) != 0.0f; }

SExpressionValue Flag(bool b) { return SExpressionValue::Number(b ? 1.0f : 0.0f); }

SExpressionValue Arithmetic(uint32_t kind, SExpressionValue& l, SExpressionValue& r)
{
    if (l.m_Kind != r.m_Kind)
        return std::move(l);
    if (l.m_Kind != EKind::NUMBER)
        return SExpressionValue::Number(0.0f);
    switch (kind) {
    case EExpressionNode::MULTIPLY: return SExpressionValue::Number(l.m_Number * r.m_Number);
    // A quotient by zero is defined as 0 rather than an infinity or NaN.
    case EExpressionNode::DIVIDE: return SExpressionValue::Number(r.m_Number == 0.0f ? 0.0f : l.m_Number / r.m_Number);
    case EExpressionNode::ADD: return SExpressionValue::Number(l.m_Number + r.m_Number);
    default: return SExpressionValue::Number(l.m_Number - r.m_Number);
    }
}

SExpressionValue Compare(uint32_t kind, SExpressionValue& l, SExpressionValue& r)
{
    if (l.m_Kind != r.m_Kind)
        return std::move(l);
    if (l.m_Kind == EKind::NONE)
        return kind == EExpressionNode::NOT_EQUAL ? std::move(l) : SExpressionValue::Number(0.0f);
    if (l.m_Kind == EKind::TEXT) {
        const bool same = std::strcmp(l.GetText(), r.GetText()) == 0;
        if (kind == EExpressionNode::EQUAL)
            return Flag(same);
        if (kind == EExpressionNode::NOT_EQUAL)
            return Flag(!same);
        return SExpressionValue::Number(0.0f);
    }
    const float a = l.m_Number;
    const float b = r.m_Number;
    switch (kind) {
    case EExpressionNode::EQUAL: return Flag(a == b);
    case EExpressionNode::NOT_EQUAL: return Flag(a != b);
    case EExpressionNode::LESS: return Flag(a < b);
    case EExpressionNode::GREATER: return Flag(a > b);
    case EExpressionNode::GREATER_EQUAL: return Flag(a >= b);
    default: return Flag(a <= b);
    }
}

SExpressionValue Logic(uint32_t kind, SExpressionValue& l, SExpressionValue& r)
{
    if (l.m_Kind != EKind::NUMBER || r.m_Kind != EKind::NUMBER)
        return std::move(l);
    if (kind == EExpressionNode::AND)
        return Flag(Truth(l.m_Number) && Truth(r.m_Number));
    return Flag(Truth(l.m_Number) || Truth(r.m_Number));
}

} // namespace

SExpressionValue CExpression::Evaluate()
{
    switch (m_Kind) {
    case EExpressionNode::CONSTANT: return m_Value;
    case EExpressionNode::VARIABLE: return m_Left != nullptr ? m_Left->Evaluate() : m_Value;
    case EExpressionNode::NEGATE: {
        if (m_Left == nullptr)
            return SExpressionValue();
        const SExpressionValue v = m_Left->Evaluate();
        return SExpressionValue::Number(v.m_Kind == EKind::NUMBER ? -v.m_Number : 0.0f);
    }
    case EExpressionNode::NOT: {
        if (m_Left == nullptr)
            return SExpressionValue();
        SExpressionValue v = m_Left->Evaluate();
        if (v.m_Kind != EKind::NUMBER)
            return v;
        return Flag(!Truth(v.m_Number));
    }
    case EExpressionNode::ASSIGN: {
        if (m_Left == nullptr || m_Right == nullptr)
            return SExpressionValue();
        SExpressionValue v = m_Right->Evaluate();
        if (m_Left->m_Kind == EExpressionNode::VARIABLE && m_Left->m_Left == nullptr)
            m_Left->m_Value = v;
        return v;
    }
    default: break;
    }
    if (m_Kind < EExpressionNode::MULTIPLY || m_Kind > EExpressionNode::OR || m_Kind == EExpressionNode::NOT)
        return SExpressionValue();
    if (m_Left == nullptr || m_Right == nullptr)
        return SExpressionValue();
    SExpressionValue r = m_Right->Evaluate();
    SExpressionValue l = m_Left->Evaluate();
    if (m_Kind <= EExpressionNode::SUBTRACT)
        return Arithmetic(m_Kind, l, r);
    if (m_Kind <= EExpressionNode::LESS_EQUAL)
        return Compare(m_Kind, l, r);
    return Logic(m_Kind, l, r);
}

SExpressionValue EvaluateExpression(const char* text, ExpressionVariableManager* variables)
{
    CExpression root;
    root.Parse(text != nullptr ? text : "", variables);
    return root.Evaluate();
}
