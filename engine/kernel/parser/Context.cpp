#include "Context.h"

#include "ParserLog.h"

#include "enginecore/expr/Variable.h"

#include <cstring>

namespace parser {

namespace {

const char* type_word(uint32_t type)
{
    static const char* const words[] = {"bool", "int", "float", "vec3", "vec4", "mtx44", "string"};
    return type < 7 ? words[type] : "";
}

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

} // namespace

/// Paths compare without regard to letter case; a null path counts as empty.
bool same_path_nocase(const char* a, const char* b)
{
    a = a != nullptr ? a : "";
    b = b != nullptr ? b : "";
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (lower_ascii(*a) != lower_ascii(*b))
            return false;
    return *a == *b;
}

context::context(unit* u, IExternVars* externs, unit_cache* cache, const context* importer)
    : m_Unit(u), m_Externs(externs), m_Cache(cache), m_Importer(importer),
      m_ImportDepth(importer != nullptr ? importer->m_ImportDepth + 1 : 0)
{
}

context::~context()
{
    for (scope& s : m_Blocks)
        release_vars(s.m_Vars);
}

const char* context::path() const { return m_Unit != nullptr ? m_Unit->m_Path.c_str() : ""; }

// ---- blocks ------------------------------------------------------------------------------

bool context::start_block(node_list* list)
{
    if (m_Top < MAX_LEVELS - 1) {
        ++m_Top;
        m_Lists[m_Top] = list;
        m_Conds[m_Top] = nullptr;
        return true;
    }
    PARSER_LOG_FN(Log::ELevel::ERRR, "parser::context::start_block", "too many nesting levels in '%s'!\n", path());
    m_Error = 1;
    // The refused block's statements go on into the innermost open level; its
    // end must not close that level.
    ++m_Refused;
    return false;
}

void context::end_block()
{
    if (m_Refused > 0) {
        --m_Refused;
        return;
    }
    if (m_Top < 0)
        return;
    release_vars(m_Blocks[m_Top].m_Vars);
    m_Lists[m_Top] = nullptr;
    m_Conds[m_Top] = nullptr;
    --m_Top;
}

// ---- declarations ------------------------------------------------------------------------

void context::declare_local(variable* v, uint32_t flags)
{
    if (v == nullptr)
        return;
    v->set_class_flags(EVarClass::LOCAL, uint8_t(flags));
    insert_var(m_Blocks[m_Top].m_Vars, v);
}

void context::declare_param(variable* v)
{
    if (v == nullptr)
        return;
    v->set_class_flags(EVarClass::PARAM, 0);
    insert_var(m_Blocks[m_Top].m_Vars, v);
}

template <class T>
variable* context::add_extern_var(const char* name, const char* externName, expr_value<int> argValue)
{
    node_expr<int>* arg = argValue.m_Node;
    if (m_Externs == nullptr) {
        PARSER_LOG(Log::ELevel::ERRR,
                   "[ERROR PARSER '%s'] var '%s = %s' declared as extern and no extern interface linked!\n", path(),
                   name, externName);
        m_Error = 1;
        if (arg != nullptr)
            arg->release();
        return nullptr;
    }
    extern_eval<T>* eval = m_Externs->template find<T>(externName);
    if (eval == nullptr) {
        PARSER_LOG(Log::ELevel::ERRR, "[ERROR PARSER '%s'] extern %s var '%s = %s' not found!\n", path(),
                   type_word(type_index_of<T>), name, externName);
        m_Error = 1;
        if (arg != nullptr)
            arg->release();
        return nullptr;
    }
    var<T>* v = new var<T>(name, eval, arg, externName);
    record_var_depth(v, argValue.m_Depth + 1);
    v->add_ref();
    insert_var(m_Blocks[m_Top].m_Vars, v);
    return v;
}

template variable* context::add_extern_var<bool>(const char*, const char*, expr_value<int>);
template variable* context::add_extern_var<int>(const char*, const char*, expr_value<int>);
template variable* context::add_extern_var<float>(const char*, const char*, expr_value<int>);
template variable* context::add_extern_var<vec3>(const char*, const char*, expr_value<int>);
template variable* context::add_extern_var<vec4>(const char*, const char*, expr_value<int>);
template variable* context::add_extern_var<mtx44>(const char*, const char*, expr_value<int>);
template variable* context::add_extern_var<ksl::string>(const char*, const char*, expr_value<int>);

void context::declare_extern(variable* v, uint32_t flags)
{
    if (v == nullptr)
        return;
    v->set_class_flags(EVarClass::EXTERN, uint8_t(flags));
    v->release();
}

// ---- subtrees and statements -------------------------------------------------------------

void context::begin_subtree(const char* name)
{
    subtree* s = new subtree(name);
    m_Unit->m_Subtrees.push_back(s);
    m_CurSubtree = s;
    start_block(&s->m_Body);
}

void context::end_subtree(void* user)
{
    end_block();
    if (m_CurSubtree != nullptr) {
        for (node_list::link* l = m_CurSubtree->m_Body.first(); l != nullptr; l = l->m_Next)
            static_cast<node_statement*>(l->m_Node)->simplify(false, user);
    }
    m_CurSubtree = nullptr;
}

node_function* context::begin_host_call(const char* name)
{
    m_CurHostCall = nullptr;
    node_function* f = new node_function(name);
    if (m_Top < 0 || m_Lists[m_Top] == nullptr) {
        f->release(); // the grammar has no host call at the top level
        return nullptr;
    }
    m_Lists[m_Top]->append_node(f);
    m_CurHostCall = f;
    return f;
}

void context::begin_subtree_call(const char* name)
{
    subtree* callee = find_function(name);
    if (callee == nullptr) {
        PARSER_LOG_FN(Log::ELevel::ERRR, "parser::node_call::node_call", "unknown subtree '%s' in '%s'\n", name,
                      path());
        m_Error = 1;
    }
    node_call* c = new node_call(callee);
    m_CurSubtreeCall = nullptr;
    if (m_Top >= 0 && m_Lists[m_Top] != nullptr) {
        m_Lists[m_Top]->append_node(c);
        m_CurSubtreeCall = c;
    }
    else {
        c->release();
    }
}

void context::add_named_arg(variable* v)
{
    if (v == nullptr)
        return;
    if (m_CurSubtreeCall == nullptr) {
        v->release();
        return;
    }
    insert_var(m_CurSubtreeCall->m_NamedArgs, v);
}

void context::begin_if(node_expr<bool>* cond)
{
    node_if* i = new node_if(cond);
    if (m_Top < 0 || m_Lists[m_Top] == nullptr) {
        i->release();
        start_block(nullptr);
        return;
    }
    m_Conds[m_Top] = i;
    m_Lists[m_Top]->append_node(i);
    start_block(&i->m_Body);
}

void context::begin_else()
{
    node_if* i = m_Top >= 0 ? m_Conds[m_Top] : nullptr;
    start_block(i != nullptr ? &i->m_Else : nullptr);
}

// ---- expression depth ------------------------------------------------------------------

uint32_t context::var_depth(variable* v) const
{
    if (v == nullptr)
        return 0;
    // Variables of this parse were recorded when they were built; exports
    // of imported units carry their depth in the unit.
    auto it = m_VarDepths.find(v);
    if (it != m_VarDepths.end())
        return it->second;
    return m_Unit != nullptr ? m_Unit->export_depth(v) : 1;
}

bool context::check_depth(uint32_t depth)
{
    if (depth <= MAX_EXPR_DEPTH)
        return true;
    if (!m_TooDeep)
        PARSER_LOG_FN(Log::ELevel::ERRR, "parser::context::record_depth",
                      "expression nested deeper than %u levels in '%s'\n", MAX_EXPR_DEPTH, path());
    m_Error = 1;
    m_TooDeep = true;
    return false;
}

void context::record_var_depth(const variable* v, uint32_t depth)
{
    // A freed variable's address may come back for a new one: every
    // variable is recorded when it is built.
    m_VarDepths[v] = depth;
    check_depth(depth);
}

// ---- imports and lookups -----------------------------------------------------------------

bool context::in_progress(const char* p) const
{
    for (const context* c = this; c != nullptr; c = c->m_Importer)
        if (same_path_nocase(c->path(), p))
            return true;
    return false;
}

void context::import(const char* p, void* user)
{
    if (unit* known = m_Unit->find_import(p)) {
        known->release();
        return;
    }
    // A unit that imports itself, directly or through others, would be
    // parsed again and again.
    if (in_progress(p)) {
        PARSER_LOG_FN(Log::ELevel::ERRR, "parser::context::import",
                      "import cycle: '%s' is being parsed already ('%s')\n", p, path());
        m_Error = 1;
        return;
    }
    if (m_ImportDepth + 1 >= MAX_IMPORT_DEPTH) {
        PARSER_LOG_FN(Log::ELevel::ERRR, "parser::context::import", "imports nested deeper than %u at '%s' in '%s'\n",
                      MAX_IMPORT_DEPTH, p, path());
        m_Error = 1;
        return;
    }
    unit* added = parse_unit(p, nullptr, 0, m_Externs, m_Cache, false, user, this);
    if (added == nullptr) {
        PARSER_LOG_FN(Log::ELevel::ERRR, "parser::context::import", "Cannot find import file '%s' in '%s'\n", p,
                      path());
        m_Error = 1;
        return;
    }
    // Keep only imports that the new unit does not already bring.
    ksl::list<unit*>& imports = m_Unit->m_Imports;
    for (auto it = imports.begin(); it != imports.end();) {
        unit* old = *it;
        if (unit* reached = added->find_import(old->m_Path.c_str())) {
            reached->release();
            it = imports.erase(it);
            old->release();
        }
        else {
            ++it;
        }
    }
    imports.push_back(added);
}

variable* context::find_variable(const char* name) const
{
    for (int32_t level = m_Top; level >= 0; --level)
        if (variable* v = find_var_ref(m_Blocks[level].m_Vars, name, ETypeIndex::ANY))
            return v;
    return m_Unit != nullptr ? m_Unit->find_export(name) : nullptr;
}

subtree* context::find_function(const char* name) const
{
    return m_Unit != nullptr ? m_Unit->find_function(name) : nullptr;
}

void context::publish_exports()
{
    if (m_Top < 0)
        return;
    for (variable* v : m_Blocks[0].m_Vars) {
        if ((v->m_ClassFlags & FVarFlags::EXPORT) != 0) {
            v->add_ref();
            insert_var(m_Unit->m_Exports, v);
            m_Unit->m_ExportDepths.push_back({v, var_depth(v)});
        }
    }
}

} // namespace parser
