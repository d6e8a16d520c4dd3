#pragma once
// The one-line expression language of the game library: numbers, texts and
// global named variables with arithmetic, comparisons, logic and assignment.
// Every evaluation tokenizes and parses the text afresh into a tree of
// CExpression nodes that lives for that one call. Variables live in an
// ExpressionVariableManager (the game object holds the process's one) and
// keep their values between evaluations.
//
// Limits that keep hostile texts harmless: a token holds at most 63
// characters and a text at most MAX_TOKENS tokens (longer ones do not parse),
// and parentheses and negations nest at most MAX_DEPTH deep.
#include "enginecore/Export.h"

#include "ksl/list.h"
#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

class ISGChunk;
class ExpressionVariableManager;

/// A value: kind 0 none, 1 number, 2 text. Copies duplicate the text.
struct ENGINE_API SExpressionValue {
    struct EKind {
        enum TYPE : int32_t {
            NONE = 0,
            NUMBER = 1,
            TEXT = 2
        };
    };

    float m_Number = 0.0f;
    char* m_Text = nullptr;
    int32_t m_Kind = EKind::NONE;

    SExpressionValue() = default;
    SExpressionValue(const SExpressionValue& other);
    SExpressionValue(SExpressionValue&& other) noexcept;
    SExpressionValue& operator=(const SExpressionValue& other);
    SExpressionValue& operator=(SExpressionValue&& other) noexcept;
    ~SExpressionValue();

    static SExpressionValue Number(float value);
    static SExpressionValue Text(const char* text);
    /// The text, never null.
    const char* GetText() const { return m_Text != nullptr ? m_Text : ""; }
};

/// One token of the tokenizer: at most 63 characters, terminated.
struct SExpressionToken {
    char m_Text[64];
    uint32_t m_Reserved;
};

using TExpressionTokens = ksl::vectorm<EMem::ENGINE, SExpressionToken>;

/// Node kinds of a parsed tree.
struct EExpressionNode {
    enum TYPE : uint32_t {
        EMPTY = 0,
        CONSTANT = 1,
        VARIABLE = 2,
        NONE = 3,
        NEGATE = 4,
        MULTIPLY = 5,
        DIVIDE = 6,
        ADD = 7,
        SUBTRACT = 8,
        EQUAL = 9,
        NOT_EQUAL = 10,
        LESS = 11,
        GREATER = 12,
        GREATER_EQUAL = 13,
        LESS_EQUAL = 14,
        NOT = 15,
        AND = 16,
        OR = 17,
        ASSIGN = 18,
    };
};

class ENGINE_API CExpression {
public:
    static constexpr uint32_t MAX_TOKEN_LENGTH = 63;
    static constexpr uint32_t MAX_TOKENS = 1024;
    static constexpr uint32_t MAX_DEPTH = 128;

    CExpression() = default;
    CExpression(uint32_t kind, CExpression* left, CExpression* right);
    CExpression(const CExpression&) = delete;
    CExpression& operator=(const CExpression&) = delete;

    /// The value of the tree (the caller owns it).
    virtual SExpressionValue Evaluate();
    /// Deletes the operands that are not variables.
    virtual ~CExpression();

    /// Parses `text` into this node, the root; names resolve in `variables`
    /// (the game object's manager when null). A text that does not parse is
    /// logged and leaves the root empty (it evaluates to none).
    void Parse(const char* text, ExpressionVariableManager* variables = nullptr);

    /// Splits a text into tokens ending with "***"; false (tokens emptied)
    /// for a token longer than 63 characters or more than MAX_TOKENS tokens.
    static bool Tokenize(const char* text, TExpressionTokens& tokens);

    uint32_t GetKind() const { return m_Kind; }
    const SExpressionValue& GetValue() const { return m_Value; }

protected:
    friend class CExpressionParser;
    void Release();

    SExpressionValue m_Value;
    CExpression* m_Left = nullptr;
    CExpression* m_Right = nullptr;
    uint32_t m_Kind = EExpressionNode::EMPTY;
};

/// A named variable; owned by its manager, shared by every tree naming it.
class ENGINE_API CExpressionVariable : public CExpression {
public:
    explicit CExpressionVariable(const char* name);
    const ksl::string_base<char>& GetName() const { return m_Name; }
    void SetValue(const SExpressionValue& value) { m_Value = value; }

private:
    ksl::string_base<char> m_Name;
};

class ENGINE_API ExpressionVariableManager {
public:
    /// Longest variable name a saved chunk may hold.
    static constexpr uint32_t MAX_SAVED_NAME = 255;
    /// Most variables a saved chunk may hold.
    static constexpr int32_t MAX_SAVED_VARIABLES = 1 << 20;

    ExpressionVariableManager() = default;
    ExpressionVariableManager(const ExpressionVariableManager&) = delete;
    ExpressionVariableManager& operator=(const ExpressionVariableManager&) = delete;
    ~ExpressionVariableManager();

    /// The variable of that name (case-sensitive), created holding 0 when missing.
    CExpressionVariable* GetVariable(const char* name);
    CExpressionVariable* FindVariable(const char* name) const;
    void Save(ISGChunk* chunk) const;
    /// Replaces every variable by those of the chunk. Damaged data (bad
    /// count, name or kind) is logged; what was read before it is kept.
    void Load(ISGChunk* chunk);
    void Clear();
    uint32_t GetCount() const { return m_Variables.size(); }

    /// The game object's manager, or null without a game object.
    static ExpressionVariableManager* GetGameVariables();

private:
    ksl::list<CExpressionVariable*> m_Variables;
};

/// Evaluates one text over the given variables (the game's when null).
ENGINE_API SExpressionValue EvaluateExpression(const char* text, ExpressionVariableManager* variables = nullptr);
