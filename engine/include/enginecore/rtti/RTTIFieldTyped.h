#pragma once
// Typed value fields: numbers, vectors, quaternions, matrices, booleans and
// skin tags.
//
// CRTTIFieldTyped<T, type, edit flags> gives a value type its limits (keys
// m, x, s) and derives every text, file and buffer operation from four
// virtuals: ConvertToString/ConvertFromString come from the value class,
// Get/Set from a storage kind (RTTIFieldStorage.h: native, native-script,
// dynamic). The value classes
// below are therefore abstract; a class registers e.g.
// CRTTIFieldTypedEngineNative<float, CRTTIFieldFloat>.
//
// Each text form has a fixed-size buffer and a longer text is cut to fit
// (16, 32, 64, 128, 256 or 512 bytes by type, see RTTIFieldTyped.cpp). Numbers are printed and parsed in
// the C locale. Binary and buffer forms are the value's bytes as they lie in
// memory (little-endian, floats in component order, matrices row by row); a
// bool is one byte, 0 or 1.
#include "enginecore/Export.h"
#include "enginecore/math/Mtx34.h"
#include "enginecore/math/Mtx44.h"
#include "enginecore/math/Quat.h"
#include "enginecore/math/Vec2.h"
#include "enginecore/math/Vec3.h"
#include "enginecore/math/Vec4.h"
#include "enginecore/rtti/RTTIFieldCompressed.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace rtti_detail {

/// Writes/reads raw value bytes; a short read is logged in "RTTI" with the
/// field's name and reported false.
ENGINE_API bool WriteValueBytes(fs::ifile& file, const void* data, uint32_t size);
ENGINE_API bool ReadValueBytes(fs::ifile& file, void* data, uint32_t size, const CRTTIField& field);

template <class T>
void ClampScalar(T& v, const T& min, const T& max)
{
    if constexpr (std::is_floating_point_v<T>) {
        if (!(v >= min)) // NaN included
            v = min;
        else if (v > max)
            v = max;
    }
    else {
        if (v < min)
            v = min;
        else if (v > max)
            v = max;
    }
}

template <class T>
void ClampValue(T& v, const T& min, const T& max)
{
    ClampScalar(v, min, max);
}
inline void ClampComponents(float* v, const float* min, const float* max, int n)
{
    for (int i = 0; i < n; ++i)
        ClampScalar(v[i], min[i], max[i]);
}
inline void ClampValue(vec2& v, const vec2& min, const vec2& max) { ClampComponents(&v.x, &min.x, &max.x, 2); }
inline void ClampValue(vec3& v, const vec3& min, const vec3& max) { ClampComponents(&v.x, &min.x, &max.x, 3); }
inline void ClampValue(vec4& v, const vec4& min, const vec4& max) { ClampComponents(&v.x, &min.x, &max.x, 4); }
inline void ClampValue(quat& v, const quat& min, const quat& max) { ClampComponents(&v.x, &min.x, &max.x, 4); }
// Matrix limits are never applied.
inline void ClampValue(mtx34&, const mtx34&, const mtx34&) {}
inline void ClampValue(mtx44&, const mtx44&, const mtx44&) {}

template <class T>
bool ValuesEqual(const T& a, const T& b)
{
    return a == b;
}
inline bool ComponentsEqual(const float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}
inline bool ValuesEqual(const vec2& a, const vec2& b) { return ComponentsEqual(&a.x, &b.x, 2); }
inline bool ValuesEqual(const vec3& a, const vec3& b) { return ComponentsEqual(&a.x, &b.x, 3); }
inline bool ValuesEqual(const vec4& a, const vec4& b) { return ComponentsEqual(&a.x, &b.x, 4); }
inline bool ValuesEqual(const quat& a, const quat& b) { return ComponentsEqual(&a.x, &b.x, 4); }
inline bool ValuesEqual(const mtx34& a, const mtx34& b) { return ComponentsEqual(a.m, b.m, 12); }
inline bool ValuesEqual(const mtx44& a, const mtx44& b) { return ComponentsEqual(a.m, b.m, 16); }

/// Bytes of a value in files and buffers. A bool is stored as 0 or 1
/// whatever byte its storage held.
template <class T>
void StoreBytes(void* out, const T& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        const uint8_t b = value ? 1 : 0;
        std::memcpy(out, &b, 1);
    }
    else {
        std::memcpy(out, &value, sizeof(T));
    }
}
template <class T>
void LoadBytes(T& value, const void* in)
{
    if constexpr (std::is_same_v<T, bool>) {
        uint8_t b = 0;
        std::memcpy(&b, in, 1);
        value = b != 0;
    }
    else {
        std::memcpy(&value, in, sizeof(T));
    }
}

} // namespace rtti_detail

template <class T, ERTTIType::TYPE Type, uint32_t DefaultEditFlags>
class CRTTIFieldTyped : public CRTTIFieldCompressed<T> {
public:
    using ValueType = T;
    static constexpr ERTTIType::TYPE TYPE_CODE = Type;
    /// Bytes of the value in files and buffers.
    static constexpr int WIDTH = static_cast<int>(sizeof(T));

    CRTTIFieldTyped()
    {
        this->m_Type = Type;
        this->m_EditFlags = DefaultEditFlags;
    }

    bool ParseInitToken(char key, const char* value) override
    {
        switch (key) {
        case 'm':
        case 'M':
            ConvertFromString(value, m_Min);
            this->m_EditFlags |= FRTTIEditFlags::HAS_MIN;
            return true;
        case 'x':
        case 'X':
            ConvertFromString(value, m_Max);
            this->m_EditFlags |= FRTTIEditFlags::HAS_MAX;
            return true;
        case 's':
        case 'S':
            ConvertFromString(value, m_Step);
            this->m_EditFlags |= FRTTIEditFlags::HAS_STEP;
            return true;
        default: return CRTTIField::ParseInitToken(key, value);
        }
    }

    ksl::string ToString(const CRTTIObject* object) const override
    {
        T value{};
        Get(object, value);
        return ConvertToString(value);
    }
    void FromString(CRTTIObject* object, const char* text) const override
    {
        T value{};
        ConvertFromString(text, value);
        Set(object, value);
    }
    bool CompareStringA(const CRTTIObject* object, const char* text) const override
    {
        T parsed{};
        ConvertFromString(text, parsed);
        T stored{};
        Get(object, stored);
        return rtti_detail::ValuesEqual(parsed, stored);
    }
    bool Save(const CRTTIObject* object, fs::ifile& file) const override
    {
        T value{};
        Get(object, value);
        uint8_t bytes[sizeof(T)];
        rtti_detail::StoreBytes(bytes, value);
        return rtti_detail::WriteValueBytes(file, bytes, sizeof(T));
    }
    bool Load(CRTTIObject* object, fs::ifile& file, IPtrResolver&, bool) const override
    {
        uint8_t bytes[sizeof(T)];
        if (!rtti_detail::ReadValueBytes(file, bytes, sizeof(T), *this))
            return false;
        T value{};
        rtti_detail::LoadBytes(value, bytes);
        Set(object, value);
        return true;
    }
    int ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const override
    {
        if (buffer == nullptr || capacity < WIDTH)
            return 0;
        T value{};
        Get(object, value);
        rtti_detail::StoreBytes(buffer, value);
        return WIDTH;
    }
    int FromBuffer(CRTTIObject* object, const void* buffer, int size) const override
    {
        if (buffer == nullptr || size < WIDTH)
            return 0;
        T value{};
        rtti_detail::LoadBytes(value, buffer);
        Set(object, value);
        return WIDTH;
    }
    int GetBufferDataSize(const CRTTIObject*) const override { return WIDTH; }
    ksl::string ClampString(const char* text) const override
    {
        T value{};
        ConvertFromString(text, value);
        Clamp(value);
        return ConvertToString(value);
    }

    virtual ksl::string ConvertToString(const T& value) const = 0;
    /// Never fails: text without a number gives 0 (components it does not
    /// supply keep the value passed in).
    virtual void ConvertFromString(const char* text, T& value) const = 0;
    virtual void FromStringClamped(CRTTIObject* object, const char* text) const
    {
        T value{};
        ConvertFromString(text, value);
        SetClamped(object, value);
    }
    /// Clamps the caller's value in place, then sets it.
    virtual void SetClamped(CRTTIObject* object, T& value) const
    {
        Clamp(value);
        Set(object, value);
    }
    virtual void Get(const CRTTIObject* object, T& value) const = 0;
    virtual void Set(CRTTIObject* object, const T& value) const = 0;
    /// Below the minimum gives the minimum, else above the maximum the
    /// maximum (so a minimum above the maximum wins below it); NaN gives the
    /// minimum; vectors per component; matrices unchanged.
    virtual void Clamp(T& value) const { rtti_detail::ClampValue(value, m_Min, m_Max); }

    const T& GetMinValue() const { return m_Min; }
    const T& GetMaxValue() const { return m_Max; }
    const T& GetStep() const { return m_Step; }

protected:
    T m_Min{};
    T m_Max{};
    T m_Step{};
};

// ---- value classes -----------------------------------------------------------
// Each fixes its defaults and supplies the value conversions; Get and Set
// come from a storage kind.

class ENGINE_API CRTTIFieldChar : public CRTTIFieldTyped<int8_t, ERTTIType::CHAR, FRTTIEditFlags::EDIT> {
public:
    CRTTIFieldChar();
    ksl::string ConvertToString(const int8_t& value) const override;
    void ConvertFromString(const char* text, int8_t& value) const override;
    ksl::string GetNumericSettingsDescriptor() const override;
};

class ENGINE_API CRTTIFieldUChar : public CRTTIFieldTyped<uint8_t, ERTTIType::UCHAR, FRTTIEditFlags::EDIT> {
public:
    CRTTIFieldUChar();
    ksl::string ConvertToString(const uint8_t& value) const override;
    void ConvertFromString(const char* text, uint8_t& value) const override;
    ksl::string GetNumericSettingsDescriptor() const override;
};

class ENGINE_API CRTTIFieldShort : public CRTTIFieldTyped<int16_t, ERTTIType::SHORT, FRTTIEditFlags::EDIT> {
public:
    CRTTIFieldShort();
    ksl::string ConvertToString(const int16_t& value) const override;
    void ConvertFromString(const char* text, int16_t& value) const override;
    ksl::string GetNumericSettingsDescriptor() const override;
};

class ENGINE_API CRTTIFieldUShort : public CRTTIFieldTyped<uint16_t, ERTTIType::USHORT, FRTTIEditFlags::EDIT> {
public:
    CRTTIFieldUShort();
    ksl::string ConvertToString(const uint16_t& value) const override;
    void ConvertFromString(const char* text, uint16_t& value) const override;
    ksl::string GetNumericSettingsDescriptor() const override;
};

class ENGINE_API CRTTIFieldInt : public CRTTIFieldTyped<int32_t, ERTTIType::INT, FRTTIEditFlags::EDIT> {
public:
    CRTTIFieldInt();
    ksl::string ConvertToString(const int32_t& value) const override;
    void ConvertFromString(const char* text, int32_t& value) const override;
    ksl::string GetNumericSettingsDescriptor() const override;
};

class ENGINE_API CRTTIFieldUInt : public CRTTIFieldTyped<uint32_t, ERTTIType::UINT, FRTTIEditFlags::EDIT> {
public:
    CRTTIFieldUInt();
    ksl::string ConvertToString(const uint32_t& value) const override;
    void ConvertFromString(const char* text, uint32_t& value) const override;
    ksl::string GetNumericSettingsDescriptor() const override;
};

class ENGINE_API CRTTIFieldInt64 : public CRTTIFieldTyped<int64_t, ERTTIType::INT64, FRTTIEditFlags::EDIT> {
public:
    CRTTIFieldInt64();
    ksl::string ConvertToString(const int64_t& value) const override;
    void ConvertFromString(const char* text, int64_t& value) const override;
    ksl::string GetNumericSettingsDescriptor() const override;
};

class ENGINE_API CRTTIFieldUInt64 : public CRTTIFieldTyped<uint64_t, ERTTIType::UINT64, FRTTIEditFlags::EDIT> {
public:
    CRTTIFieldUInt64();
    ksl::string ConvertToString(const uint64_t& value) const override;
    void ConvertFromString(const char* text, uint64_t& value) const override;
    ksl::string GetNumericSettingsDescriptor() const override;
};

class ENGINE_API CRTTIFieldFloat : public CRTTIFieldTyped<float, ERTTIType::FLOAT, FRTTIEditFlags::EDIT> {
public:
    CRTTIFieldFloat();
    bool ParseInitToken(char key, const char* value) override;
    ksl::string ConvertToString(const float& value) const override;
    void ConvertFromString(const char* text, float& value) const override;
    ksl::string GetNumericSettingsDescriptor() const override;
    int GetPrecision() const { return m_Precision; }

protected:
    int m_Precision = 6;
};

class ENGINE_API CRTTIFieldDouble : public CRTTIFieldTyped<double, ERTTIType::DOUBLE, FRTTIEditFlags::EDIT> {
public:
    CRTTIFieldDouble();
    bool ParseInitToken(char key, const char* value) override;
    ksl::string ConvertToString(const double& value) const override;
    void ConvertFromString(const char* text, double& value) const override;
    ksl::string GetNumericSettingsDescriptor() const override;
    int GetPrecision() const { return m_Precision; }

protected:
    int m_Precision = 10;
};

class ENGINE_API CRTTIFieldBool : public CRTTIFieldTyped<bool, ERTTIType::BOOL, FRTTIEditFlags::CHECKBOX> {
public:
    CRTTIFieldBool();
    ksl::string ConvertToString(const bool& value) const override;
    void ConvertFromString(const char* text, bool& value) const override;
};

/// Base of the float-vector, quaternion and matrix classes: N floats with a
/// precision (key r).
template <class T, ERTTIType::TYPE Type>
class CRTTIFieldFloatComponents : public CRTTIFieldTyped<T, Type, FRTTIEditFlags::EDIT | FRTTIEditFlags::EXPANDABLE> {
public:
    bool ParseInitToken(char key, const char* value) override;
    ksl::string ConvertToString(const T& value) const override;
    void ConvertFromString(const char* text, T& value) const override;
    ksl::string GetNumericSettingsDescriptor() const override;
    int GetPrecision() const { return m_Precision; }

protected:
    int m_Precision = 6;
};

extern template class ENGINE_API CRTTIFieldFloatComponents<vec2, ERTTIType::VEC2>;
extern template class ENGINE_API CRTTIFieldFloatComponents<vec3, ERTTIType::VEC3>;
extern template class ENGINE_API CRTTIFieldFloatComponents<vec4, ERTTIType::VEC4>;
extern template class ENGINE_API CRTTIFieldFloatComponents<quat, ERTTIType::QUAT>;
extern template class ENGINE_API CRTTIFieldFloatComponents<mtx34, ERTTIType::MTX34>;
extern template class ENGINE_API CRTTIFieldFloatComponents<mtx44, ERTTIType::MTX44>;

class ENGINE_API CRTTIFieldVec2 : public CRTTIFieldFloatComponents<vec2, ERTTIType::VEC2> {
public:
    CRTTIFieldVec2();
};
class ENGINE_API CRTTIFieldVec3 : public CRTTIFieldFloatComponents<vec3, ERTTIType::VEC3> {
public:
    CRTTIFieldVec3();
};
class ENGINE_API CRTTIFieldVec4 : public CRTTIFieldFloatComponents<vec4, ERTTIType::VEC4> {
public:
    CRTTIFieldVec4();
};
/// Text x y z w; limits start at the identity, parsing starts from (0, 0, 0, 1).
class ENGINE_API CRTTIFieldQuat : public CRTTIFieldFloatComponents<quat, ERTTIType::QUAT> {
public:
    CRTTIFieldQuat();
};
class ENGINE_API CRTTIFieldMtx34 : public CRTTIFieldFloatComponents<mtx34, ERTTIType::MTX34> {
public:
    CRTTIFieldMtx34() = default;
};
class ENGINE_API CRTTIFieldMtx44 : public CRTTIFieldFloatComponents<mtx44, ERTTIType::MTX44> {
public:
    CRTTIFieldMtx44() = default;
};

/// The renderer's skin-tag names: one bit of a 64-bit mask per tag name.
/// Installed by the renderer while it exists; without it skin-tag texts are
/// empty and parse to no tags.
class ISkinTagNames {
public:
    /// Appends the names of the set bits, joined by '|'.
    virtual void TagsToString(int64_t tags, ksl::string& out) const = 0;
    /// The mask of the '|'-separated names the renderer knows.
    virtual int64_t TagsFromString(const char* text) const = 0;

protected:
    ~ISkinTagNames() = default;
};

ENGINE_API void RTTISetSkinTagNames(const ISkinTagNames* names);
ENGINE_API const ISkinTagNames* RTTIGetSkinTagNames();

class ENGINE_API CRTTIFieldSkinTags : public CRTTIFieldInt64 {
public:
    CRTTIFieldSkinTags();
    void FromString(CRTTIObject* object, const char* text) const override;
    ksl::string ConvertToString(const int64_t& value) const override;
    void ConvertFromString(const char* text, int64_t& value) const override;
};
