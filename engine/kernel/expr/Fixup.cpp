// Fix-up of saved expression trees, by type code.
//
// An object of the image is made a node of its class in place: its bytes are
// kept aside, the class is constructed over them (which writes the virtual
// table pointers), and the saved bytes other than those pointers are put
// back. Before that, the object's extent and alignment are checked against
// the image; after it, every field that a sound image holds is checked
// (operands naming node objects of the right result type, texts ending
// inside their object, indexes, classes), and the operand edges are checked
// for cycles, so that a damaged image is refused before anything evaluates it.
#include "enginecore/expr/Fixup.h"

#include "NodeDetail.h"

#include "enginecore/expr/Operators.h"
#include "enginecore/expr/Values.h"
#include "enginecore/expr/Variable.h"
#include "enginecore/kernel/ClassReader.h"

#include "vfsys/Log.h"

#include "ksl/vector.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace parser {

namespace detail {
void touch_node_pool();
}

namespace {

using fixup_fn = bool (*)(void* object, detail::fixup_context& ctx);

struct SEntry {
    uint32_t m_Code;
    uint32_t m_Size;
    uint32_t m_Alignment;
    fixup_fn m_Fixup;
};

void log_refused(const void* object, uint32_t code, const char* what)
{
    LOG_FUNC(Log::ELevel::ERRR, "Parser", "parser::fixup_node", "object %p of class %08X refused: %s\n", object, code,
             what);
}

// ---- operand edges of the image being fixed, for the cycle test ----------------------------

struct SGraph {
    uint64_t m_Serial = 0;
    ksl::vector<ksl::vector<uint32_t>> m_Edges{EMem::PARSER};
    ksl::vector<uint32_t> m_Stamp{EMem::PARSER};
    ksl::vector<uint32_t> m_Stack{EMem::PARSER};
    uint32_t m_Visit = 0;
};

thread_local SGraph t_Graph;

SGraph& graph_for(const ClassReader* reader)
{
    SGraph& g = t_Graph;
    if (g.m_Serial != reader->GetResolveSerial()) {
        g.m_Serial = reader->GetResolveSerial();
        g.m_Edges.clear();
        g.m_Edges.resize(reader->GetObjectCount());
        g.m_Stamp.clear();
        g.m_Stamp.resize(reader->GetObjectCount(), 0);
        g.m_Visit = 0;
    }
    return g;
}

/// True when `from` reaches `to` over the edges recorded so far.
bool reaches(SGraph& g, uint32_t from, uint32_t to)
{
    if (++g.m_Visit == 0) {
        for (uint32_t& s : g.m_Stamp)
            s = 0;
        g.m_Visit = 1;
    }
    g.m_Stack.clear();
    g.m_Stack.push_back(from);
    while (!g.m_Stack.empty()) {
        const uint32_t n = g.m_Stack.back();
        g.m_Stack.pop_back();
        if (n == to)
            return true;
        if (g.m_Stamp[n] == g.m_Visit)
            continue;
        g.m_Stamp[n] = g.m_Visit;
        for (uint32_t next : g.m_Edges[n])
            g.m_Stack.push_back(next);
    }
    return false;
}

// ---- in-place construction ---------------------------------------------------------------

template <class C>
bool fixup_as(void* object, detail::fixup_context& ctx)
{
    unsigned char saved[sizeof(C)];
    std::memcpy(saved, object, sizeof(C));
    C* c = new (object) C(detail::fixup_tag{});

    // Keep the virtual-table pointers that construction wrote, restore the rest.
    constexpr size_t P = sizeof(void*);
    unsigned char vtable0[P];
    unsigned char vtable1[P];
    size_t second = 0;
    std::memcpy(vtable0, object, P);
    if constexpr (std::is_base_of_v<variable, C>) {
        second =
            size_t(reinterpret_cast<unsigned char*>(static_cast<variable*>(c)) - reinterpret_cast<unsigned char*>(c));
        std::memcpy(vtable1, static_cast<unsigned char*>(object) + second, P);
    }
    std::memcpy(object, saved, sizeof(C));
    std::memcpy(object, vtable0, P);
    if constexpr (std::is_base_of_v<variable, C>)
        std::memcpy(static_cast<unsigned char*>(object) + second, vtable1, P);

    if (c->m_Where != nullptr || c->m_RefCount != 1)
        return ctx.bad("node header (where, count)");
    return c->fixup_check(ctx);
}

template <class C>
SEntry entry_of()
{
    static_assert(sizeof(C) <= node::MAX_NODE_SIZE, "every node fits a pool block");
    return SEntry{C::type_code, uint32_t(sizeof(C)), uint32_t(alignof(C)), &fixup_as<C>};
}

/// Every accepted code, sorted.
struct SRegistry {
    ksl::vector<SEntry> m_Entries{EMem::PARSER};

    SRegistry()
    {
        m_Entries.push_back(SEntry{NAME_TEXT_CODE, 0, 1, nullptr});
        add_values<bool>();
        add_values<int>();
        add_values<float>();
        add_values<vec3>();
        add_values<vec4>();
        add_values<mtx44>();
        add_values<ksl::string>();
        m_Entries.push_back(entry_of<node_vec3>());
        m_Entries.push_back(entry_of<node_vec4>());
        m_Entries.push_back(entry_of<node_extract<float, vec3>>());
        m_Entries.push_back(entry_of<node_extract<float, vec4>>());
        m_Entries.push_back(entry_of<node_extract<vec3, vec4>>());
#define EXPR_FIXUP_OP1(OP, R, A, CODE) m_Entries.push_back(entry_of<node_op1<OP, R, A>>());
#define EXPR_FIXUP_OP2(OP, R, A, B, CODE) m_Entries.push_back(entry_of<node_op2<OP, R, A, B>>());
#define EXPR_FIXUP_OP3(OP, R, A, B, C, CODE) m_Entries.push_back(entry_of<node_op3<OP, R, A, B, C>>());
#define EXPR_FIXUP_SEL(T, CODE) m_Entries.push_back(entry_of<node_select<T>>());
        EXPR_ALL_OPERATORS(EXPR_FIXUP_OP1, EXPR_FIXUP_OP2, EXPR_FIXUP_OP3, EXPR_FIXUP_SEL)
#undef EXPR_FIXUP_OP1
#undef EXPR_FIXUP_OP2
#undef EXPR_FIXUP_OP3
#undef EXPR_FIXUP_SEL
        std::sort(m_Entries.begin(), m_Entries.end(),
                  [](const SEntry& a, const SEntry& b) { return a.m_Code < b.m_Code; });
    }

    template <class T>
    void add_values()
    {
        m_Entries.push_back(entry_of<node_val<T>>());
        m_Entries.push_back(entry_of<var<T>>());
    }

    const SEntry* find(uint32_t code) const
    {
        const SEntry* end = m_Entries.end();
        const SEntry* it =
            std::lower_bound(m_Entries.begin(), end, code, [](const SEntry& e, uint32_t c) { return e.m_Code < c; });
        return it != end && it->m_Code == code ? it : nullptr;
    }
};

const SRegistry& registry()
{
    static const SRegistry r;
    return r;
}

} // namespace

// ---- what the fix-up checks --------------------------------------------------------------------

namespace detail {

bool fixup_context::bad(const char* what)
{
    log_refused(m_Object, m_Code, what);
    return false;
}

bool fixup_context::operand_at(const void* p, uint32_t type, bool optional)
{
    if (p == nullptr)
        return optional || bad("missing operand");
    const ClassReader* reader = ClassReader::Resolving();
    const ClassReader::SObjectEntry* target = reader->FindObject(p);
    const ClassReader::SObjectEntry* self = reader->FindObject(m_Object);
    if (target == nullptr || self == nullptr)
        return bad("operand is not an object of the image");
    const SEntry* e = registry().find(target->m_ClassId);
    if (e == nullptr || e->m_Fixup == nullptr || target->m_Count != 1)
        return bad("operand is not an expression node");
    if (type_code_result(target->m_ClassId) != type)
        return bad("operand of the wrong type");

    const uint32_t from = uint32_t(self - reader->GetObjects());
    const uint32_t to = uint32_t(target - reader->GetObjects());
    SGraph& g = graph_for(reader);
    if (from == to || reaches(g, to, from))
        return bad("operands form a cycle");
    g.m_Edges[from].push_back(to);
    return true;
}

bool fixup_context::text(const char* p)
{
    if (p == nullptr)
        return bad("missing name");
    const ClassReader* reader = ClassReader::Resolving();
    const ClassReader::SObjectEntry* target = reader->FindObject(p);
    if (target == nullptr || target->m_ClassId != NAME_TEXT_CODE)
        return bad("name is not a text of the image");
    if (std::memchr(p, 0, reader->ObjectExtent(*target)) == nullptr)
        return bad("name text does not end inside its object");
    return true;
}

} // namespace detail

bool fixup_node(void* object, uint32_t code, uint32_t count, void* user)
{
    const SEntry* e = registry().find(code);
    if (e == nullptr)
        return false;
    if (code == NAME_TEXT_CODE)
        return true;
    detail::touch_node_pool();
    if (object == nullptr)
        return true;

    const ClassReader* reader = ClassReader::Resolving();
    if (reader == nullptr) {
        log_refused(object, code, "not called by ClassReader::Resolve");
        return false;
    }
    const ClassReader::SObjectEntry* entry = reader->FindObject(object);
    if (entry == nullptr || entry->m_Count != 1 || reader->ObjectExtent(*entry) < e->m_Size ||
        (reinterpret_cast<uintptr_t>(object) % e->m_Alignment) != 0) {
        log_refused(object, code, "object does not hold the node");
        return false;
    }
    detail::fixup_context ctx;
    ctx.m_Externs = static_cast<IExternVars*>(user);
    ctx.m_Object = object;
    ctx.m_Code = code;
    return e->m_Fixup(object, ctx);
}

bool is_accepted_type_code(uint32_t code) { return registry().find(code) != nullptr; }

uint32_t accepted_type_code_count() { return registry().m_Entries.size(); }

uint32_t accepted_type_code(uint32_t index)
{
    const SRegistry& r = registry();
    return index < r.m_Entries.size() ? r.m_Entries[index].m_Code : 0;
}

} // namespace parser
