#pragma once
// Text fields: strings, tstrings (one owned C string) and string
// enumerations (a string restricted to a list of allowed values).
//
// Text form: the value itself. File form: the file's string form (16-bit
// length, then the bytes). Buffer form (only the storage kinds below; the
// base classes have none): the characters and a terminating zero.
#include "enginecore/rtti/EnumInfo.h"
#include "enginecore/rtti/RTTIFieldStorage.h"

#include "ksl/string.h"

class ENGINE_API CRTTIFieldString : public CRTTIField {
public:
    CRTTIFieldString();

    ksl::string ToString(const CRTTIObject* object) const override;
    void FromString(CRTTIObject* object, const char* text) const override;
    bool CompareStringA(const CRTTIObject* object, const char* text) const override;
    bool Save(const CRTTIObject* object, fs::ifile& file) const override;
    bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool flag) const override;
    int ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const override;
    int FromBuffer(CRTTIObject* object, const void* buffer, int size) const override;
    int GetBufferDataSize(const CRTTIObject* object) const override;

    virtual void Get(const CRTTIObject* object, ksl::string& value) const = 0;
    virtual void Set(CRTTIObject* object, const ksl::string& value) const = 0;

protected:
    /// The buffer form of the storage kinds: text and zero. ToBuffer gives 0
    /// when the capacity is smaller; FromBuffer reads at most `size` bytes
    /// and gives 0 when no zero lies inside them.
    int TextToBuffer(const CRTTIObject* object, void* buffer, int capacity) const;
    int TextFromBuffer(CRTTIObject* object, const void* buffer, int size) const;
    int TextBufferSize(const CRTTIObject* object) const;
};

/// A tstring value converted to and from a string around Get and Set.
class ENGINE_API CRTTIFieldTString : public CRTTIFieldString {
public:
    CRTTIFieldTString();

    using CRTTIFieldString::Get;
    using CRTTIFieldString::Set;
    void Get(const CRTTIObject* object, ksl::string& value) const override;
    void Set(CRTTIObject* object, const ksl::string& value) const override;
    virtual void Get(const CRTTIObject* object, ksl::tstring& value) const = 0;
    virtual void Set(CRTTIObject* object, const ksl::tstring& value) const = 0;
};

/// A string that only takes the allowed values: FromString and Load leave the
/// value unchanged for a text that is not listed (case-sensitive).
class ENGINE_API CRTTIFieldStringEnum : public CRTTIFieldString, public CStringEnumInfo {
public:
    CRTTIFieldStringEnum();

    void FromString(CRTTIObject* object, const char* text) const override;
    bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool flag) const override;
};

/// Storage kinds of the text fields (T is the stored string type), each
/// with the buffer form.
template <class T, class Base, ERTTIStorage::TYPE Kind>
class CRTTIFieldTextNativeStorage : public CRTTIFieldNativeStorage<T, Base, Kind> {
public:
    using CRTTIFieldNativeStorage<T, Base, Kind>::CRTTIFieldNativeStorage;
    int ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const override
    {
        return this->TextToBuffer(object, buffer, capacity);
    }
    int FromBuffer(CRTTIObject* object, const void* buffer, int size) const override
    {
        return this->TextFromBuffer(object, buffer, size);
    }
    int GetBufferDataSize(const CRTTIObject* object) const override { return this->TextBufferSize(object); }
};

using CRTTIFieldStringNative = CRTTIFieldTextNativeStorage<ksl::string, CRTTIFieldString, ERTTIStorage::ENGINE_NATIVE>;
using CRTTIFieldStringNativeScript =
    CRTTIFieldTextNativeStorage<ksl::string, CRTTIFieldString, ERTTIStorage::SCRIPT_NATIVE>;
using CRTTIFieldStringEnumNative =
    CRTTIFieldTextNativeStorage<ksl::string, CRTTIFieldStringEnum, ERTTIStorage::ENGINE_NATIVE>;
using CRTTIFieldStringEnumNativeScript =
    CRTTIFieldTextNativeStorage<ksl::string, CRTTIFieldStringEnum, ERTTIStorage::SCRIPT_NATIVE>;
using CRTTIFieldTStringNative =
    CRTTIFieldTextNativeStorage<ksl::tstring, CRTTIFieldTString, ERTTIStorage::ENGINE_NATIVE>;
using CRTTIFieldTStringNativeScript =
    CRTTIFieldTextNativeStorage<ksl::tstring, CRTTIFieldTString, ERTTIStorage::SCRIPT_NATIVE>;
using CDynamicRTTIFieldTString = CDynamicRTTIField<ksl::tstring, CRTTIFieldTString>;

class ENGINE_API CDynamicRTTIFieldString : public CDynamicRTTIField<ksl::string, CRTTIFieldString> {
public:
    /// Text plus terminating zero. Writes nothing (0) if the store lacks the
    /// text or the buffer is too small.
    int ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const override;
    int FromBuffer(CRTTIObject* object, const void* buffer, int size) const override;
    int GetBufferDataSize(const CRTTIObject* object) const override { return TextBufferSize(object); }
};

/// A native-script string enumeration with an empty allowed list; the
/// caller owns the result (it goes to CRTTI::AddField).
ENGINE_API CRTTIFieldStringEnum* CreateRTTIFieldStringEnumScript(uint32_t offset,
                                                                 void (*getter)(const CRTTIObject*, ksl::string&),
                                                                 bool (*setter)(CRTTIObject*, const ksl::string&));
