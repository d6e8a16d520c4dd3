#pragma once
// One symbol of the game library's debug information, as the class
// catalogue and the type texts see it. Whatever reads the debug information
// implements it; every query answers false (or null) when the information
// does not hold the answer, and the callers leave that part out.
#include "enginecore/Export.h"

#include "ksl/string.h"

#include <cstdint>

namespace ESymbolTag {
enum TYPE : uint32_t {
    USER_TYPE, ///< struct, class or union
    ENUMERATION,
    FUNCTION_TYPE,
    POINTER, ///< pointers and references
    ARRAY,
    BASE_TYPE,
    TYPEDEF,
    DATA, ///< a variable, member or constant (array bounds)
    OTHER,
};
}

/// Kinds of user-defined type, in the order of their words.
namespace EUserTypeKind {
enum TYPE : uint32_t {
    STRUCT,
    CLASS,
    UNION,
    ENUM
};
}

/// Base-type numbers; SIGNED_INT, UNSIGNED_INT and FLOAT are spelled by size.
namespace EBaseType {
enum TYPE : uint32_t {
    NO_TYPE = 0,
    VOID = 1,
    CHAR = 2,
    SIGNED_INT = 6,
    UNSIGNED_INT = 7,
    FLOAT = 8,
    COUNT = 32
};
}

/// Where a data symbol lives; only constants matter to the type texts.
namespace ELocation {
enum TYPE : uint32_t {
    NONE,
    STATIC,
    MEMBER,
    CONSTANT,
    OTHER
};
}

/// A constant's value with its variant type.
struct SSymbolConstant {
    enum EKind : uint32_t {
        I1,
        UI1,
        I2,
        UI2,
        BOOL,
        I4,
        UI4,
        INT,
        UINT,
        ERROR,
        R4,
        R8,
        STRING,
        OTHER
    };
    EKind m_Kind = OTHER;
    int64_t m_Integer = 0;
    double m_Real = 0.0;
    ksl::string m_Text;
};

class IDebugSymbol {
public:
    virtual bool GetTag(ESymbolTag::TYPE& tag) const = 0;
    virtual bool GetName(ksl::string& name) const = 0;
    virtual bool GetLength(uint64_t& bytes) const = 0;
    virtual bool IsConst(bool& yes) const { return false; }
    virtual bool IsVolatile(bool& yes) const { return false; }
    virtual bool IsUnaligned(bool& yes) const { return false; }
    virtual bool IsReference(bool& yes) const { return false; }
    virtual bool GetUserTypeKind(EUserTypeKind::TYPE& kind) const { return false; }
    /// The pointed-to or element type; null when it cannot be read.
    virtual const IDebugSymbol* GetType() const { return nullptr; }
    virtual bool GetBaseType(uint32_t& number) const { return false; }

    // Arrays: the rank with its dimensions, else custom-type children, else
    // the element count.
    virtual bool GetRank(uint32_t& rank) const { return false; }
    virtual uint32_t GetDimensionCount() const { return 0; }
    /// The bounds of dimension `index`; either may be null when unknown.
    virtual void GetDimension(uint32_t index, const IDebugSymbol*& lower, const IDebugSymbol*& upper) const {}
    virtual uint32_t GetCustomTypeCount() const { return 0; }
    virtual const IDebugSymbol* GetCustomType(uint32_t index) const { return nullptr; }
    virtual bool GetElementCount(uint32_t& count) const { return false; }

    // Data symbols (array bounds).
    virtual bool GetLocation(ELocation::TYPE& location) const { return false; }
    virtual bool GetConstant(SSymbolConstant& value) const { return false; }

protected:
    ~IDebugSymbol() = default;
};

/// The longest name kept, in bytes; longer names are cut at a character.
constexpr size_t kSymbolNameLimit = 2047;

/// The text the catalogue stores for a type: qualifiers, kind words, names,
/// " *" / " &" and array dimensions, built the same way for every type so
/// member access can compare against fixed texts such as "const class vec2 &".
ENGINE_API ksl::string GetSymbolTypeText(const IDebugSymbol& type);
/// The symbol's name, cut to kSymbolNameLimit bytes; empty when unreadable.
ENGINE_API ksl::string GetSymbolNameText(const IDebugSymbol& symbol);
/// An array bound: a constant's text, otherwise the bound's name.
ENGINE_API ksl::string GetBoundText(const IDebugSymbol& bound);
/// A constant's text with a leading blank (" 0x10", " 1.500000", " ??").
ENGINE_API ksl::string GetConstantText(const SSymbolConstant& value);
