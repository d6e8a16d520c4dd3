#pragma once
// Enumeration descriptions: what an enum, flags or string-choice field may
// hold, with display names and descriptions for text conversion and editors.
//
// CEnumInfo holds (value, short name, description) entries; CStringEnumInfo
// the allowed strings with descriptions. Entries own their texts, kept null
// for empty ones; every look-up, sort and dump treats a null text as "".
// Filled while classes register, read-only afterwards.
#include "enginecore/Export.h"

#include "ksl/vector.h"

#include <cstdint>

class ENGINE_API CEnumInfo {
public:
    struct SEntry {
        int32_t m_Value;
        char* m_Name;        ///< the part after the last "::"; null when empty
        char* m_Description; ///< null when empty
    };

    CEnumInfo();
    CEnumInfo(const CEnumInfo& other);
    CEnumInfo& operator=(const CEnumInfo& other);
    virtual ~CEnumInfo();

    virtual const ksl::vector<SEntry>& GetInfo() const { return m_Entries; }
    /// Exact (case-sensitive) name match; null when no entry has the name.
    virtual const SEntry* Find(const char* name) const;
    /// The first entry with the value, else null.
    virtual const SEntry* Find(int32_t value) const;

    /// Appends an entry named by what follows the last "::" of the
    /// qualified name ("EKind::FIRE" is stored as "FIRE"); no duplicate check.
    void Add(int32_t value, const char* qualifiedName, const char* description);
    void Clear();
    /// Shrinks the storage to the entry count.
    void CreationDone();
    /// Ascending signed values; equal values end in no defined order.
    void SortByValue();
    /// Ascending unsigned byte order of the names.
    void SortByName();

    static bool info_cmp_value(const SEntry& a, const SEntry& b) { return a.m_Value < b.m_Value; }
    static bool info_cmp_name(const SEntry& a, const SEntry& b);

private:
    void CopyEntries(const CEnumInfo& other);

    ksl::vector<SEntry> m_Entries;
};

class ENGINE_API CStringEnumInfo {
public:
    struct SEntry {
        char* m_Text;        ///< the allowed string; null when empty
        char* m_Description; ///< null when empty
    };

    CStringEnumInfo();
    CStringEnumInfo(const CStringEnumInfo& other);
    CStringEnumInfo& operator=(const CStringEnumInfo& other);
    virtual ~CStringEnumInfo();

    virtual const ksl::vector<SEntry>& GetInfo() const { return m_Entries; }
    /// Exact match of the allowed string (a stored null matches ""); a null
    /// query finds nothing, even when "" is allowed.
    virtual const SEntry* Find(const char* text) const;

    void Add(const char* text, const char* description);
    void Clear();
    void CreationDone();

private:
    void CopyEntries(const CStringEnumInfo& other);

    ksl::vector<SEntry> m_Entries;
};
