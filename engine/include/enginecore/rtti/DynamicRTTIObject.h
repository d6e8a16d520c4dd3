#pragma once
// IDynamicRTTIObject: the value store of objects whose fields are not members
// of a C++ class (fields described at run time). Dynamic fields
// (RTTIFieldStorage.h) read and write their value here under the field name.
// The value pointer points at a value of the field type's C++ type (int8_t
// for CHAR ... mtx44 for MTX44, ksl::string for STRING). Its owner fills in
// the store; the reflection layer only calls it.
#include "enginecore/rtti/RTTITypes.h"

#include "ksl/string.h"
#include "ksl/vector.h"

class CRTTIField;

class IDynamicRTTIObject {
public:
    /// Copies the value stored under the name into `value`; false when the
    /// store has no such value (the caller then keeps its default).
    virtual bool GetDynamicValue(const char* name, ERTTIType::TYPE type, void* value) const = 0;
    /// Stores the value under the name; false when the store refuses it.
    virtual bool SetDynamicValue(const char* name, ERTTIType::TYPE type, const void* value) = 0;
    /// Editor bookkeeping of fields the user changed.
    virtual bool IsFieldChanged(const CRTTIField* field) const = 0;
    virtual void SetFieldChangedFlag(const CRTTIField* field, bool changed) = 0;
    /// The values (and their descriptions) the editor offers for a field;
    /// false when the store has no list for it.
    virtual bool GetValidFieldValuesEditor(const CRTTIField*, ksl::vector<ksl::string>&,
                                           ksl::vector<ksl::string>&) const
    {
        return false;
    }

protected:
    ~IDynamicRTTIObject() = default;
};
