// Typed access to an object's fields by name, the editor variants that
// report changes, and the editor's can-set checks.
//
// A field is used only when its type code is one the accessor's type
// stands for and it is of the matching value class; anything else is
// treated like a missing name (null, value untouched).
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIFieldEnum.h"
#include "enginecore/rtti/RTTIFieldPtr.h"
#include "enginecore/rtti/RTTIFieldString.h"
#include "enginecore/rtti/RTTIFieldTyped.h"
#include "enginecore/rtti/RTTIFieldVector.h"
#include "enginecore/rtti/RTTIObject.h"

#include <initializer_list>

namespace {

template <class F>
const F* FindTyped(const CRTTIObject* object, const char* name, std::initializer_list<ERTTIType::TYPE> codes)
{
    const CRTTI* cls = object->GetRTTI();
    const CRTTIField* field = cls != nullptr && name != nullptr ? cls->FindField(name) : nullptr;
    if (field == nullptr)
        return nullptr;
    bool codeMatches = false;
    for (ERTTIType::TYPE code : codes)
        codeMatches = codeMatches || field->GetType() == code;
    return codeMatches ? dynamic_cast<const F*>(field) : nullptr;
}

template <class F, class T>
const CRTTIField* GetTyped(const CRTTIObject* object, const char* name, T& value,
                           std::initializer_list<ERTTIType::TYPE> codes)
{
    const F* field = FindTyped<F>(object, name, codes);
    if (field != nullptr)
        field->Get(object, value);
    return field;
}

template <class F, class T>
const CRTTIField* SetTyped(CRTTIObject* object, const char* name, const T& value,
                           std::initializer_list<ERTTIType::TYPE> codes)
{
    const F* field = FindTyped<F>(object, name, codes);
    if (field != nullptr)
        field->Set(object, value);
    return field;
}

} // namespace

// The value class and the type codes behind each accessor's type.
#define RTTI_ACCESSORS(Name, Type, Param, Field, ...)                                                                  \
    const CRTTIField* CRTTIObject::GetField##Name(const char* name, Type& value) const                                 \
    {                                                                                                                  \
        return GetTyped<Field>(this, name, value, {__VA_ARGS__});                                                      \
    }                                                                                                                  \
    const CRTTIField* CRTTIObject::SetField##Name(const char* name, Param value)                                       \
    {                                                                                                                  \
        return SetTyped<Field>(this, name, value, {__VA_ARGS__});                                                      \
    }

RTTI_ACCESSORS(Char, int8_t, int8_t, CRTTIFieldChar, ERTTIType::CHAR)
RTTI_ACCESSORS(UChar, uint8_t, uint8_t, CRTTIFieldUChar, ERTTIType::UCHAR)
RTTI_ACCESSORS(Short, int16_t, int16_t, CRTTIFieldShort, ERTTIType::SHORT)
RTTI_ACCESSORS(UShort, uint16_t, uint16_t, CRTTIFieldUShort, ERTTIType::USHORT)
RTTI_ACCESSORS(Int, int32_t, int32_t, CRTTIFieldInt, ERTTIType::INT)
RTTI_ACCESSORS(UInt, uint32_t, uint32_t, CRTTIFieldUInt, ERTTIType::UINT)
RTTI_ACCESSORS(Int64, int64_t, int64_t, CRTTIFieldInt64, ERTTIType::INT64, ERTTIType::SKIN_TAGS)
RTTI_ACCESSORS(UInt64, uint64_t, uint64_t, CRTTIFieldUInt64, ERTTIType::UINT64)
RTTI_ACCESSORS(Float, float, float, CRTTIFieldFloat, ERTTIType::FLOAT)
RTTI_ACCESSORS(Double, double, double, CRTTIFieldDouble, ERTTIType::DOUBLE)
RTTI_ACCESSORS(Bool, bool, bool, CRTTIFieldBool, ERTTIType::BOOL)
RTTI_ACCESSORS(Vec2, vec2, const vec2&, CRTTIFieldVec2, ERTTIType::VEC2)
RTTI_ACCESSORS(Vec3, vec3, const vec3&, CRTTIFieldVec3, ERTTIType::VEC3)
RTTI_ACCESSORS(Vec4, vec4, const vec4&, CRTTIFieldVec4, ERTTIType::VEC4)
RTTI_ACCESSORS(Quat, quat, const quat&, CRTTIFieldQuat, ERTTIType::QUAT)
RTTI_ACCESSORS(Mtx34, mtx34, const mtx34&, CRTTIFieldMtx34, ERTTIType::MTX34)
RTTI_ACCESSORS(Mtx44, mtx44, const mtx44&, CRTTIFieldMtx44, ERTTIType::MTX44, ERTTIType::MTX)
RTTI_ACCESSORS(Enum, int32_t, int32_t, CRTTIFieldEnum, ERTTIType::ENUM, ERTTIType::FLAGS)
RTTI_ACCESSORS(String, ksl::string, const ksl::string&, CRTTIFieldString, ERTTIType::STRING, ERTTIType::TSTRING,
               ERTTIType::STRING_ENUM)
RTTI_ACCESSORS(StringVector, ksl::vector<ksl::string>, const ksl::vector<ksl::string>&, CRTTIFieldStringVector,
               ERTTIType::STRING_VECTOR)
#undef RTTI_ACCESSORS

// ---- editor access ------------------------------------------------------------------------

#define RTTI_EDITOR(Name, Type, Param)                                                                                 \
    const CRTTIField* CRTTIObject::GetField##Name##Editor(const char* name, Type& value) const                         \
    {                                                                                                                  \
        return GetField##Name(name, value);                                                                            \
    }                                                                                                                  \
    const CRTTIField* CRTTIObject::SetField##Name##Editor(const char* name, Param value)                               \
    {                                                                                                                  \
        const CRTTIField* field = SetField##Name(name, value);                                                         \
        if (field != nullptr)                                                                                          \
            OnFieldChanged(field);                                                                                     \
        return field;                                                                                                  \
    }

RTTI_EDITOR(Char, int8_t, int8_t)
RTTI_EDITOR(UChar, uint8_t, uint8_t)
RTTI_EDITOR(Short, int16_t, int16_t)
RTTI_EDITOR(UShort, uint16_t, uint16_t)
RTTI_EDITOR(Int, int32_t, int32_t)
RTTI_EDITOR(Enum, int32_t, int32_t)
RTTI_EDITOR(UInt, uint32_t, uint32_t)
RTTI_EDITOR(Int64, int64_t, int64_t)
RTTI_EDITOR(UInt64, uint64_t, uint64_t)
RTTI_EDITOR(Float, float, float)
RTTI_EDITOR(Double, double, double)
RTTI_EDITOR(Bool, bool, bool)
RTTI_EDITOR(String, ksl::string, const ksl::string&)
RTTI_EDITOR(Vec2, vec2, const vec2&)
RTTI_EDITOR(Vec3, vec3, const vec3&)
RTTI_EDITOR(Vec4, vec4, const vec4&)
RTTI_EDITOR(Mtx34, mtx34, const mtx34&)
RTTI_EDITOR(Mtx44, mtx44, const mtx44&)
RTTI_EDITOR(StringVector, ksl::vector<ksl::string>, const ksl::vector<ksl::string>&)
#undef RTTI_EDITOR

// ---- can-set checks ------------------------------------------------------------------------

#define RTTI_CHECK(Name, Param)                                                                                        \
    bool CRTTIObject::CanSetField##Name##Editor(const char*, Param, ksl::string&) { return true; }

RTTI_CHECK(Char, int8_t)
RTTI_CHECK(UChar, uint8_t)
RTTI_CHECK(Short, int16_t)
RTTI_CHECK(UShort, uint16_t)
RTTI_CHECK(Int, int32_t)
RTTI_CHECK(UInt, uint32_t)
RTTI_CHECK(Int64, int64_t)
RTTI_CHECK(UInt64, uint64_t)
RTTI_CHECK(Float, float)
RTTI_CHECK(Double, double)
RTTI_CHECK(Bool, bool)
RTTI_CHECK(String, const char*)
RTTI_CHECK(Vec2, const vec2&)
RTTI_CHECK(Vec3, const vec3&)
RTTI_CHECK(Vec4, const vec4&)
RTTI_CHECK(Mtx34, const mtx34&)
RTTI_CHECK(Mtx44, const mtx44&)
RTTI_CHECK(Ptr, IGSObject*)
RTTI_CHECK(PtrContainer, const ksl::vector<IGSObject*>&)
RTTI_CHECK(Enum, int32_t)
RTTI_CHECK(Flags, int32_t)
RTTI_CHECK(StringVector, const ksl::vector<ksl::string>&)
#undef RTTI_CHECK

namespace {

/// The field's value class converts the text; the check gets the value.
template <class F, class T, class Check>
bool AskTyped(const CRTTIField* field, const char* text, Check check)
{
    const F* typed = dynamic_cast<const F*>(field);
    if (typed == nullptr)
        return true;
    T value{};
    typed->ConvertFromString(text != nullptr ? text : "", value);
    return check(value);
}

} // namespace

bool CRTTIObject::CanSetFieldEditor(const char* name, const char* text, ksl::string& reason)
{
    const CRTTI* cls = GetRTTI();
    const CRTTIField* field = cls != nullptr && name != nullptr ? cls->FindField(name) : nullptr;
    if (field == nullptr)
        return false;
#define RTTI_ASK(Field, T, Name)                                                                                       \
    AskTyped<Field, T>(field, text, [&](const T& v) { return CanSetField##Name##Editor(name, v, reason); })
    switch (field->GetType()) {
    case ERTTIType::CHAR: return RTTI_ASK(CRTTIFieldChar, int8_t, Char);
    case ERTTIType::UCHAR: return RTTI_ASK(CRTTIFieldUChar, uint8_t, UChar);
    case ERTTIType::SHORT: return RTTI_ASK(CRTTIFieldShort, int16_t, Short);
    case ERTTIType::USHORT: return RTTI_ASK(CRTTIFieldUShort, uint16_t, UShort);
    case ERTTIType::INT: return RTTI_ASK(CRTTIFieldInt, int32_t, Int);
    case ERTTIType::UINT: return RTTI_ASK(CRTTIFieldUInt, uint32_t, UInt);
    case ERTTIType::INT64: return RTTI_ASK(CRTTIFieldInt64, int64_t, Int64);
    case ERTTIType::UINT64: return RTTI_ASK(CRTTIFieldUInt64, uint64_t, UInt64);
    case ERTTIType::FLOAT: return RTTI_ASK(CRTTIFieldFloat, float, Float);
    case ERTTIType::DOUBLE: return RTTI_ASK(CRTTIFieldDouble, double, Double);
    case ERTTIType::BOOL: return RTTI_ASK(CRTTIFieldBool, bool, Bool);
    case ERTTIType::STRING: return text != nullptr && CanSetFieldStringEditor(name, text, reason);
    case ERTTIType::VEC2: return RTTI_ASK(CRTTIFieldVec2, vec2, Vec2);
    case ERTTIType::VEC3: return RTTI_ASK(CRTTIFieldVec3, vec3, Vec3);
    case ERTTIType::VEC4: return RTTI_ASK(CRTTIFieldVec4, vec4, Vec4);
    case ERTTIType::MTX:
    case ERTTIType::MTX44: return RTTI_ASK(CRTTIFieldMtx44, mtx44, Mtx44);
    case ERTTIType::MTX34: return RTTI_ASK(CRTTIFieldMtx34, mtx34, Mtx34);
    case ERTTIType::PTR: {
        const auto* typed = dynamic_cast<const CRTTIFieldPtr*>(field);
        return typed == nullptr || CanSetFieldPtrEditor(name, typed->ConvertFromString(this, text), reason);
    }
    case ERTTIType::LIST_OF_PTRS:
    case ERTTIType::VECTOR_OF_PTRS: {
        const auto* typed = dynamic_cast<const CRTTIFieldPtrContainer*>(field);
        if (typed == nullptr)
            return true;
        ksl::vector<IGSObject*> objects(EMem::RTTI);
        typed->ConvertFromString(this, text, objects);
        return CanSetFieldPtrContainerEditor(name, objects, reason);
    }
    case ERTTIType::ENUM: {
        const auto* typed = dynamic_cast<const CRTTIFieldEnum*>(field);
        int32_t value = 0;
        if (typed == nullptr || !typed->ConvertFromString(text != nullptr ? text : "", value))
            return false;
        return CanSetFieldEnumEditor(name, value, reason);
    }
    case ERTTIType::FLAGS: {
        const auto* typed = dynamic_cast<const CRTTIFieldEnum*>(field);
        int32_t value = 0;
        if (typed != nullptr)
            typed->ConvertFromString(text != nullptr ? text : "", value);
        return CanSetFieldFlagsEditor(name, value, reason);
    }
    case ERTTIType::STRING_VECTOR: {
        const auto* typed = dynamic_cast<const CRTTIFieldStringVector*>(field);
        if (typed == nullptr)
            return true;
        ksl::vector<ksl::string> strings(EMem::RTTI);
        typed->ConvertFromString(text, strings);
        return CanSetFieldStringVectorEditor(name, strings, reason);
    }
    default: return true;
    }
#undef RTTI_ASK
}
