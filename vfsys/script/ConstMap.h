#pragma once
// The constant map of a script reader: name hash to the constant's keyword.
// The map does not own the keywords (the reader's constant list does).
#include "ksl/map.h"
#include "ksl/memtype.h"

#include <cstdint>

struct CTCPARSE_KEYWORD;

struct SConstMap {
    ksl::map<uint32_t, CTCPARSE_KEYWORD*> m_Map{EMem::PARSER};

    CTCPARSE_KEYWORD* Find(uint32_t hash) const
    {
        CTCPARSE_KEYWORD* const* value = m_Map.find_value(hash);
        return value != nullptr ? *value : nullptr;
    }
    /// A later constant of the same hash replaces the entry.
    void Set(uint32_t hash, CTCPARSE_KEYWORD* keyword) { m_Map[hash] = keyword; }
    void Swap(SConstMap& other) { m_Map.swap(other.m_Map); }
};
