#pragma once
// Dynamic fields made for one dynamic value store: fields added at run time
// (variable lists, editor wrappers, keyed film data) whose values live in
// the store they were created for, under the field's name.
//
// Reading and writing first asks the target object for its own store
// (CRTTIObject::GetDynamicRTTIObject) and falls back to the field's store;
// fields of object pointers and lists (AskTarget false) always use the
// field's store. A field without any store reads the type's default and
// ignores writes.
#include "enginecore/Export.h"
#include "enginecore/rtti/RTTIFieldStorage.h"
#include "enginecore/rtti/RTTIFieldString.h"

template <class T, class Base, bool AskTarget = true>
class CDynamicRTTIFieldBound : public Base {
public:
    explicit CDynamicRTTIFieldBound(IDynamicRTTIObject* store) : m_Store(store) {}

    using Base::Get;
    using Base::Set;

    void Get(const CRTTIObject* object, T& value) const override
    {
        const IDynamicRTTIObject* store = Store(object);
        if (store == nullptr || !store->GetDynamicValue(this->GetName(), this->GetType(), &value))
            value = T{};
    }
    void Set(CRTTIObject* object, const T& value) const override
    {
        IDynamicRTTIObject* store = Store(object);
        if (store != nullptr)
            store->SetDynamicValue(this->GetName(), this->GetType(), &value);
    }

    IDynamicRTTIObject* GetStore() const { return m_Store; }

protected:
    const IDynamicRTTIObject* Store(const CRTTIObject* object) const
    {
        const IDynamicRTTIObject* own = AskTarget && object != nullptr ? object->GetDynamicRTTIObject() : nullptr;
        return own != nullptr ? own : m_Store;
    }
    IDynamicRTTIObject* Store(CRTTIObject* object) const
    {
        IDynamicRTTIObject* own = AskTarget && object != nullptr ? object->GetDynamicRTTIObject() : nullptr;
        return own != nullptr ? own : m_Store;
    }

    IDynamicRTTIObject* m_Store;
};

/// The text field with its buffer forms: text and terminator.
class ENGINE_API CDynamicRTTIFieldBoundString : public CDynamicRTTIFieldBound<ksl::string, CRTTIFieldString> {
public:
    using CDynamicRTTIFieldBound::CDynamicRTTIFieldBound;
    /// 0 (nothing written) when the store has no text or the buffer is short.
    int ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const override;
    /// Bytes consumed: the text up to its terminator (or `size`), plus one.
    int FromBuffer(CRTTIObject* object, const void* buffer, int size) const override;
    /// Text plus terminator; 1 without a target or a text.
    int GetBufferDataSize(const CRTTIObject* object) const override;
};

using CDynamicRTTIFieldBoundBool = CDynamicRTTIFieldBound<bool, CRTTIFieldBool>;
using CDynamicRTTIFieldBoundFloat = CDynamicRTTIFieldBound<float, CRTTIFieldFloat>;
using CDynamicRTTIFieldBoundInt = CDynamicRTTIFieldBound<int32_t, CRTTIFieldInt>;
using CDynamicRTTIFieldBoundUInt = CDynamicRTTIFieldBound<uint32_t, CRTTIFieldUInt>;
using CDynamicRTTIFieldBoundVec2 = CDynamicRTTIFieldBound<vec2, CRTTIFieldVec2>;
using CDynamicRTTIFieldBoundVec3 = CDynamicRTTIFieldBound<vec3, CRTTIFieldVec3>;
using CDynamicRTTIFieldBoundVec4 = CDynamicRTTIFieldBound<vec4, CRTTIFieldVec4>;
using CDynamicRTTIFieldBoundQuat = CDynamicRTTIFieldBound<quat, CRTTIFieldQuat>;
using CDynamicRTTIFieldBoundSkinTags = CDynamicRTTIFieldBound<int64_t, CRTTIFieldSkinTags>;
