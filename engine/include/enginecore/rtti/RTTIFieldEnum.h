#pragma once
// Enumeration and flag-set fields: a 32-bit value described by a CEnumInfo.
//
// An enumeration prints the name of its first entry with the value
// ("undefined" when none) and accepts only entry names (case-sensitive);
// a flag set prints and parses its value as "%d". Both store 4 bytes in
// files and buffers.
#include "enginecore/rtti/EnumInfo.h"
#include "enginecore/rtti/RTTIFieldStorage.h"

class ENGINE_API CRTTIFieldEnum : public CRTTIField, public CEnumInfo {
public:
    CRTTIFieldEnum();

    ksl::string ToString(const CRTTIObject* object) const override;
    /// Sets the value only when the text names an entry.
    void FromString(CRTTIObject* object, const char* text) const override;
    bool CompareStringA(const CRTTIObject* object, const char* text) const override;
    bool Save(const CRTTIObject* object, fs::ifile& file) const override;
    bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool flag) const override;
    int ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const override;
    int FromBuffer(CRTTIObject* object, const void* buffer, int size) const override;
    int GetBufferDataSize(const CRTTIObject* object) const override;

    virtual ksl::string ConvertToString(int32_t value) const;
    /// False (value untouched) when no entry has that name.
    virtual bool ConvertFromString(const char* text, int32_t& value) const;
    virtual void Get(const CRTTIObject* object, int32_t& value) const = 0;
    virtual void Set(CRTTIObject* object, const int32_t& value) const = 0;
};

class ENGINE_API CRTTIFieldFlags : public CRTTIFieldEnum {
public:
    CRTTIFieldFlags();

    void FromString(CRTTIObject* object, const char* text) const override;
    /// "%d" of the value.
    ksl::string ConvertToString(int32_t value) const override;
    /// Always true; a text without a number gives 0.
    bool ConvertFromString(const char* text, int32_t& value) const override;
};

using CRTTIFieldEnumNative = CRTTIFieldTypedEngineNative<int32_t, CRTTIFieldEnum>;
using CRTTIFieldEnumNativeScript = CRTTIFieldTypedEngineNativeScript<int32_t, CRTTIFieldEnum>;
using CRTTIFieldFlagsNative = CRTTIFieldTypedEngineNative<int32_t, CRTTIFieldFlags>;
using CRTTIFieldFlagsNativeScript = CRTTIFieldTypedEngineNativeScript<int32_t, CRTTIFieldFlags>;
using CDynamicRTTIFieldEnum = CDynamicRTTIField<int32_t, CRTTIFieldEnum>;
using CDynamicRTTIFieldFlags = CDynamicRTTIField<int32_t, CRTTIFieldFlags>;
