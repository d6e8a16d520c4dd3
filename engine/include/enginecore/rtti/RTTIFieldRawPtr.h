#pragma once
// Raw pointers to reflected objects: one pointer (23), a vector of them
// (25), the selector (35: a raw pointer whose editor calls a method of the
// selected object) and the embedded object (19).
//
// Text: "%p" of the address (a vector joins them with single blanks). Text
// never becomes an address on its own: a parsed address is accepted only
// when it is null or names an object reachable from the owner
// (CRTTIObject::GetAllObjects); anything else is refused with a WARN.
// Copying and exchanging move the pointer values directly.
// File: the 8 bytes of the address at saving time (a vector: signed 32-bit
// count, then 8 bytes each); loading hands them to the resolver, which maps
// them to the objects loaded from those addresses. No buffer form: raw
// pointers are not replicated.
//
// The embedded object writes its own field record in place of an address.
#include "enginecore/rtti/RTTIFieldCompressed.h"
#include "enginecore/rtti/RTTIFieldStorage.h"

#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

class ENGINE_API CRTTIFieldRawPtr : public CRTTIFieldCompressed<int32_t> {
public:
    CRTTIFieldRawPtr();

    ksl::string ToString(const CRTTIObject* object) const override;
    void FromString(CRTTIObject* object, const char* text) const override;
    bool CompareStringA(const CRTTIObject* object, const char* text) const override;
    bool Save(const CRTTIObject* object, fs::ifile& file) const override;
    /// 0 sets null; any other address goes to the resolver.
    bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool flag) const override;
    int ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const override;
    int FromBuffer(CRTTIObject* object, const void* buffer, int size) const override;
    int GetBufferDataSize(const CRTTIObject* object) const override;
    bool Copy(CRTTIObject* destination, const CRTTIObject* source) const override;
    bool Exchange(CRTTIObject* a, CRTTIObject* b) const override;

    virtual const CRTTI* GetPtrClass() const { return m_PtrClass; }
    virtual ksl::string ConvertToString(const CRTTIObject* value) const;
    /// The object the text names: true with null for an empty, null or
    /// unreadable text; false (value untouched, WARN) for an address that is
    /// not reachable from the owner.
    virtual bool ConvertFromString(const CRTTIObject* owner, const char* text, CRTTIObject*& value) const;
    virtual void Get(const CRTTIObject* object, CRTTIObject*& value) const = 0;
    virtual void Set(CRTTIObject* object, CRTTIObject* const& value) const = 0;

    void SetPtrClass(const CRTTI* cls) { m_PtrClass = cls; }

protected:
    const CRTTI* m_PtrClass = nullptr;
};

class ENGINE_API CRTTIFieldRawPtrContainer : public CRTTIField {
public:
    using TVector = ksl::vector<CRTTIObject*>;

    CRTTIFieldRawPtrContainer();

    ksl::string ToString(const CRTTIObject* object) const override;
    /// Parses into a new vector (an empty text empties the value); refused
    /// with a WARN, value untouched, when any address is not reachable.
    void FromString(CRTTIObject* object, const char* text) const override;
    bool CompareStringA(const CRTTIObject* object, const char* text) const override;
    bool Save(const CRTTIObject* object, fs::ifile& file) const override;
    bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool flag) const override;
    int ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const override;
    int FromBuffer(CRTTIObject* object, const void* buffer, int size) const override;
    int GetBufferDataSize(const CRTTIObject* object) const override;
    bool Copy(CRTTIObject* destination, const CRTTIObject* source) const override;
    bool Exchange(CRTTIObject* a, CRTTIObject* b) const override;

    virtual const CRTTI* GetContainerClass() const { return m_ContainerClass; }
    virtual ksl::string ConvertToString(const TVector& value) const;
    /// Appends the objects the text names; false (nothing appended) when an
    /// address is not reachable from the owner.
    virtual bool ConvertFromString(const CRTTIObject* owner, const char* text, TVector& value) const;
    virtual void Get(const CRTTIObject* object, TVector& value) const = 0;
    virtual void Set(CRTTIObject* object, const TVector& value) const = 0;

    void SetContainerClass(const CRTTI* cls) { m_ContainerClass = cls; }

protected:
    const CRTTI* m_ContainerClass = nullptr;
};

class ENGINE_API CRTTIFieldRawPtrSelector : public CRTTIFieldRawPtr {
public:
    /// Longest method name or argument text kept; longer parts are cut with a WARN.
    static constexpr uint32_t MAX_PART = 255;

    CRTTIFieldRawPtrSelector();

    /// "m:name$args;" (without "$" the whole value is the arguments).
    bool ParseInitToken(char key, const char* value) override;
    const char* GetMethodName() const { return m_MethodName.c_str(); }
    const char* GetMethodArgs() const { return m_MethodArgs.c_str(); }

protected:
    ksl::string m_MethodName;
    ksl::string m_MethodArgs;
};

class ENGINE_API CRTTIFieldObject : public CRTTIFieldRawPtr {
public:
    CRTTIFieldObject();

    /// The embedded object's field record (mode 4); a bare object's record
    /// when there is none.
    bool Save(const CRTTIObject* object, fs::ifile& file) const override;
    /// Reads the record into the embedded object, or reads and drops it.
    bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool flag) const override;
};

template <class Base, ERTTIStorage::TYPE Kind>
using CRTTIFieldRawPtrStorage = CRTTIFieldNativeStorage<CRTTIObject*, Base, Kind>;

using CRTTIFieldRawPtrNative = CRTTIFieldRawPtrStorage<CRTTIFieldRawPtr, ERTTIStorage::ENGINE_NATIVE>;
using CRTTIFieldRawPtrNativeScript = CRTTIFieldRawPtrStorage<CRTTIFieldRawPtr, ERTTIStorage::SCRIPT_NATIVE>;
using CRTTIFieldRawPtrSelectorNative = CRTTIFieldRawPtrStorage<CRTTIFieldRawPtrSelector, ERTTIStorage::ENGINE_NATIVE>;
using CRTTIFieldRawPtrSelectorNativeScript =
    CRTTIFieldRawPtrStorage<CRTTIFieldRawPtrSelector, ERTTIStorage::SCRIPT_NATIVE>;
using CRTTIFieldRawPtrContainerNative =
    CRTTIFieldNativeStorage<ksl::vector<CRTTIObject*>, CRTTIFieldRawPtrContainer, ERTTIStorage::ENGINE_NATIVE>;
using CRTTIFieldRawPtrContainerNativeScript =
    CRTTIFieldNativeStorage<ksl::vector<CRTTIObject*>, CRTTIFieldRawPtrContainer, ERTTIStorage::SCRIPT_NATIVE>;

/// An object of class T embedded at a fixed offset; Get gives its address,
/// Set changes nothing (the object is part of its owner).
template <class T, ERTTIStorage::TYPE Kind>
class CRTTIFieldObjectStorage : public CRTTIFieldObject {
public:
    explicit CRTTIFieldObjectStorage(uint32_t offset, const CRTTI* cls = nullptr) : m_Offset(offset)
    {
        m_PtrClass = cls;
    }
    void Get(const CRTTIObject* object, CRTTIObject*& value) const override
    {
        if (object == nullptr)
            return;
        const CRTTIObject* target =
            Kind == ERTTIStorage::ENGINE_NATIVE ? object->GetEngineRTTIObject() : object->GetScriptRTTIObject();
        if (target == nullptr)
            return;
        T* embedded = reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(target)) + m_Offset);
        value = embedded;
    }
    void Set(CRTTIObject*, CRTTIObject* const&) const override {}

private:
    uint32_t m_Offset;
};

template <class T>
using CRTTIFieldObjectNative = CRTTIFieldObjectStorage<T, ERTTIStorage::ENGINE_NATIVE>;
template <class T>
using CRTTIFieldObjectNativeScript = CRTTIFieldObjectStorage<T, ERTTIStorage::SCRIPT_NATIVE>;
