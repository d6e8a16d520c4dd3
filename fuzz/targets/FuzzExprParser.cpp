// The expression language's parser: parses the input as a unit (with a host
// extern table and a small unit beside it to import), evaluates every
// export, then walks every subtree's host calls and reads their arguments,
// as the game's readers do.
#include "ExprSupport.h"
#include "ExternTable.h"

#include "enginecore/expr/Variable.h"
#include "enginecore/parser/CallIterator.h"
#include "enginecore/parser/ParamIterator.h"
#include "enginecore/parser/Unit.h"

#include <type_traits>

namespace {

using namespace parser;

void ReadCalls(subtree* s)
{
    call_iterator it;
    it.start(s);
    int calls = 0;
    for (it.next(); it.m_Current != nullptr && calls < 4096; it.advance(), ++calls) {
        param_iterator p(it, 0);
        for (uint32_t i = 0; i < 8 && p.m_Cur != nullptr; ++i, p.next_param()) {
            if (p.is_int())
                p.get_int();
            else if (p.is_float())
                p.get_float();
            else
                p.get_string();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static parsertest::ExternTable* s_Externs = []() {
        const char lib[] = "export int av = 1;\nexport float af = 2.5;\nsub fa(int n = 2) { A(n, 'lib'); }\n";
        fuzz::PutFile("lib.scr", reinterpret_cast<const uint8_t*>(lib), sizeof(lib) - 1);
        auto* table = new parsertest::ExternTable();
        table->predefine("predefined", 7);
        return table;
    }();
    unit* u = parse_unit_text(reinterpret_cast<const char*>(data), size, "input.scr", s_Externs, nullptr, nullptr);
    if (u == nullptr)
        return 0;
    for (variable* v : u->m_Exports) {
        fuzz::WithValueOfType(v->m_Type, [v](auto* out) {
            using T = std::remove_pointer_t<decltype(out)>;
            static_cast<var<T>*>(v)->evaluate(nullptr, out, nullptr, nullptr);
        });
    }
    ksl::vector<subtree*> functions;
    u->collect_functions(functions);
    for (subtree* s : functions) {
        ReadCalls(s);
        s->release();
    }
    u->release();
    return 0;
}
