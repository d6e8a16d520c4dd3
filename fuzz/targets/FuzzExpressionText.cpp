// Expression texts of the game library: each input is one text, evaluated
// over a variable list that lives for the run, so assignments of one input
// are read by the next.
#include "FuzzSupport.h"

#include "enginecore/gamescript/expression/Expression.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietLog();
    static ExpressionVariableManager s_Vars;
    const std::string text(reinterpret_cast<const char*>(data), size);
    SExpressionValue value = EvaluateExpression(text.c_str(), &s_Vars);
    (void)value;
    if (s_Vars.GetCount() > 10000)
        s_Vars.Clear();
    return 0;
}
