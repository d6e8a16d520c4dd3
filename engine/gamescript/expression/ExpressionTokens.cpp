// Splitting an expression text into tokens. Operators are found anywhere,
// words included (ORDER gives OR and DER); only the space separates other
// tokens; the list always ends with "***".
#include "enginecore/gamescript/expression/Expression.h"

#include "vfsys/Log.h"

#include <cstring>

namespace {

// Searched in this order: the two-character forms come before their prefixes.
constexpr const char* OPERATORS[] = {":=", "(",  ")", "*",  "/",  "+", "-", "==",  "&&",  "||",
                                     "=",  "!=", "!", "<=", ">=", "<", ">", "NOT", "AND", "OR"};

bool Emit(TExpressionTokens& tokens, const char* text, size_t n)
{
    if (n > CExpression::MAX_TOKEN_LENGTH || tokens.size() >= CExpression::MAX_TOKENS)
        return false;
    SExpressionToken t{};
    std::memcpy(t.m_Text, text, n);
    t.m_Text[n] = 0;
    tokens.push_back(t);
    return true;
}

} // namespace

bool CExpression::Tokenize(const char* text, TExpressionTokens& tokens)
{
    tokens.clear();
    const char* pending = nullptr;
    size_t pendingLength = 0;
    bool ok = true;
    for (const char* p = text != nullptr ? text : ""; *p != 0 && ok;) {
        const char* op = nullptr;
        size_t opLength = 0;
        for (const char* candidate : OPERATORS) {
            const size_t n = std::strlen(candidate);
            if (std::strncmp(p, candidate, n) == 0) {
                op = candidate;
                opLength = n;
                break;
            }
        }
        if (op != nullptr || *p == ' ') {
            if (pendingLength > 0)
                ok = Emit(tokens, pending, pendingLength);
            pendingLength = 0;
            if (op != nullptr) {
                ok = ok && Emit(tokens, op, opLength);
                p += opLength;
            }
            else {
                ++p;
            }
            continue;
        }
        if (pendingLength == 0)
            pending = p;
        ++pendingLength;
        ++p;
    }
    if (ok && pendingLength > 0)
        ok = Emit(tokens, pending, pendingLength);
    if (!ok) {
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CExpression::Tokenize",
                 "Expression refused: a token is longer than %u characters or there are more than %u tokens\n",
                 MAX_TOKEN_LENGTH, MAX_TOKENS);
        tokens.clear();
        return false;
    }
    SExpressionToken end{};
    std::memcpy(end.m_Text, "***", 4);
    tokens.push_back(end);
    return true;
}
