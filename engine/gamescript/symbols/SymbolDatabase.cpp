// The class catalogue: loading through the symbol source, building the
// class records with their direct bases, and the look-ups by name.
#include "enginecore/gamescript/symbols/SymbolDatabase.h"

#include "ksl/map.h"

#include <cstring>

namespace {

// Library and compiler classes are never inspected from the console and
// would only crowd the catalogue.
bool IsExcluded(const char* name)
{
    static const char* const kPrefixes[] = {"_", "std::", "ksl::", "sstring", "stdext", "<vc_", "CRTTI"};
    for (const char* prefix : kPrefixes)
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

using CNameMap = ksl::map<ksl::string, CSymbolClass*>;

bool FindBaseOffset(CSymbolClass* record, const char* name, int32_t& offset)
{
    const ksl::vector<CSymbolClass*>& bases = record->GetBases();
    const ksl::vector<int32_t>& offsets = record->GetBaseOffsets();
    for (uint32_t i = 0; i < bases.size(); ++i) {
        CSymbolClass* base = bases[i];
        if (base == nullptr)
            continue;
        const int32_t here = i < offsets.size() ? offsets[i] : 0;
        if (base->GetName() == name) {
            offset = here;
            return true;
        }
        int32_t inner = 0;
        if (FindBaseOffset(base, name, inner)) {
            offset = here + inner;
            return true;
        }
    }
    return false;
}

} // namespace

CSymbolDatabase::CSymbolDatabase(std::unique_ptr<ISymbolSource> source) : m_Source(std::move(source)) {}

CSymbolDatabase::~CSymbolDatabase() { Clear(); }

void CSymbolDatabase::SetModules(uintptr_t gameModule, uintptr_t engineModule)
{
    m_Module = gameModule;
    m_EngineModule = engineModule;
}

bool CSymbolDatabase::Initialize()
{
    if (m_Module == 0 || m_EngineModule == 0 || m_Source == nullptr)
        return false;
    if (!m_Loaded) {
        if (!m_Source->Load(m_Module))
            return false;
        m_Loaded = true;
    }
    if (!m_Built) {
        if (!BuildCatalogue())
            return false;
        ResolveBases();
        m_Built = true;
    }
    return true;
}

void CSymbolDatabase::Clear()
{
    m_Current = nullptr;
    m_Prepared = nullptr;
    ForgetCalled();
    m_FunctionName.clear();
    m_ArgumentCount = 0;
    m_ConvertedCount = 0;
    for (CSymbolClass* record : m_Classes)
        delete record;
    m_Classes.clear();
    m_Built = false;
}

bool CSymbolDatabase::BuildCatalogue()
{
    CNameMap names;
    for (CSymbolClass* record : m_Classes)
        names.insert(record->m_Name, record);
    ksl::vector<SSourceClass> classes;
    if (!m_Source->GetClasses(classes))
        return false;
    ksl::string previous;
    for (const SSourceClass& in : classes) {
        if (!in.m_NameKnown)
            continue;
        const bool repeated = in.m_Name == previous;
        previous = in.m_Name;
        if (repeated || IsExcluded(in.m_Name.c_str()) || names.find_value(in.m_Name) != nullptr)
            continue;
        CSymbolClass* record = new CSymbolClass(in.m_Name.c_str());
        for (const SSourceBase& base : in.m_Bases) {
            const bool isVirtual = base.m_VirtualKnown && base.m_Virtual;
            if (!isVirtual) {
                if (base.m_OffsetKnown) {
                    record->m_BaseNames.push_back(base.m_Name);
                    record->m_BaseOffsets.push_back(base.m_Offset);
                }
            }
            else if (base.m_IndirectKnown && !base.m_Indirect) {
                // A virtual base has no fixed offset; 0 stands for it.
                record->m_BaseNames.push_back(base.m_Name);
                record->m_BaseOffsets.push_back(0);
            }
        }
        m_Classes.push_back(record);
        names.insert(record->m_Name, record);
    }
    return true;
}

void CSymbolDatabase::ResolveBases()
{
    CNameMap names;
    for (CSymbolClass* record : m_Classes)
        names.insert(record->m_Name, record);
    for (CSymbolClass* record : m_Classes) {
        ksl::vector<int32_t> offsets(EMem::ENGINE);
        for (uint32_t i = 0; i < record->m_BaseNames.size(); ++i) {
            const ksl::string& name = record->m_BaseNames[i];
            bool known = false;
            for (CSymbolClass* base : record->m_Bases)
                known = known || (base != nullptr && base->m_Name == name);
            if (known)
                continue;
            CSymbolClass** found = names.find_value(name);
            record->m_Bases.push_back(found != nullptr ? *found : nullptr);
            offsets.push_back(record->m_BaseOffsets[i]);
        }
        // Offsets stay parallel to the resolved bases.
        record->m_BaseOffsets = offsets;
        record->m_BaseNames.clear();
    }
}

CSymbolClass* CSymbolDatabase::FindClass(const char* name)
{
    if (name == nullptr)
        return nullptr;
    if (m_Current != nullptr && m_Current->m_Name == name)
        return m_Current;
    m_Current = nullptr;
    for (CSymbolClass* record : m_Classes) {
        if (record->m_Name == name) {
            m_Current = record;
            break;
        }
    }
    return m_Current;
}

int32_t CSymbolDatabase::GetBaseOffset(CSymbolClass* record, const char* base)
{
    int32_t offset = 0;
    if (record == nullptr || base == nullptr || *base == '\0' || !FindBaseOffset(record, base, offset))
        return 0;
    return offset;
}

void CSymbolDatabase::CompleteMember(const char* className, ksl::vector<ksl::string>& list, const char* prefix,
                                     bool data)
{
    if (!Initialize())
        return;
    if (CSymbolClass* record = FindClass(className))
        record->Complete(*m_Source, list, prefix, true, data);
}
