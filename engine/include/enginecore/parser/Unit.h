#pragma once
// Parsed units of the expression language.
//
// ParseUnit turns one script file into a unit: its named subtrees (in
// definition order), its exported top-level variables and the units it
// imports. Readers look a subtree up by name ("main" most of the time) and
// walk it with the call iterator (CallIterator.h).
//
// Ownership: a unit is reference-counted (1 when built; the caller of
// ParseUnit owns that reference). A unit holds one reference to each of its
// subtrees, exports and imports; a subtree can outlive its unit while a
// lookup or a subtree call still holds it. Releasing must not race with
// another thread using the unit.
//
// Threads: ParseUnit may run on any thread; parses share nothing but the
// node pools and the unit caches, whose accesses are serialised by one
// process-wide lock.
#include "enginecore/Export.h"
#include "enginecore/expr/Statement.h"

#include "ksl/list.h"
#include "ksl/vector.h"

#include <cstddef>
#include <cstdint>

namespace parser {

struct unit;

/// A list of parsed units owned by the caller; holds one reference to each.
using unit_cache = ksl::list<unit*>;

/// One parsed script.
struct ENGINE_API unit {
    explicit unit(const char* path);
    unit(const unit&) = delete;
    unit& operator=(const unit&) = delete;

    void add_ref() { ++m_RefCount; }
    /// At 0 or below releases its subtrees, imports and exports and frees
    /// itself.
    void release();

    /// The subtree of that name (byte-wise), here first and then in each
    /// import in order; one reference for the caller. Null when none.
    subtree* find_function(const char* name) const;
    /// The unit of that path (letter case ignored) among the imports and,
    /// depth first, their imports; one reference for the caller.
    unit* find_import(const char* path) const;
    /// The exported variable of that name (any type), here and then in each
    /// import; one reference for the caller.
    variable* find_export(const char* name) const;
    /// Appends every subtree, then those of each import, each with one
    /// reference for the caller.
    void collect_functions(ksl::vector<subtree*>& out) const;
    /// The expression depth recorded for an exported variable, here and then
    /// in each import; 1 when it is none of them.
    uint32_t export_depth(const variable* v) const;

    ksl::list<subtree*> m_Subtrees{EMem::PARSER};
    var_vector m_Exports{EMem::PARSER};
    ksl::list<unit*> m_Imports{EMem::PARSER};
    /// Each export with the depth of its expression tree (for the bound on
    /// expression depth in the units that import this one).
    struct export_depth_entry {
        const variable* m_Var;
        uint32_t m_Depth;
    };
    ksl::vector<export_depth_entry> m_ExportDepths{EMem::PARSER};
    ksl::string m_Path; ///< the path it was read from ("interactive" without one)
    int32_t m_RefCount = 1;

private:
    ~unit();
};

/// Finds a subtree in a file: parses it (no cache), takes the subtree of
/// that name, or the first subtree when `name` is null, sets its m_User to
/// `user` and releases the unit. With `check_exists` a file that the file
/// system does not have gives null without a parse. One reference for the
/// caller; null when the file, the parse or the subtree fails.
ENGINE_API subtree* load_function(const char* path, const char* name, bool check_exists, void* user,
                                  IExternVars* externs);

/// Empties `out`, parses the file (no cache, no externs) and puts every
/// subtree of it and of its imports into `out`, each with one reference and
/// a null m_User. False when the file cannot be parsed.
ENGINE_API bool load_all_functions(ksl::vector<subtree*>& out, const char* path);

/// Parses a text held in memory as a unit named `name` ("interactive" when
/// null), with the same rules and messages as ParseUnit; its imports are
/// read through the file system and may use `cache`. The unit itself is not
/// cached. One reference for the caller, or null.
ENGINE_API unit* parse_unit_text(const char* text, size_t length, const char* name, IExternVars* externs,
                                 unit_cache* cache, void* user);

} // namespace parser

/// Parses the script file at `path` (opened through the file system) into a
/// unit. With a cache, a unit of the same path (letter case ignored) is
/// taken from it, and a new unit is added to it unless `no_cache` is set.
/// `externs` resolves extern declarations and supplies predefined
/// variables; `user` is handed to the constant folding of every subtree and
/// to imports. Null (logged in category "Parser") when the file cannot be
/// opened or read, or the text is rejected. A null path reads the process's
/// standard input to its end as the unit "interactive" (never cached); its
/// errors are logged but the unit is returned with what was parsed.
ENGINE_API parser::unit* ParseUnit(const char* path, parser::IExternVars* externs, parser::unit_cache* cache,
                                   bool no_cache, void* user);
