// Keyword scripts: reads the input as a script file (calls need no
// declaration for inputs of odd length; "part.scr" is there to include),
// with variable callbacks that know every name starting with 'a'; then
// walks, copies and writes the compiled form of whatever tree came out, as
// its users do.
#include "FuzzSupport.h"

#include "vfsys/script/TCParse.h"

#include <cstring>

namespace {

bool Known(const char* name) { return name != nullptr && name[0] == 'a'; }

bool IntVar(int32_t* out, const char* name, void*)
{
    *out = int32_t(std::strlen(name));
    return Known(name);
}
bool FloatVar(float* out, const char* name, char, void*)
{
    *out = 0.5f;
    return Known(name);
}
bool Vec3Var(STCParseVec3* out, const char* name, void*)
{
    *out = {1.0f, 2.0f, 3.0f};
    return Known(name);
}
bool Vec4Var(STCParseVec4* out, const char* name, void*)
{
    *out = {1.0f, 2.0f, 3.0f, 4.0f};
    return Known(name);
}
bool StringVar(char* out, const char* name, void*)
{
    std::snprintf(out, CTCParse::STRING_VAR_SIZE, "%.200s", name);
    return Known(name);
}

void Walk(CTCPARSE_KEYWORD* k, int depth)
{
    for (; k != nullptr; k = k->m_Next) {
        k->GetHash();
        k->GetStringParam(0);
        k->GetVec4Param();
        for (const CTCPARSE_PARAM* p = k->m_Params; p != nullptr; p = p->m_Next)
            CTCPARSE_PARAM::TypeName(p->m_Type);
        if (depth < TCPARSE_MAX_NESTING + 8)
            Walk(k->m_Child, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Part = []() {
        const char part[] = "!Part(i)\nPart(1)\n";
        fuzz::PutFile("part.scr", reinterpret_cast<const uint8_t*>(part), sizeof(part) - 1);
        return true;
    }();
    (void)s_Part;
    fuzz::PutFile("input.scr", data, size);
    static FILE* s_Sink = std::fopen("/dev/null", "wb");
    static int s_VarList = 0;
    CTCParse reader(false, "input.scr", &s_VarList, (size & 1) != 0);
    reader.SetCallbacks(&IntVar, &FloatVar, &Vec3Var, &Vec4Var, &StringVar);
    int32_t error = 0;
    CTCPARSE_KEYWORD* tree = reader.Parse(error);
    if (tree == nullptr)
        return 0;
    Walk(tree, 0);
    CTCPARSE_KEYWORD* copy = tree->Clone();
    if (s_Sink != nullptr)
        copy->SaveCompiled(s_Sink);
    delete copy;
    delete tree;
    return 0;
}
