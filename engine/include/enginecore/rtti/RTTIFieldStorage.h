#pragma once
// Storage kinds: where a field finds its value in an object.
//
//   native         at a fixed byte offset inside the object's engine-side
//                  object (CRTTIObject::GetEngineRTTIObject)
//   native-script  the same inside the object's script object
//                  (CRTTIObject::GetScriptRTTIObject)
//   dynamic        in the object's dynamic value store under the field name
//                  (CRTTIObject::GetDynamicRTTIObject), else in the field's
//                  own store
//
// Native kinds may carry a getter and a setter. A getter replaces the read
// from the offset; a setter runs first and may veto the write by answering
// false. A null object reads as the type's default and ignores writes.
//
// Each kind is a template over the value type T and the value class that
// declares Get/Set for T (for example
// CRTTIFieldTypedEngineNative<float, CRTTIFieldFloat>).
#include "enginecore/rtti/DynamicRTTIObject.h"
#include "enginecore/rtti/RTTIFieldTyped.h"
#include "enginecore/rtti/RTTIObject.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace ERTTIStorage {
enum TYPE : int32_t {
    ENGINE_NATIVE = 0,
    SCRIPT_NATIVE = 1,
};
} // namespace ERTTIStorage

template <class T, class Base, ERTTIStorage::TYPE Kind>
class CRTTIFieldNativeStorage : public Base {
public:
    using TGetter = void (*)(const CRTTIObject* object, T& value);
    using TSetter = bool (*)(CRTTIObject* object, const T& value);

    explicit CRTTIFieldNativeStorage(uint32_t offset, TGetter getter = nullptr, TSetter setter = nullptr)
        : m_Offset(offset), m_Setter(setter), m_Getter(getter)
    {
    }

    using Base::Get;
    using Base::Set;

    void Get(const CRTTIObject* object, T& value) const override
    {
        const CRTTIObject* target = Target(object);
        if (target == nullptr)
            return;
        if (m_Getter != nullptr) {
            m_Getter(target, value);
            return;
        }
        const void* at = reinterpret_cast<const char*>(target) + m_Offset;
        if constexpr (std::is_same_v<T, bool>) {
            // Storage may hold any byte; only 0 is false.
            uint8_t b = 0;
            std::memcpy(&b, at, 1);
            value = b != 0;
        }
        else if constexpr (std::is_trivially_copyable_v<T>) {
            std::memcpy(&value, at, sizeof(T));
        }
        else {
            value = *static_cast<const T*>(at);
        }
    }
    void Set(CRTTIObject* object, const T& value) const override
    {
        CRTTIObject* target = Target(object);
        if (target == nullptr)
            return;
        if (m_Setter != nullptr && !m_Setter(target, value))
            return;
        void* at = reinterpret_cast<char*>(target) + m_Offset;
        if constexpr (std::is_trivially_copyable_v<T>)
            std::memcpy(at, &value, sizeof(T));
        else
            *static_cast<T*>(at) = value;
    }
    bool GetDataRange(uint32_t& offset, uint32_t& size) const override
    {
        offset = m_Offset;
        size = sizeof(T);
        return true;
    }

    uint32_t GetOffset() const { return m_Offset; }

protected:
    static const CRTTIObject* Target(const CRTTIObject* object)
    {
        if (object == nullptr)
            return nullptr;
        return Kind == ERTTIStorage::ENGINE_NATIVE ? object->GetEngineRTTIObject() : object->GetScriptRTTIObject();
    }
    static CRTTIObject* Target(CRTTIObject* object)
    {
        if (object == nullptr)
            return nullptr;
        return Kind == ERTTIStorage::ENGINE_NATIVE ? object->GetEngineRTTIObject() : object->GetScriptRTTIObject();
    }

    uint32_t m_Offset;
    TSetter m_Setter;
    TGetter m_Getter;
};

template <class T, class Base>
using CRTTIFieldTypedEngineNative = CRTTIFieldNativeStorage<T, Base, ERTTIStorage::ENGINE_NATIVE>;
template <class T, class Base>
using CRTTIFieldTypedEngineNativeScript = CRTTIFieldNativeStorage<T, Base, ERTTIStorage::SCRIPT_NATIVE>;

/// Dynamic kind: the value lives in the object's store under the field
/// name; an object without a store uses the field's own value.
template <class T, class Base>
class CDynamicRTTIField : public Base {
public:
    using Base::Get;
    using Base::Set;

    void Get(const CRTTIObject* object, T& value) const override
    {
        const IDynamicRTTIObject* store = object != nullptr ? object->GetDynamicRTTIObject() : nullptr;
        if (store == nullptr || !store->GetDynamicValue(this->GetName(), this->GetType(), &value))
            value = m_OwnValue;
    }
    void Set(CRTTIObject* object, const T& value) const override
    {
        IDynamicRTTIObject* store = object != nullptr ? object->GetDynamicRTTIObject() : nullptr;
        if (store == nullptr || !store->SetDynamicValue(this->GetName(), this->GetType(), &value))
            m_OwnValue = value;
    }

protected:
    mutable T m_OwnValue{};
};

// The storage kinds of the typed value classes, by name.
using CRTTIFieldCharNative = CRTTIFieldTypedEngineNative<int8_t, CRTTIFieldChar>;
using CRTTIFieldUCharNative = CRTTIFieldTypedEngineNative<uint8_t, CRTTIFieldUChar>;
using CRTTIFieldShortNative = CRTTIFieldTypedEngineNative<int16_t, CRTTIFieldShort>;
using CRTTIFieldUShortNative = CRTTIFieldTypedEngineNative<uint16_t, CRTTIFieldUShort>;
using CRTTIFieldIntNative = CRTTIFieldTypedEngineNative<int32_t, CRTTIFieldInt>;
using CRTTIFieldUIntNative = CRTTIFieldTypedEngineNative<uint32_t, CRTTIFieldUInt>;
using CRTTIFieldInt64Native = CRTTIFieldTypedEngineNative<int64_t, CRTTIFieldInt64>;
using CRTTIFieldUInt64Native = CRTTIFieldTypedEngineNative<uint64_t, CRTTIFieldUInt64>;
using CRTTIFieldFloatNative = CRTTIFieldTypedEngineNative<float, CRTTIFieldFloat>;
using CRTTIFieldDoubleNative = CRTTIFieldTypedEngineNative<double, CRTTIFieldDouble>;
using CRTTIFieldBoolNative = CRTTIFieldTypedEngineNative<bool, CRTTIFieldBool>;
using CRTTIFieldVec2Native = CRTTIFieldTypedEngineNative<vec2, CRTTIFieldVec2>;
using CRTTIFieldVec3Native = CRTTIFieldTypedEngineNative<vec3, CRTTIFieldVec3>;
using CRTTIFieldVec4Native = CRTTIFieldTypedEngineNative<vec4, CRTTIFieldVec4>;
using CRTTIFieldQuatNative = CRTTIFieldTypedEngineNative<quat, CRTTIFieldQuat>;
using CRTTIFieldMtx34Native = CRTTIFieldTypedEngineNative<mtx34, CRTTIFieldMtx34>;
using CRTTIFieldMtx44Native = CRTTIFieldTypedEngineNative<mtx44, CRTTIFieldMtx44>;
using CRTTIFieldSkinTagsNative = CRTTIFieldTypedEngineNative<int64_t, CRTTIFieldSkinTags>;

using CRTTIFieldCharNativeScript = CRTTIFieldTypedEngineNativeScript<int8_t, CRTTIFieldChar>;
using CRTTIFieldUCharNativeScript = CRTTIFieldTypedEngineNativeScript<uint8_t, CRTTIFieldUChar>;
using CRTTIFieldShortNativeScript = CRTTIFieldTypedEngineNativeScript<int16_t, CRTTIFieldShort>;
using CRTTIFieldUShortNativeScript = CRTTIFieldTypedEngineNativeScript<uint16_t, CRTTIFieldUShort>;
using CRTTIFieldIntNativeScript = CRTTIFieldTypedEngineNativeScript<int32_t, CRTTIFieldInt>;
using CRTTIFieldUIntNativeScript = CRTTIFieldTypedEngineNativeScript<uint32_t, CRTTIFieldUInt>;
using CRTTIFieldInt64NativeScript = CRTTIFieldTypedEngineNativeScript<int64_t, CRTTIFieldInt64>;
using CRTTIFieldUInt64NativeScript = CRTTIFieldTypedEngineNativeScript<uint64_t, CRTTIFieldUInt64>;
using CRTTIFieldFloatNativeScript = CRTTIFieldTypedEngineNativeScript<float, CRTTIFieldFloat>;
using CRTTIFieldDoubleNativeScript = CRTTIFieldTypedEngineNativeScript<double, CRTTIFieldDouble>;
using CRTTIFieldBoolNativeScript = CRTTIFieldTypedEngineNativeScript<bool, CRTTIFieldBool>;
using CRTTIFieldVec2NativeScript = CRTTIFieldTypedEngineNativeScript<vec2, CRTTIFieldVec2>;
using CRTTIFieldVec3NativeScript = CRTTIFieldTypedEngineNativeScript<vec3, CRTTIFieldVec3>;
using CRTTIFieldVec4NativeScript = CRTTIFieldTypedEngineNativeScript<vec4, CRTTIFieldVec4>;
using CRTTIFieldQuatNativeScript = CRTTIFieldTypedEngineNativeScript<quat, CRTTIFieldQuat>;
using CRTTIFieldMtx34NativeScript = CRTTIFieldTypedEngineNativeScript<mtx34, CRTTIFieldMtx34>;
using CRTTIFieldMtx44NativeScript = CRTTIFieldTypedEngineNativeScript<mtx44, CRTTIFieldMtx44>;
using CRTTIFieldSkinTagsNativeScript = CRTTIFieldTypedEngineNativeScript<int64_t, CRTTIFieldSkinTags>;

using CDynamicRTTIFieldChar = CDynamicRTTIField<int8_t, CRTTIFieldChar>;
using CDynamicRTTIFieldUChar = CDynamicRTTIField<uint8_t, CRTTIFieldUChar>;
using CDynamicRTTIFieldShort = CDynamicRTTIField<int16_t, CRTTIFieldShort>;
using CDynamicRTTIFieldUShort = CDynamicRTTIField<uint16_t, CRTTIFieldUShort>;
using CDynamicRTTIFieldInt = CDynamicRTTIField<int32_t, CRTTIFieldInt>;
using CDynamicRTTIFieldUInt = CDynamicRTTIField<uint32_t, CRTTIFieldUInt>;
using CDynamicRTTIFieldInt64 = CDynamicRTTIField<int64_t, CRTTIFieldInt64>;
using CDynamicRTTIFieldUInt64 = CDynamicRTTIField<uint64_t, CRTTIFieldUInt64>;
using CDynamicRTTIFieldFloat = CDynamicRTTIField<float, CRTTIFieldFloat>;
using CDynamicRTTIFieldDouble = CDynamicRTTIField<double, CRTTIFieldDouble>;
using CDynamicRTTIFieldBool = CDynamicRTTIField<bool, CRTTIFieldBool>;
using CDynamicRTTIFieldVec2 = CDynamicRTTIField<vec2, CRTTIFieldVec2>;
using CDynamicRTTIFieldVec3 = CDynamicRTTIField<vec3, CRTTIFieldVec3>;
using CDynamicRTTIFieldVec4 = CDynamicRTTIField<vec4, CRTTIFieldVec4>;
using CDynamicRTTIFieldQuat = CDynamicRTTIField<quat, CRTTIFieldQuat>;
using CDynamicRTTIFieldMtx34 = CDynamicRTTIField<mtx34, CRTTIFieldMtx34>;
using CDynamicRTTIFieldMtx44 = CDynamicRTTIField<mtx44, CRTTIFieldMtx44>;
