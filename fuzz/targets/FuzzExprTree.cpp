// Saved expression trees: the input packs a class-writer image
// (fuzz::CImageInput). The image is loaded with the expression fix-up and a
// host extern table; a tree that loads is evaluated once from its root, the
// first object, as its owner would.
#include "ExprSupport.h"
#include "ExternTable.h"

#include "enginecore/expr/Fixup.h"

using namespace parser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietLog();
    static parsertest::ExternTable s_Externs;
    const fuzz::CImageInput image(data, size);
    ClassReader reader;
    if (!image.Load(reader) || !reader.Resolve(&fixup_node, &s_Externs) || reader.GetObjectCount() == 0)
        return 0;
    const ClassReader::SObjectEntry& first = reader.GetObjects()[0];
    if (first.m_ClassId == NAME_TEXT_CODE || first.m_Offset != 0)
        return 0;
    node_exp* root = reinterpret_cast<node_exp*>(image.Data());
    fuzz::WithValueOfType(type_code_result(first.m_ClassId),
                          [root](auto* out) { root->evaluate(nullptr, out, nullptr, nullptr); });
    return 0;
}
