// Type texts of debug symbols. The member-access code compares these texts
// with fixed spellings, so every branch below must build them identically.
#include "enginecore/gamescript/symbols/DebugSymbol.h"

#include <cstdio>

namespace {

const char* const kUserTypeWords[] = {"struct", "class", "union", "enum"};

const char* const kBaseTypeNames[EBaseType::COUNT] = {"<NoType>",
                                                      "void",
                                                      "char",
                                                      "wchar_t",
                                                      "signed char",
                                                      "unsigned char",
                                                      "int",
                                                      "unsigned int",
                                                      "float",
                                                      "<BCD>",
                                                      "bool",
                                                      "short",
                                                      "unsigned short",
                                                      "long",
                                                      "unsigned long",
                                                      "__int8",
                                                      "__int16",
                                                      "__int32",
                                                      "__int64",
                                                      "__int128",
                                                      "unsigned __int8",
                                                      "unsigned __int16",
                                                      "unsigned __int32",
                                                      "unsigned __int64",
                                                      "unsigned __int128",
                                                      "<currency>",
                                                      "<date>",
                                                      "VARIANT",
                                                      "<complex>",
                                                      "<bit>",
                                                      "BSTR",
                                                      "HRESULT"};

// Diagnostics of the symbol reader go to standard output, not to the log:
// the symbol facility answers failures as text and logs nothing.
void Diagnose(const char* text) { std::fputs(text, stdout); }

bool Answers(bool (IDebugSymbol::*query)(bool&) const, const IDebugSymbol& symbol)
{
    bool yes = false;
    return (symbol.*query)(yes) && yes;
}

const char* IntegerBySize(uint64_t length)
{
    switch (length) {
    case 1: return "char";
    case 2: return "short";
    case 4: return "int";
    case 8: return "__int64";
    default: return "";
    }
}

void AppendHex(ksl::string& text, const char* format, uint64_t value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), format, static_cast<unsigned long>(value));
    text += buffer;
}

void AppendArrayDimensions(ksl::string& text, const IDebugSymbol& array, const IDebugSymbol& element)
{
    uint32_t rank = 0;
    if (array.GetRank(rank)) {
        for (uint32_t i = 0; i < array.GetDimensionCount(); ++i) {
            const IDebugSymbol* lower = nullptr;
            const IDebugSymbol* upper = nullptr;
            array.GetDimension(i, lower, upper);
            text += "[";
            if (lower != nullptr) {
                text += GetBoundText(*lower);
                text += "..";
            }
            if (upper != nullptr)
                text += GetBoundText(*upper);
            text += "]";
        }
        return;
    }
    if (array.GetCustomTypeCount() > 0) {
        for (uint32_t i = 0; i < array.GetCustomTypeCount(); ++i) {
            text += "[";
            if (const IDebugSymbol* custom = array.GetCustomType(i))
                text += GetSymbolTypeText(*custom);
            text += "]";
        }
        return;
    }
    uint32_t count = 0;
    uint64_t arrayLength = 0, elementLength = 0;
    if (array.GetElementCount(count))
        AppendHex(text, "[0x%lx]", count);
    else if (array.GetLength(arrayLength) && element.GetLength(elementLength))
        AppendHex(text, "[0x%lx]", elementLength != 0 ? arrayLength / elementLength : arrayLength);
}

void AppendBaseType(ksl::string& text, const IDebugSymbol& type, uint64_t length)
{
    uint32_t number = 0;
    if (!type.GetBaseType(number)) {
        Diagnose("SymTagBaseType get_baseType\n");
        return;
    }
    switch (number) {
    case EBaseType::SIGNED_INT: text += length == 1 ? "signed char" : IntegerBySize(length); break;
    case EBaseType::UNSIGNED_INT:
        text += "unsigned ";
        text += IntegerBySize(length);
        break;
    case EBaseType::FLOAT: text += length == 4 ? "float" : length == 8 ? "double" : ""; break;
    default:
        // Numbers past the table come from newer debug formats; they are
        // shown as their number so the text stays distinct.
        if (number < EBaseType::COUNT) {
            text += kBaseTypeNames[number];
        }
        else {
            AppendHex(text, "<base 0x%lx>", number);
        }
        break;
    }
}

} // namespace

ksl::string GetSymbolNameText(const IDebugSymbol& symbol)
{
    ksl::string name;
    if (!symbol.GetName(name))
        return ksl::string();
    if (name.size() <= kSymbolNameLimit)
        return name;
    // Cut at a character boundary so the kept text stays valid UTF-8.
    size_t cut = kSymbolNameLimit;
    while (cut > 0 && (static_cast<unsigned char>(name[uint32_t(cut)]) & 0xC0u) == 0x80u)
        --cut;
    return ksl::string(name.c_str(), uint32_t(cut));
}

ksl::string GetSymbolTypeText(const IDebugSymbol& type)
{
    ksl::string text;
    ESymbolTag::TYPE tag;
    if (!type.GetTag(tag)) {
        Diagnose("ERROR - can't retrieve the symbol's SymTag\n");
        return text;
    }
    const ksl::string name = GetSymbolNameText(type);
    if (tag != ESymbolTag::POINTER) {
        if (Answers(&IDebugSymbol::IsConst, type))
            text += "const ";
        if (Answers(&IDebugSymbol::IsVolatile, type))
            text += "volatile ";
        if (Answers(&IDebugSymbol::IsUnaligned, type))
            text += "__unaligned ";
    }
    uint64_t length = 0;
    type.GetLength(length);

    switch (tag) {
    case ESymbolTag::USER_TYPE: {
        EUserTypeKind::TYPE kind;
        if (type.GetUserTypeKind(kind) && kind <= EUserTypeKind::ENUM)
            text += kUserTypeWords[kind];
        text += " ";
        text += name;
        break;
    }
    case ESymbolTag::ENUMERATION:
        text += "enum ";
        text += name;
        break;
    case ESymbolTag::FUNCTION_TYPE: text += "function "; break;
    case ESymbolTag::POINTER: {
        const IDebugSymbol* target = type.GetType();
        if (target == nullptr) {
            Diagnose("ERROR - SymTagPointerType get_type");
            break;
        }
        text += GetSymbolTypeText(*target);
        text += Answers(&IDebugSymbol::IsReference, type) ? " &" : " *";
        if (Answers(&IDebugSymbol::IsConst, type))
            text += " const ";
        if (Answers(&IDebugSymbol::IsVolatile, type))
            text += " volatile ";
        if (Answers(&IDebugSymbol::IsUnaligned, type))
            text += " __unaligned ";
        break;
    }
    case ESymbolTag::ARRAY: {
        const IDebugSymbol* element = type.GetType();
        if (element == nullptr) {
            Diagnose("ERROR - SymTagArrayType get_type\n");
            break;
        }
        text += " ";
        text += GetSymbolTypeText(*element);
        AppendArrayDimensions(text, type, *element);
        break;
    }
    case ESymbolTag::BASE_TYPE: AppendBaseType(text, type, length); break;
    case ESymbolTag::TYPEDEF: text += name; break;
    default: break;
    }
    return text;
}

ksl::string GetBoundText(const IDebugSymbol& bound)
{
    ESymbolTag::TYPE tag;
    if (!bound.GetTag(tag)) {
        Diagnose("ERROR - PrintBound() get_symTag");
        return ksl::string();
    }
    ELocation::TYPE location;
    if (!bound.GetLocation(location)) {
        Diagnose("ERROR - PrintBound() get_locationType");
        return ksl::string();
    }
    SSymbolConstant value;
    if (tag == ESymbolTag::DATA && location == ELocation::CONSTANT && bound.GetConstant(value))
        return GetConstantText(value);
    return GetSymbolNameText(bound);
}

ksl::string GetConstantText(const SSymbolConstant& value)
{
    char buffer[64];
    switch (value.m_Kind) {
    case SSymbolConstant::I1:
    case SSymbolConstant::UI1:
        std::snprintf(buffer, sizeof(buffer), " 0x%x", unsigned(uint8_t(value.m_Integer)));
        break;
    case SSymbolConstant::I2:
    case SSymbolConstant::UI2:
    case SSymbolConstant::BOOL:
        std::snprintf(buffer, sizeof(buffer), " 0x%x", unsigned(int32_t(int16_t(value.m_Integer))));
        break;
    case SSymbolConstant::I4:
    case SSymbolConstant::UI4:
    case SSymbolConstant::INT:
    case SSymbolConstant::UINT:
    case SSymbolConstant::ERROR:
        std::snprintf(buffer, sizeof(buffer), " 0x%x", unsigned(uint32_t(value.m_Integer)));
        break;
    case SSymbolConstant::R4:
    case SSymbolConstant::R8: std::snprintf(buffer, sizeof(buffer), " %f", value.m_Real); break;
    case SSymbolConstant::STRING: {
        // The string is appended, never used as a format.
        ksl::string text(" \"");
        text += value.m_Text;
        text += "\"";
        return text;
    }
    default: return ksl::string(" ??");
    }
    return ksl::string(buffer);
}
