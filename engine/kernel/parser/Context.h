#pragma once
// The state of one parse: the unit being built, the host's extern table,
// the unit cache, and the stack of open blocks with their variables and
// statement lists. The grammar's actions build the unit only through these
// operations; the scanner asks find_variable for every identifier.
//
// A context is used by the one thread that runs its parse. Errors are
// logged where they are found and set m_Error; the parse goes on and the
// unit is rejected when it ends.
#include "enginecore/expr/Statement.h"
#include "enginecore/parser/Lexer.h"
#include "enginecore/parser/Unit.h"

#include <cstdint>
#include <unordered_map>

namespace parser {

class context {
public:
    /// Open blocks at most (levels 0 to 23; 0 is the top level).
    static constexpr int32_t MAX_LEVELS = 24;
    /// Longest chain of imports being parsed at once. Each link holds a parse
    /// (some 14 KiB of stack), so a runaway chain of files would overrun the
    /// stack of a worker thread.
    static constexpr uint32_t MAX_IMPORT_DEPTH = 8;
    /// Deepest expression tree a parse builds, counted in nodes from the
    /// root to the deepest leaf, a variable counting one above its value.
    /// Evaluating and releasing a tree recurse once per level. Measured per
    /// level: evaluate 64-80 bytes optimised, 80-96 unoptimised (strings the
    /// most); release 12 optimised, 125 unoptimised. 1,000 levels thus take
    /// at most some 135 KiB, and under 90 KiB optimised, leaving a 256 KiB
    /// worker stack room for its callers; scripts come nowhere near it.
    static constexpr uint32_t MAX_EXPR_DEPTH = 1000;

    /// `importer` is the parse that imports this unit (null at the outside).
    context(unit* u, IExternVars* externs, unit_cache* cache, const context* importer);
    /// Releases whatever the block scopes still hold; never the unit.
    ~context();
    context(const context&) = delete;
    context& operator=(const context&) = delete;

    // ---- blocks ----
    /// Opens a level whose statements go to `list` (null at level 0). At the
    /// limit it logs, sets m_Error and opens nothing: the matching end_block
    /// then closes nothing either.
    bool start_block(node_list* list);
    /// Releases the variables of the innermost level and closes it.
    void end_block();

    // ---- declarations ----
    /// A local: class 0 with the declaration flags, into the current scope.
    void declare_local(variable* v, uint32_t flags);
    /// A subtree parameter: class 1, into the current scope.
    void declare_param(variable* v);
    /// An extern of type T: the variable (inserted into the current scope)
    /// with one reference for the caller, or null (logged, m_Error set).
    /// `arg` (may be null) is taken over either way.
    template <class T>
    variable* add_extern_var(const char* name, const char* externName, expr_value<int> arg);
    /// The class and flags of an extern the caller got from add_extern_var;
    /// drops the caller's reference.
    void declare_extern(variable* v, uint32_t flags);

    // ---- subtrees and statements ----
    void begin_subtree(const char* name);
    void end_subtree(void* user);
    /// A host call appended to the current level; the list owns it.
    node_function* begin_host_call(const char* name);
    /// A subtree call appended to the current level (logged when the
    /// subtree is unknown).
    void begin_subtree_call(const char* name);
    /// A named argument of the current subtree call (reference taken over).
    void add_named_arg(variable* v);
    /// A conditional appended to the current level; opens its true branch.
    void begin_if(node_expr<bool>* cond);
    /// Opens the else branch of the conditional last opened at this level.
    void begin_else();

    // ---- expression depth ----
    /// The depth of a variable token's node: one above its value.
    uint32_t var_depth(variable* v) const;
    /// False, once logged, with m_Error and m_TooDeep set (the scanner then
    /// ends the parse), for a depth above MAX_EXPR_DEPTH; the caller replaces
    /// the node.
    bool check_depth(uint32_t depth);
    /// Records the depth of a variable built by this parse (checked too).
    void record_var_depth(const variable* v, uint32_t depth);

    // ---- imports and lookups ----
    void import(const char* path, void* user);
    /// The visible variable of that name with one reference, or null.
    variable* find_variable(const char* name) const;
    /// The subtree of that name in the unit or its imports, with one
    /// reference, or null.
    subtree* find_function(const char* name) const;

    /// Moves the exported top-level variables into the unit's exports.
    void publish_exports();

    unit* m_Unit = nullptr;
    IExternVars* m_Externs = nullptr;
    unit_cache* m_Cache = nullptr;
    struct scope {
        var_vector m_Vars{EMem::PARSER};
    };
    scope m_Blocks[MAX_LEVELS];
    node_list* m_Lists[MAX_LEVELS] = {};
    node_if* m_Conds[MAX_LEVELS] = {};
    int32_t m_Top = -1;
    subtree* m_CurSubtree = nullptr;
    node_function* m_CurHostCall = nullptr;
    node_call* m_CurSubtreeCall = nullptr;
    uint8_t m_Error = 0;

    /// Blocks that start_block refused and end_block has not yet matched.
    uint32_t m_Refused = 0;
    /// The parse that imports this unit, and the length of that chain: the
    /// units in progress, against which imports are checked for cycles.
    const context* m_Importer = nullptr;
    uint32_t m_ImportDepth = 0;
    /// Depths of the variables built by this parse (an expression's depth
    /// travels with it on the parser's stack).
    std::unordered_map<const variable*, uint32_t> m_VarDepths;
    /// Set when an expression went past MAX_EXPR_DEPTH: the parse stops at
    /// the next token.
    bool m_TooDeep = false;

private:
    const char* path() const;
    /// True when a parse of `path` is in progress on this chain.
    bool in_progress(const char* path) const;
};

/// Paths compare without regard to letter case; null counts as empty.
bool same_path_nocase(const char* a, const char* b);

/// The parse of one unit; shared by ParseUnit, parse_unit_text and imports.
/// `text` null: read `path` through the file system.
unit* parse_unit(const char* path, const char* text, size_t length, IExternVars* externs, unit_cache* cache,
                 bool no_cache, void* user, const context* importer);

/// Runs the grammar over the scanner; 0 accepted, 1 syntax error, 2 stacks
/// exhausted. Acceptance alone is not success: see context::m_Error.
int grammar_parse(lexer* l, context* ctx, void* user);

} // namespace parser
