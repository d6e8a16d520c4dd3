// One class of the catalogue: its members, read at first use, and the
// searches through it and its bases.
#include "enginecore/gamescript/symbols/SymbolDatabase.h"

#include <cctype>
#include <cstring>

namespace {

ksl::string Lower(const char* text)
{
    ksl::string out(text);
    for (uint32_t i = 0; i < out.size(); ++i)
        out[i] = char(std::tolower(static_cast<unsigned char>(out[i])));
    return out;
}

bool Matches(const ksl::string& lowerName, const ksl::string& lowerPrefix)
{
    return !lowerName.empty() && !lowerPrefix.empty() &&
           std::strncmp(lowerName.c_str(), lowerPrefix.c_str(), lowerPrefix.size()) == 0;
}

// "CFoo::Bar" -> "Bar"; a name whose only "::" starts it is kept whole.
ksl::string UnqualifiedName(const char* name)
{
    const char* first = std::strstr(name, "::");
    if (first == nullptr || first == name)
        return ksl::string(name);
    const char* last = first;
    for (const char* p = first; (p = std::strstr(p + 1, "::")) != nullptr;)
        last = p;
    return ksl::string(last + 2);
}

ksl::string JoinedParameters(const SSymbolFunction& function)
{
    ksl::string text("(");
    for (uint32_t i = 0; i < function.m_ParameterTypes.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += function.m_ParameterTypes[i];
    }
    text += ")";
    return text;
}

template <class T>
void DeleteAll(ksl::vector<T*>& records)
{
    for (T* record : records)
        delete record;
    records.clear();
}

} // namespace

ksl::string SSymbolFunction::GetSignature() const
{
    ksl::string text(m_ReturnType);
    text += " ";
    text += m_Name;
    text += JoinedParameters(*this);
    return text;
}

CSymbolClass::CSymbolClass(const char* name) : m_Name(name) {}

CSymbolClass::~CSymbolClass()
{
    DeleteAll(m_Fields);
    DeleteAll(m_StaticFields);
    DeleteAll(m_Functions);
}

void CSymbolClass::ReadMembers(ISymbolSource& source)
{
    if (m_MembersRead)
        return;
    SSourceMembers members;
    bool opened = true;
    if (!source.GetMembers(m_Name.c_str(), members, opened))
        return; // tried again at the next use
    for (const SSourceFunction& in : members.m_Functions) {
        if (!in.m_NameKnown || std::strstr(in.m_Name.c_str(), "RTTI") != nullptr ||
            std::strncmp(in.m_Name.c_str(), "__", 2) == 0)
            continue;
        // Without a readable access level, signature or parameter list the
        // function could not be called correctly, so it is left out.
        if (!in.m_AccessKnown || !in.m_SignatureKnown || !in.m_ParametersKnown)
            continue;
        SSymbolFunction* function = new SSymbolFunction();
        function->m_Name = UnqualifiedName(in.m_Name.c_str());
        function->m_ReturnType = in.m_ReturnType;
        for (const ksl::string& type : in.m_ParameterTypes)
            function->m_ParameterTypes.push_back(type);
        function->m_Static = in.m_Static;
        function->m_Virtual = in.m_Virtual;
        function->m_Address = in.m_AddressKnown ? in.m_Address : 0;
        m_Functions.push_back(function);
    }
    for (const SSourceData& in : members.m_Data) {
        if (!in.m_NameKnown)
            continue;
        if (in.m_Static) {
            SSymbolStaticField* field = new SSymbolStaticField();
            field->m_Name = in.m_Name;
            field->m_Type = in.m_Type;
            field->m_Address = in.m_AddressKnown ? in.m_Address : 0;
            m_StaticFields.push_back(field);
        }
        else {
            SSymbolField* field = new SSymbolField();
            field->m_Name = in.m_Name;
            field->m_Type = in.m_Type;
            field->m_Offset = in.m_OffsetKnown ? in.m_Offset : 0;
            m_Fields.push_back(field);
        }
    }
    m_MembersRead = true;
}

const SSymbolField* CSymbolClass::FindField(ISymbolSource& source, const char* name, ksl::string& owner)
{
    ReadMembers(source);
    for (const SSymbolField* field : m_Fields) {
        if (field->m_Name == name) {
            owner = m_Name;
            return field;
        }
    }
    for (CSymbolClass* base : m_Bases) {
        if (base == nullptr)
            continue;
        if (const SSymbolField* field = base->FindField(source, name, owner))
            return field;
    }
    return nullptr;
}

const SSymbolStaticField* CSymbolClass::FindStaticField(ISymbolSource& source, const char* name, ksl::string& owner)
{
    ReadMembers(source);
    for (const SSymbolStaticField* field : m_StaticFields) {
        if (field->m_Name == name) {
            owner = m_Name;
            return field;
        }
    }
    for (CSymbolClass* base : m_Bases) {
        if (base == nullptr)
            continue;
        if (const SSymbolStaticField* field = base->FindStaticField(source, name, owner))
            return field;
    }
    return nullptr;
}

const SSymbolFunction* CSymbolClass::FindFunction(ISymbolSource& source, const char* name, int32_t parameters,
                                                  ksl::string& owner)
{
    ReadMembers(source);
    const SSymbolFunction* remembered = nullptr;
    for (const SSymbolFunction* function : m_Functions) {
        if (function->m_Name != name || int32_t(function->m_ParameterTypes.size()) != parameters)
            continue;
        owner = m_Name;
        if (!function->m_Virtual)
            return function;
        remembered = function;
    }
    for (CSymbolClass* base : m_Bases) {
        if (base == nullptr)
            continue;
        const ksl::string saved(owner);
        const SSymbolFunction* found = base->FindFunction(source, name, parameters, owner);
        if (found == nullptr)
            continue;
        if (remembered == nullptr)
            return found;
        if (found->m_Virtual)
            return remembered; // an override: called through the base that declares it
        owner = saved;
    }
    return remembered;
}

void CSymbolClass::ListFields(ISymbolSource& source, ksl::vector<const ksl::string*>& names)
{
    ReadMembers(source);
    for (const SSymbolStaticField* field : m_StaticFields)
        names.push_back(&field->m_Name);
    for (const SSymbolField* field : m_Fields)
        names.push_back(&field->m_Name);
    for (CSymbolClass* base : m_Bases)
        if (base != nullptr)
            base->ListFields(source, names);
}

void CSymbolClass::ListFunctions(ISymbolSource& source, ksl::vector<const SSymbolFunction*>& functions)
{
    ReadMembers(source);
    for (const SSymbolFunction* function : m_Functions)
        functions.push_back(function);
    for (CSymbolClass* base : m_Bases)
        if (base != nullptr)
            base->ListFunctions(source, functions);
}

void CSymbolClass::Complete(ISymbolSource& source, ksl::vector<ksl::string>& list, const char* prefix, bool functions,
                            bool data)
{
    ReadMembers(source);
    const ksl::string lowerPrefix = Lower(prefix != nullptr ? prefix : "");
    if (lowerPrefix.empty())
        return;
    if (functions) {
        for (const SSymbolFunction* function : m_Functions) {
            const ksl::string lowerName = Lower(function->m_Name.c_str());
            if (!Matches(lowerName, lowerPrefix))
                continue;
            // A list of one signature and its "name(" stub is replaced once
            // more candidates show up.
            if (list.size() == 2) {
                const char* open = std::strchr(list[0].c_str(), '(');
                if (open != nullptr && open != list[0].c_str() &&
                    list[1] == ksl::string(list[0].c_str(), uint32_t(open - list[0].c_str() + 1)))
                    list.clear();
            }
            if (lowerName == lowerPrefix) {
                ksl::string signature(function->m_Name);
                signature += JoinedParameters(*function);
                list.push_back(signature);
                if (list.size() == 1) {
                    ksl::string stub(function->m_Name);
                    stub += "(";
                    list.push_back(stub);
                }
            }
            else {
                list.push_back(function->m_Name);
            }
        }
    }
    if (data) {
        for (const SSymbolStaticField* field : m_StaticFields)
            if (Matches(Lower(field->m_Name.c_str()), lowerPrefix))
                list.push_back(field->m_Name);
        for (const SSymbolField* field : m_Fields)
            if (Matches(Lower(field->m_Name.c_str()), lowerPrefix))
                list.push_back(field->m_Name);
    }
    for (CSymbolClass* base : m_Bases)
        if (base != nullptr)
            base->Complete(source, list, prefix, functions, data);
}
