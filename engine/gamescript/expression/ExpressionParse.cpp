// Recursive-descent parsing of expression tokens into a tree, from the
// loosest binding level (assignment) to the tightest (primaries).
#include "enginecore/gamescript/expression/Expression.h"

#include "vfsys/Log.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

class CExpressionParser {
public:
    CExpressionParser(const TExpressionTokens& tokens, ExpressionVariableManager& variables)
        : m_Tokens(tokens), m_Variables(variables)
    {
    }

    // Null when the tree cannot be built (allocation, nesting too deep).
    CExpression* ParseAssignment()
    {
        CExpression* left = ParseOr();
        while (left != nullptr && Is(":=")) {
            Step();
            left = Combine(EExpressionNode::ASSIGN, left, ParseOr());
        }
        return left;
    }

private:
    struct SBinary {
        const char* text;
        uint32_t kind;
    };

    const char* Current() const { return m_Tokens[m_Pos].m_Text; }
    bool Is(const char* text) const { return std::strcmp(Current(), text) == 0; }
    // Never moves past the end marker.
    void Step()
    {
        if (m_Pos + 1 < m_Tokens.size())
            ++m_Pos;
    }

    static void Delete(CExpression* node)
    {
        if (node != nullptr && node->GetKind() != EExpressionNode::VARIABLE)
            delete node;
    }

    static CExpression* Combine(uint32_t kind, CExpression* left, CExpression* right)
    {
        if (left == nullptr || right == nullptr) {
            Delete(left);
            Delete(right);
            return nullptr;
        }
        CExpression* node = new (std::nothrow) CExpression(kind, left, right);
        if (node == nullptr) {
            Delete(left);
            Delete(right);
        }
        return node;
    }

    template <size_t N, class Next>
    CExpression* ParseBinary(const SBinary (&ops)[N], Next next)
    {
        CExpression* left = (this->*next)();
        while (left != nullptr) {
            uint32_t kind = 0;
            for (const SBinary& op : ops)
                if (Is(op.text))
                    kind = op.kind;
            if (kind == 0)
                break;
            Step();
            left = Combine(kind, left, (this->*next)());
        }
        return left;
    }

    CExpression* ParseOr()
    {
        static constexpr SBinary OPS[] = {{"OR", EExpressionNode::OR}, {"||", EExpressionNode::OR}};
        return ParseBinary(OPS, &CExpressionParser::ParseAnd);
    }

    CExpression* ParseAnd()
    {
        static constexpr SBinary OPS[] = {{"AND", EExpressionNode::AND}, {"&&", EExpressionNode::AND}};
        return ParseBinary(OPS, &CExpressionParser::ParseNot);
    }

    // One prefix only: a second NOT is read as a primary (a variable name).
    CExpression* ParseNot()
    {
        if (Is("NOT") || Is("!")) {
            Step();
            CExpression* operand = ParseComparison();
            return Wrap(EExpressionNode::NOT, operand);
        }
        return ParseComparison();
    }

    CExpression* ParseComparison()
    {
        static constexpr SBinary OPS[] = {{"=", EExpressionNode::EQUAL},      {"==", EExpressionNode::EQUAL},
                                          {"!=", EExpressionNode::NOT_EQUAL}, {"<", EExpressionNode::LESS},
                                          {">", EExpressionNode::GREATER},    {">=", EExpressionNode::GREATER_EQUAL},
                                          {"<=", EExpressionNode::LESS_EQUAL}};
        return ParseBinary(OPS, &CExpressionParser::ParseAdditive);
    }

    CExpression* ParseAdditive()
    {
        static constexpr SBinary OPS[] = {{"+", EExpressionNode::ADD}, {"-", EExpressionNode::SUBTRACT}};
        return ParseBinary(OPS, &CExpressionParser::ParseMultiplicative);
    }

    CExpression* ParseMultiplicative()
    {
        static constexpr SBinary OPS[] = {{"*", EExpressionNode::MULTIPLY}, {"/", EExpressionNode::DIVIDE}};
        return ParseBinary(OPS, &CExpressionParser::ParseNegation);
    }

    CExpression* Wrap(uint32_t kind, CExpression* operand)
    {
        if (operand == nullptr)
            return nullptr;
        CExpression* node = new (std::nothrow) CExpression(kind, operand, nullptr);
        if (node == nullptr)
            Delete(operand);
        return node;
    }

    CExpression* ParseNegation()
    {
        if (!Is("-"))
            return ParseParentheses();
        if (++m_Depth > CExpression::MAX_DEPTH)
            return nullptr;
        Step();
        CExpression* node = Wrap(EExpressionNode::NEGATE, ParseParentheses());
        --m_Depth;
        return node;
    }

    // Parentheses restart at the OR level: an assignment cannot sit inside them.
    CExpression* ParseParentheses()
    {
        if (!Is("("))
            return ParsePrimary();
        if (++m_Depth > CExpression::MAX_DEPTH)
            return nullptr;
        Step();
        CExpression* inner = ParseOr();
        if (inner != nullptr && Is(")"))
            Step();
        --m_Depth;
        return inner;
    }

    CExpression* ParsePrimary()
    {
        const char* t = Current();
        Step();
        // The longest number at the token's start; what follows it is ignored ("5abc" is 5, "1e" is 1).
        char* end = nullptr;
        const float number = std::strtof(t, &end);
        if (!std::isalpha(static_cast<unsigned char>(t[0])) && t[0] != '_' && end != t) {
            CExpression* node = new (std::nothrow) CExpression(EExpressionNode::CONSTANT, nullptr, nullptr);
            if (node != nullptr)
                node->m_Value = SExpressionValue::Number(number);
            return node;
        }
        const size_t n = std::strlen(t);
        if (n >= 1 && t[0] == '\'' && t[n - 1] == '\'') {
            CExpression* node = new (std::nothrow) CExpression(EExpressionNode::CONSTANT, nullptr, nullptr);
            if (node != nullptr) {
                char inner[sizeof(SExpressionToken::m_Text)] = {};
                if (n >= 2)
                    std::memcpy(inner, t + 1, n - 2);
                node->m_Value = SExpressionValue::Text(inner);
            }
            return node;
        }
        return m_Variables.GetVariable(t);
    }

    const TExpressionTokens& m_Tokens;
    ExpressionVariableManager& m_Variables;
    uint32_t m_Pos = 0;
    uint32_t m_Depth = 0;
};

CExpression::CExpression(uint32_t kind, CExpression* left, CExpression* right)
    : m_Left(left), m_Right(right), m_Kind(kind)
{
}

void CExpression::Release()
{
    if (m_Left != nullptr && m_Left->m_Kind != EExpressionNode::VARIABLE)
        delete m_Left;
    if (m_Right != nullptr && m_Right->m_Kind != EExpressionNode::VARIABLE)
        delete m_Right;
    m_Left = nullptr;
    m_Right = nullptr;
    m_Value = SExpressionValue();
    m_Kind = EExpressionNode::EMPTY;
}

CExpression::~CExpression() { Release(); }

void CExpression::Parse(const char* text, ExpressionVariableManager* variables)
{
    Release();
    if (text == nullptr)
        text = "";
    if (variables == nullptr)
        variables = ExpressionVariableManager::GetGameVariables();
    TExpressionTokens tokens;
    CExpression* result = nullptr;
    if (variables != nullptr && Tokenize(text, tokens)) {
        CExpressionParser parser(tokens, *variables);
        result = parser.ParseAssignment();
    }
    if (result == nullptr) {
        LOG_FUNC(Log::ELevel::WARN, "CLOG", "CExpression::Parse", "Couldn't parse expression <%s>!\n", text);
        return;
    }
    if (result->m_Kind == EExpressionNode::VARIABLE) {
        // The root is this object and a variable is shared: the root reads it
        // through a one-operand node of its own.
        m_Kind = EExpressionNode::VARIABLE;
        m_Left = result;
        return;
    }
    // The result's content moves into this root.
    m_Value = std::move(result->m_Value);
    m_Left = result->m_Left;
    m_Right = result->m_Right;
    m_Kind = result->m_Kind;
    result->m_Left = nullptr;
    result->m_Right = nullptr;
    delete result;
}
