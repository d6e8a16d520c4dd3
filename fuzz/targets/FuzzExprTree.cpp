// Saved expression trees: the input packs a class-writer image as the class
// image target does (header length, header, data). The image is loaded with
// the expression fix-up and a host extern table; a tree that loads is
// evaluated once from its root, the first object, as its owner would.
#include "FuzzSupport.h"

#include "ExternTable.h"

#include "enginecore/expr/Fixup.h"
#include "enginecore/expr/Node.h"
#include "enginecore/expr/TypeCodes.h"
#include "enginecore/kernel/ClassReader.h"

#include <cstdlib>
#include <cstring>

namespace {

using namespace parser;

template <class T>
void Evaluate(node_exp* root)
{
    T out{};
    root->evaluate(nullptr, &out, nullptr, nullptr);
}

void EvaluateRoot(node_exp* root, uint32_t code)
{
    switch (type_code_result(code)) {
    case ETypeIndex::BOOL: Evaluate<bool>(root); break;
    case ETypeIndex::INT: Evaluate<int>(root); break;
    case ETypeIndex::FLOAT: Evaluate<float>(root); break;
    case ETypeIndex::VEC3: Evaluate<vec3>(root); break;
    case ETypeIndex::VEC4: Evaluate<vec4>(root); break;
    case ETypeIndex::MTX44: Evaluate<mtx44>(root); break;
    case ETypeIndex::STRING: Evaluate<ksl::string>(root); break;
    default: break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietLog();
    static parsertest::ExternTable s_Externs;
    const uint32_t headerSize = fuzz::ReadU32(data, size);
    if (size < 4 || headerSize > size - 4)
        return 0;
    const uint8_t* header = data + 4;
    const size_t dataSize = size - 4 - headerSize;
    unsigned char* block = static_cast<unsigned char*>(std::aligned_alloc(16, (dataSize + 16) / 16 * 16));
    std::memcpy(block, header + headerSize, dataSize);
    {
        ClassReader reader;
        if (reader.Load(header, headerSize, block, dataSize) && reader.Resolve(&fixup_node, &s_Externs) &&
            reader.GetObjectCount() != 0) {
            const ClassReader::SObjectEntry& first = reader.GetObjects()[0];
            if (first.m_ClassId != NAME_TEXT_CODE && first.m_Offset == 0)
                EvaluateRoot(reinterpret_cast<node_exp*>(block), first.m_ClassId);
        }
    }
    std::free(block);
    return 0;
}
