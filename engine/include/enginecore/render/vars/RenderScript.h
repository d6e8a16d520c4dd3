#pragma once
// A frame script: the "set" calls found in a script's "main", each pairing a
// render variable with an expression. Execute computes each pair's value and
// stores it in the given set.
#include "enginecore/Export.h"

#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

class CVar;
class CVarSet;
namespace parser {
class node_exp;
class IExternVars;
} // namespace parser

class ENGINE_API CRenderScript {
public:
    struct SItem {
        CVar* m_Var;              ///< holds one reference
        parser::node_exp* m_Expr; ///< holds one reference
    };

    CRenderScript() = default;
    CRenderScript(const CRenderScript&) = delete;
    CRenderScript& operator=(const CRenderScript&) = delete;
    virtual ~CRenderScript();

    /// Releases the items and loads again from the stored path.
    virtual void Reload();

    /// Parses `path` and collects its "set" calls; an unreadable file or one
    /// without "main" leaves the script empty and keeps no path.
    void Load(const char* path);
    /// Evaluates every item with `context` and writes the values into `set`.
    void Execute(void* context, CVarSet* set);
    /// Releases every item, last first.
    void Clear();

    uint32_t GetItemCount() const { return m_Items.size(); }
    const char* GetPath() const { return m_Path.c_str(); }

    /// The extern-variable table that frame scripts are parsed against; null
    /// until the renderer's variable table is installed.
    static void SetExternTable(parser::IExternVars* table);
    static parser::IExternVars* GetExternTable();

    ksl::vector<SItem> m_Items{EMem::ENGINE};
    ksl::string m_Path;
};
