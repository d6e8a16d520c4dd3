// Enumeration descriptions. Entries own their texts (null for empty ones);
// every comparison treats a null text as "".
#include "enginecore/rtti/EnumInfo.h"

#include "ShrinkToSize.h"

#include "ksl/string.h"

#include <algorithm>
#include <cstring>

namespace {

const char* Text(const char* text) { return text != nullptr ? text : ""; }

bool SameText(const char* a, const char* b) { return std::strcmp(Text(a), Text(b)) == 0; }

} // namespace

// ---- CEnumInfo ---------------------------------------------------------------------

CEnumInfo::CEnumInfo() : m_Entries(EMem::RTTI) {}

CEnumInfo::CEnumInfo(const CEnumInfo& other) : m_Entries(other.m_Entries.category()) { CopyEntries(other); }

CEnumInfo& CEnumInfo::operator=(const CEnumInfo& other)
{
    if (this != &other) {
        Clear();
        CopyEntries(other);
    }
    return *this;
}

CEnumInfo::~CEnumInfo() { Clear(); }

void CEnumInfo::CopyEntries(const CEnumInfo& other)
{
    m_Entries.reserve(other.m_Entries.size());
    for (const SEntry& e : other.m_Entries)
        m_Entries.push_back(SEntry{e.m_Value, ksl::strdup_nonempty(e.m_Name), ksl::strdup_nonempty(e.m_Description)});
}

const CEnumInfo::SEntry* CEnumInfo::Find(const char* name) const
{
    for (const SEntry& e : m_Entries)
        if (SameText(e.m_Name, name))
            return &e;
    return nullptr;
}

const CEnumInfo::SEntry* CEnumInfo::Find(int32_t value) const
{
    for (const SEntry& e : m_Entries)
        if (e.m_Value == value)
            return &e;
    return nullptr;
}

void CEnumInfo::Add(int32_t value, const char* qualifiedName, const char* description)
{
    const char* name = qualifiedName;
    if (name != nullptr)
        for (const char* p = std::strstr(name, "::"); p != nullptr; p = std::strstr(p + 2, "::"))
            name = p + 2;
    m_Entries.push_back(SEntry{value, ksl::strdup_nonempty(name), ksl::strdup_nonempty(description)});
}

void CEnumInfo::Clear()
{
    for (uint32_t i = m_Entries.size(); i-- > 0;) {
        delete[] m_Entries[i].m_Name;
        delete[] m_Entries[i].m_Description;
    }
    m_Entries.clear();
}

void CEnumInfo::CreationDone() { rtti_detail::ShrinkToSize(m_Entries); }

bool CEnumInfo::info_cmp_name(const SEntry& a, const SEntry& b)
{
    return std::strcmp(Text(a.m_Name), Text(b.m_Name)) < 0;
}

void CEnumInfo::SortByValue() { std::sort(m_Entries.begin(), m_Entries.end(), &info_cmp_value); }

void CEnumInfo::SortByName() { std::sort(m_Entries.begin(), m_Entries.end(), &info_cmp_name); }

// ---- CStringEnumInfo -------------------------------------------------------------------

CStringEnumInfo::CStringEnumInfo() : m_Entries(EMem::RTTI) {}

CStringEnumInfo::CStringEnumInfo(const CStringEnumInfo& other) : m_Entries(other.m_Entries.category())
{
    CopyEntries(other);
}

CStringEnumInfo& CStringEnumInfo::operator=(const CStringEnumInfo& other)
{
    if (this != &other) {
        Clear();
        CopyEntries(other);
    }
    return *this;
}

CStringEnumInfo::~CStringEnumInfo() { Clear(); }

void CStringEnumInfo::CopyEntries(const CStringEnumInfo& other)
{
    m_Entries.reserve(other.m_Entries.size());
    for (const SEntry& e : other.m_Entries)
        m_Entries.push_back(SEntry{ksl::strdup_nonempty(e.m_Text), ksl::strdup_nonempty(e.m_Description)});
}

const CStringEnumInfo::SEntry* CStringEnumInfo::Find(const char* text) const
{
    if (text == nullptr)
        return nullptr;
    for (const SEntry& e : m_Entries)
        if (SameText(e.m_Text, text))
            return &e;
    return nullptr;
}

void CStringEnumInfo::Add(const char* text, const char* description)
{
    m_Entries.push_back(SEntry{ksl::strdup_nonempty(text), ksl::strdup_nonempty(description)});
}

void CStringEnumInfo::Clear()
{
    for (uint32_t i = m_Entries.size(); i-- > 0;) {
        delete[] m_Entries[i].m_Text;
        delete[] m_Entries[i].m_Description;
    }
    m_Entries.clear();
}

void CStringEnumInfo::CreationDone() { rtti_detail::ShrinkToSize(m_Entries); }
