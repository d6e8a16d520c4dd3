#pragma once
// What the class catalogue needs of a reader of debug information: the
// user-defined types in order with their direct bases, and the children of
// one type. Every field says whether the debug information could answer it;
// the catalogue decides what an unanswered query means.
#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

struct SSourceBase {
    using ksl_relocatable = void;
    ksl::string m_Name;
    bool m_VirtualKnown = true;
    bool m_Virtual = false;
    bool m_IndirectKnown = true;
    bool m_Indirect = false;
    bool m_OffsetKnown = true;
    int32_t m_Offset = 0;
};

struct SSourceClass {
    using ksl_relocatable = void;
    bool m_NameKnown = true;
    ksl::string m_Name;
    ksl::vector<SSourceBase> m_Bases;
};

struct SSourceFunction {
    using ksl_relocatable = void;
    bool m_NameKnown = true;
    ksl::string m_Name; ///< possibly qualified ("CFoo::Bar")
    bool m_AccessKnown = true;
    bool m_Static = false;
    bool m_Virtual = false;
    /// The signature and its return type could be read.
    bool m_SignatureKnown = true;
    ksl::string m_ReturnType;
    /// Every parameter's type could be read (and the list opened).
    bool m_ParametersKnown = true;
    ksl::vector<ksl::string> m_ParameterTypes;
    /// Code of its own in the module at a known relative address.
    bool m_AddressKnown = false;
    uint32_t m_Address = 0;
};

struct SSourceData {
    using ksl_relocatable = void;
    bool m_NameKnown = true;
    ksl::string m_Name;
    bool m_Static = false;
    ksl::string m_Type; ///< type text, empty when unreadable
    bool m_OffsetKnown = true;
    int32_t m_Offset = 0;
    bool m_AddressKnown = false; ///< static members: relative address readable
    uint32_t m_Address = 0;
};

struct SSourceMembers {
    ksl::vector<SSourceFunction> m_Functions;
    ksl::vector<SSourceData> m_Data;
};

class ISymbolSource {
public:
    virtual ~ISymbolSource() = default;
    /// Reads the debug information of the module loaded at `module`.
    virtual bool Load(uintptr_t module) = 0;
    /// Every user-defined type in the order of the debug information; false
    /// when they cannot be enumerated.
    virtual bool GetClasses(ksl::vector<SSourceClass>& classes) = 0;
    /// The functions and data of the first type of exactly that name; false
    /// when there is none. `opened` is false when its children could not be
    /// listed (the type counts as read all the same).
    virtual bool GetMembers(const char* className, SSourceMembers& members, bool& opened) = 0;
};
