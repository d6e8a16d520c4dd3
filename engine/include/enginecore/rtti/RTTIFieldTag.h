#pragma once
// Tag fields: one tag (26) and a vector of tags (27) of the tag registry.
//
// Text and file form: the tag's name (CTag::ToString), a vector's names
// joined with ";" (no trailing separator); the file holds the name in the
// file's string form, a vector a signed 32-bit count and the names. Reading
// a name looks it up ignoring case or adds it. Buffer form: the 2-byte
// index; a vector's (count, then 2 bytes per tag) belongs to the native
// storage kinds only. Indices from buffers that name no live tag become
// tag 0 with a WARN.
#include "enginecore/gamescript/Tag.h"
#include "enginecore/rtti/RTTIFieldStorage.h"

#include "ksl/vector.h"

class ENGINE_API CRTTIFieldTag : public CRTTIField {
public:
    CRTTIFieldTag();

    ksl::string ToString(const CRTTIObject* object) const override;
    void FromString(CRTTIObject* object, const char* text) const override;
    bool CompareStringA(const CRTTIObject* object, const char* text) const override;
    bool Save(const CRTTIObject* object, fs::ifile& file) const override;
    bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool flag) const override;
    int ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const override;
    int FromBuffer(CRTTIObject* object, const void* buffer, int size) const override;
    int GetBufferDataSize(const CRTTIObject* object) const override;

    virtual void Get(const CRTTIObject* object, CTag& value) const = 0;
    virtual void Set(CRTTIObject* object, const CTag& value) const = 0;
    virtual ksl::string ConvertToString(const CTag& value) const;
    virtual void ConvertFromString(const char* text, CTag& value) const;
};

class ENGINE_API CRTTIFieldTagContainer : public CRTTIField {
public:
    using TVector = ksl::vector<CTag>;

    CRTTIFieldTagContainer();

    ksl::string ToString(const CRTTIObject* object) const override;
    void FromString(CRTTIObject* object, const char* text) const override;
    bool CompareStringA(const CRTTIObject* object, const char* text) const override;
    bool Save(const CRTTIObject* object, fs::ifile& file) const override;
    /// A count of 0 or less keeps the value.
    bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool flag) const override;
    int ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const override;
    int FromBuffer(CRTTIObject* object, const void* buffer, int size) const override;
    int GetBufferDataSize(const CRTTIObject* object) const override;

    virtual void Get(const CRTTIObject* object, TVector& value) const = 0;
    virtual void Set(CRTTIObject* object, const TVector& value) const = 0;

protected:
    int TagsToBuffer(const CRTTIObject* object, void* buffer, int capacity) const;
    int TagsFromBuffer(CRTTIObject* object, const void* buffer, int size) const;
    int TagsBufferSize(const CRTTIObject* object) const;
};

/// Storage kinds of the tag vector, with the buffer form.
template <ERTTIStorage::TYPE Kind>
class CRTTIFieldTagContainerStorage : public CRTTIFieldNativeStorage<ksl::vector<CTag>, CRTTIFieldTagContainer, Kind> {
    using Base = CRTTIFieldNativeStorage<ksl::vector<CTag>, CRTTIFieldTagContainer, Kind>;

public:
    explicit CRTTIFieldTagContainerStorage(uint32_t offset) : Base(offset) {}
    int ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const override
    {
        return this->TagsToBuffer(object, buffer, capacity);
    }
    int FromBuffer(CRTTIObject* object, const void* buffer, int size) const override
    {
        return this->TagsFromBuffer(object, buffer, size);
    }
    int GetBufferDataSize(const CRTTIObject* object) const override { return this->TagsBufferSize(object); }
};

using CRTTIFieldTagNative = CRTTIFieldTypedEngineNative<CTag, CRTTIFieldTag>;
using CRTTIFieldTagNativeScript = CRTTIFieldTypedEngineNativeScript<CTag, CRTTIFieldTag>;
using CRTTIFieldTagContainerNative = CRTTIFieldTagContainerStorage<ERTTIStorage::ENGINE_NATIVE>;
using CRTTIFieldTagContainerNativeScript = CRTTIFieldTagContainerStorage<ERTTIStorage::SCRIPT_NATIVE>;
