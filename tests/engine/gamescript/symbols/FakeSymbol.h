#pragma once
// A debug symbol built by hand: each query answers from a field, and a
// cleared "known" flag makes that query fail.
#include "enginecore/gamescript/symbols/DebugSymbol.h"

#include <vector>

struct CFakeSymbol : IDebugSymbol {
    ESymbolTag::TYPE m_Tag = ESymbolTag::OTHER;
    bool m_HasTag = true;
    ksl::string m_Name;
    bool m_HasName = true;
    uint64_t m_Length = 0;
    bool m_HasLength = true;
    bool m_Const = false, m_Volatile = false, m_Unaligned = false, m_Reference = false;
    EUserTypeKind::TYPE m_Kind = EUserTypeKind::CLASS;
    bool m_HasKind = true;
    const IDebugSymbol* m_Type = nullptr;
    uint32_t m_BaseType = 0;
    bool m_HasBaseType = true;
    bool m_HasRank = false;
    std::vector<std::pair<const IDebugSymbol*, const IDebugSymbol*>> m_Dimensions;
    std::vector<const IDebugSymbol*> m_Custom;
    uint32_t m_Count = 0;
    bool m_HasCount = false;
    ELocation::TYPE m_Location = ELocation::NONE;
    bool m_HasLocation = true;
    SSymbolConstant m_Constant;

    bool GetTag(ESymbolTag::TYPE& tag) const override { return m_HasTag && (tag = m_Tag, true); }
    bool GetName(ksl::string& name) const override { return m_HasName && (name = m_Name, true); }
    bool GetLength(uint64_t& bytes) const override { return m_HasLength && (bytes = m_Length, true); }
    bool IsConst(bool& yes) const override { return yes = m_Const, true; }
    bool IsVolatile(bool& yes) const override { return yes = m_Volatile, true; }
    bool IsUnaligned(bool& yes) const override { return yes = m_Unaligned, true; }
    bool IsReference(bool& yes) const override { return yes = m_Reference, true; }
    bool GetUserTypeKind(EUserTypeKind::TYPE& kind) const override { return m_HasKind && (kind = m_Kind, true); }
    const IDebugSymbol* GetType() const override { return m_Type; }
    bool GetBaseType(uint32_t& number) const override { return m_HasBaseType && (number = m_BaseType, true); }
    bool GetRank(uint32_t& rank) const override { return m_HasRank && (rank = uint32_t(m_Dimensions.size()), true); }
    uint32_t GetDimensionCount() const override { return uint32_t(m_Dimensions.size()); }
    void GetDimension(uint32_t i, const IDebugSymbol*& lower, const IDebugSymbol*& upper) const override
    {
        lower = m_Dimensions[i].first;
        upper = m_Dimensions[i].second;
    }
    uint32_t GetCustomTypeCount() const override { return uint32_t(m_Custom.size()); }
    const IDebugSymbol* GetCustomType(uint32_t i) const override { return m_Custom[i]; }
    bool GetElementCount(uint32_t& count) const override { return m_HasCount && (count = m_Count, true); }
    bool GetLocation(ELocation::TYPE& location) const override
    {
        return m_HasLocation && (location = m_Location, true);
    }
    bool GetConstant(SSymbolConstant& value) const override { return value = m_Constant, true; }

    static CFakeSymbol Base(uint32_t number, uint64_t length)
    {
        CFakeSymbol s;
        s.m_Tag = ESymbolTag::BASE_TYPE;
        s.m_BaseType = number;
        s.m_Length = length;
        return s;
    }
    static CFakeSymbol User(const char* name, EUserTypeKind::TYPE kind = EUserTypeKind::CLASS)
    {
        CFakeSymbol s;
        s.m_Tag = ESymbolTag::USER_TYPE;
        s.m_Name = name;
        s.m_Kind = kind;
        return s;
    }
    static CFakeSymbol Pointer(const IDebugSymbol* target, bool reference = false)
    {
        CFakeSymbol s;
        s.m_Tag = ESymbolTag::POINTER;
        s.m_Type = target;
        s.m_Reference = reference;
        s.m_Length = 8;
        return s;
    }
};
