#pragma once
// Game-object pointer fields: one pointer (type 17) and a vector of them
// (type 22).
//
// An object's key is its id (IGSObject::GetID). Text: the id ("-1" for
// none); a vector prints each id and a blank, the last one included. File:
// a signed 32-bit id, or a signed 32-bit count and the ids; loading hands
// the ids to the resolver, which sets the pointers once every object exists.
// Buffer: the 9-byte network pointer (a 64-bit key and a byte, all ones for
// none); the vector's buffer form (count, then 9 bytes per element) belongs
// to the native storage kinds only. Ids from text and buffers are looked up
// through the owning object (FindObjectByID, FindObjectByNetPointer).
//
// The pointed class comes from the registration (constructor of the
// storage kinds or SetPtrClass); "MARK_AS_PRIVATE" in an "e:" item marks
// the field as owning private objects.
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/rtti/RTTIFieldCompressed.h"
#include "enginecore/rtti/RTTIFieldStorage.h"

#include "ksl/vector.h"

#include <cstdint>


namespace rtti_detail {
/// Bytes of one network pointer in a buffer.
constexpr int NET_POINTER_BYTES = 9;
/// Writes the object's network pointer (all ones for null).
ENGINE_API void StoreNetPointer(uint8_t* out, const IGSObject* object);
/// The object a stored network pointer names through the owner; null for
/// all ones or a null owner.
ENGINE_API IGSObject* LoadNetPointer(const CRTTIObject* owner, const uint8_t* in);
/// "private" test of both pointer field classes.
ENGINE_API bool DerivesFromName(const CRTTI* cls, const char* name);
} // namespace rtti_detail

class ENGINE_API CRTTIFieldPtr : public CRTTIFieldCompressed<int32_t> {
public:
    CRTTIFieldPtr();

    bool ParseInitToken(char key, const char* value) override;
    ksl::string ToString(const CRTTIObject* object) const override;
    void FromString(CRTTIObject* object, const char* text) const override;
    bool CompareStringA(const CRTTIObject* object, const char* text) const override;
    bool Save(const CRTTIObject* object, fs::ifile& file) const override;
    /// -1 sets null; any other id goes to the resolver.
    bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool flag) const override;
    int ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const override;
    int FromBuffer(CRTTIObject* object, const void* buffer, int size) const override;
    int GetBufferDataSize(const CRTTIObject* object) const override;
    bool IsPrivateObject() const override;

    virtual const CRTTI* GetPtrClass() const { return m_PtrClass; }
    /// "%i" of the id, "-1" for null.
    virtual ksl::string ConvertToString(const IGSObject* value) const;
    /// Empty text or -1 gives null; any other id is looked up through the owner.
    virtual IGSObject* ConvertFromString(const CRTTIObject* owner, const char* text) const;
    virtual void Get(const CRTTIObject* object, IGSObject*& value) const = 0;
    virtual void Set(CRTTIObject* object, IGSObject* const& value) const = 0;

    void SetPtrClass(const CRTTI* cls) { m_PtrClass = cls; }
    bool IsMarkedPrivate() const { return m_Private; }

protected:
    const CRTTI* m_PtrClass = nullptr;
    bool m_Private = false;
};

class ENGINE_API CRTTIFieldPtrContainer : public CRTTIField {
public:
    using TVector = ksl::vector<IGSObject*>;

    CRTTIFieldPtrContainer();

    bool ParseInitToken(char key, const char* value) override;
    ksl::string ToString(const CRTTIObject* object) const override;
    void FromString(CRTTIObject* object, const char* text) const override;
    bool CompareStringA(const CRTTIObject* object, const char* text) const override;
    bool Save(const CRTTIObject* object, fs::ifile& file) const override;
    /// A count of 0 or less keeps the value; ids go to the resolver.
    bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool flag) const override;
    /// No buffer form in the base (the native storage kinds have one).
    int ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const override;
    int FromBuffer(CRTTIObject* object, const void* buffer, int size) const override;
    int GetBufferDataSize(const CRTTIObject* object) const override;
    bool IsPrivateObject() const override;

    virtual const CRTTI* GetListClass() const { return m_ListClass; }
    virtual ksl::string ConvertToString(const TVector& value) const;
    virtual void ConvertFromString(const CRTTIObject* owner, const char* text, TVector& value) const;
    virtual void Get(const CRTTIObject* object, TVector& value) const = 0;
    virtual void Set(CRTTIObject* object, const TVector& value) const = 0;
    virtual uint32_t GetSize(const CRTTIObject* object) const;
    virtual void AddObject(CRTTIObject* object, IGSObject* element) const;
    /// Removes the first occurrence.
    virtual void RemoveObject(CRTTIObject* object, IGSObject* element) const;
    virtual void Clear(CRTTIObject* object) const;

    void SetListClass(const CRTTI* cls) { m_ListClass = cls; }
    bool IsMarkedPrivate() const { return m_Private; }

protected:
    /// The vector's buffer form: count, then a network pointer per element.
    int VectorToBuffer(const CRTTIObject* object, void* buffer, int capacity) const;
    int VectorFromBuffer(CRTTIObject* object, const void* buffer, int size) const;
    int VectorBufferSize(const CRTTIObject* object) const;

    const CRTTI* m_ListClass = nullptr;
    bool m_Private = false;
};

/// A pointer to T (a game-object class) stored in the object.
template <class T, ERTTIStorage::TYPE Kind>
class CRTTIFieldPtrStorage : public CRTTIFieldPtr {
public:
    using TGetter = void (*)(const CRTTIObject* object, IGSObject*& value);
    using TSetter = bool (*)(CRTTIObject* object, IGSObject* const& value);

    explicit CRTTIFieldPtrStorage(uint32_t offset, const CRTTI* ptrClass = nullptr, TGetter getter = nullptr,
                                  TSetter setter = nullptr)
        : m_Offset(offset), m_Setter(setter), m_Getter(getter)
    {
        m_PtrClass = ptrClass;
    }

    void Get(const CRTTIObject* object, IGSObject*& value) const override
    {
        const CRTTIObject* target = Target(object);
        if (target == nullptr)
            return;
        if (m_Getter != nullptr) {
            m_Getter(target, value);
            return;
        }
        value = *reinterpret_cast<T* const*>(reinterpret_cast<const char*>(target) + m_Offset);
    }
    /// An object of another C++ class than T is stored as null.
    void Set(CRTTIObject* object, IGSObject* const& value) const override
    {
        CRTTIObject* target = Target(object);
        if (target == nullptr)
            return;
        if (m_Setter != nullptr && !m_Setter(target, value))
            return;
        T* typed = IsRTTIMarkerPointer(value) ? reinterpret_cast<T*>(value) : dynamic_cast<T*>(value);
        *reinterpret_cast<T**>(reinterpret_cast<char*>(target) + m_Offset) = typed;
    }
    bool GetDataRange(uint32_t& offset, uint32_t& size) const override
    {
        offset = m_Offset;
        size = sizeof(T*);
        return true;
    }

private:
    static const CRTTIObject* Target(const CRTTIObject* o)
    {
        return o == nullptr
                   ? nullptr
                   : (Kind == ERTTIStorage::ENGINE_NATIVE ? o->GetEngineRTTIObject() : o->GetScriptRTTIObject());
    }
    static CRTTIObject* Target(CRTTIObject* o)
    {
        return o == nullptr
                   ? nullptr
                   : (Kind == ERTTIStorage::ENGINE_NATIVE ? o->GetEngineRTTIObject() : o->GetScriptRTTIObject());
    }

    uint32_t m_Offset;
    TSetter m_Setter;
    TGetter m_Getter;
};

template <class T = IGSObject>
using CRTTIFieldPtrNative = CRTTIFieldPtrStorage<T, ERTTIStorage::ENGINE_NATIVE>;
template <class T = IGSObject>
using CRTTIFieldPtrNativeScript = CRTTIFieldPtrStorage<T, ERTTIStorage::SCRIPT_NATIVE>;

/// A ksl::vector<IGSObject*> stored in the object, with the buffer form.
template <ERTTIStorage::TYPE Kind>
class CRTTIFieldVectorPtrStorage
    : public CRTTIFieldNativeStorage<ksl::vector<IGSObject*>, CRTTIFieldPtrContainer, Kind> {
    using Base = CRTTIFieldNativeStorage<ksl::vector<IGSObject*>, CRTTIFieldPtrContainer, Kind>;

public:
    CRTTIFieldVectorPtrStorage(uint32_t offset, const CRTTI* listClass = nullptr,
                               typename Base::TGetter getter = nullptr, typename Base::TSetter setter = nullptr)
        : Base(offset, getter, setter)
    {
        this->m_ListClass = listClass;
    }
    int ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const override
    {
        return this->VectorToBuffer(object, buffer, capacity);
    }
    int FromBuffer(CRTTIObject* object, const void* buffer, int size) const override
    {
        return this->VectorFromBuffer(object, buffer, size);
    }
    int GetBufferDataSize(const CRTTIObject* object) const override { return this->VectorBufferSize(object); }
};

template <class T = IGSObject>
using CRTTIFieldVectorPtrNative = CRTTIFieldVectorPtrStorage<ERTTIStorage::ENGINE_NATIVE>;
template <class T = IGSObject>
using CRTTIFieldVectorPtrNativeScript = CRTTIFieldVectorPtrStorage<ERTTIStorage::SCRIPT_NATIVE>;
