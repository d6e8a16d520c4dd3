// The typed value classes: defaults, value conversions, numeric descriptor
// items, and the raw byte helpers of the file form.
#include "enginecore/rtti/RTTIFieldTyped.h"

#include "ValueText.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include <cinttypes>
#include <cstdlib>
#include <limits>

namespace {

// Text buffer sizes: the text is cut to one character less.
constexpr size_t TEXT_INT = 16;
constexpr size_t TEXT_INT64 = 32;
constexpr size_t TEXT_FLOAT = 64;
constexpr size_t TEXT_VEC2 = 128;
constexpr size_t TEXT_VEC = 256;
constexpr size_t TEXT_MTX = 512;

constexpr float FLOAT_LIMIT = 3.4e38f;
constexpr double DOUBLE_LIMIT = 1.7e308;

/// "m:...;x:...;s:...;" for the limits that were given; `format` turns one
/// limit into its text.
template <class T, class Format>
ksl::string LimitItems(uint32_t editFlags, const T& min, const T& max, const T& step, Format format)
{
    ksl::string out;
    const struct {
        uint32_t m_Bit;
        const char* m_Key;
        const T* m_Value;
    } items[] = {{FRTTIEditFlags::HAS_MIN, "m:", &min},
                 {FRTTIEditFlags::HAS_MAX, "x:", &max},
                 {FRTTIEditFlags::HAS_STEP, "s:", &step}};
    for (const auto& item : items)
        if (editFlags & item.m_Bit) {
            out.append(item.m_Key);
            out.append(format(*item.m_Value));
            out.push_back(';');
        }
    return out;
}

void AppendPrecision(ksl::string& out, int precision, int defaultPrecision)
{
    if (precision != defaultPrecision)
        out.append(rtti_text::Format(TEXT_INT64, "r:%d;", precision));
}

template <class T>
constexpr int ComponentCount()
{
    return static_cast<int>(sizeof(T) / sizeof(float));
}

bool ParsePrecision(char key, const char* value, int& precision)
{
    if (key != 'r' && key != 'R')
        return false;
    precision = static_cast<int>(rtti_text::ParseInt(value));
    return true;
}

template <class T>
void SetComponents(T& v, float value)
{
    float* c = reinterpret_cast<float*>(&v);
    for (int i = 0; i < ComponentCount<T>(); ++i)
        c[i] = value;
}

} // namespace

namespace rtti_detail {

bool WriteValueBytes(fs::ifile& file, const void* data, uint32_t size) { return file.write(data, size) == size; }

bool ReadValueBytes(fs::ifile& file, void* data, uint32_t size, const CRTTIField& field)
{
    const uint64_t got = file.read(data, size);
    if (got == size)
        return true;
    LOG_FUNC(Log::ELevel::ERRR, "RTTI", "CRTTIField::Load",
             "field '%s': file '%s' ends inside the value (%u of %u bytes)\n", field.GetName(),
             file.name() != nullptr ? file.name() : "", static_cast<unsigned>(got == fs::INVALID_SIZE ? 0 : got),
             static_cast<unsigned>(size));
    return false;
}

} // namespace rtti_detail

// ---- integers ------------------------------------------------------------------

CRTTIFieldChar::CRTTIFieldChar()
{
    m_Min = std::numeric_limits<int8_t>::min();
    m_Max = std::numeric_limits<int8_t>::max();
}
ksl::string CRTTIFieldChar::ConvertToString(const int8_t& value) const
{
    return rtti_text::Format(TEXT_INT, "%i", value);
}
void CRTTIFieldChar::ConvertFromString(const char* text, int8_t& value) const
{
    value = static_cast<int8_t>(static_cast<uint8_t>(rtti_text::ParseInt(text)));
}
ksl::string CRTTIFieldChar::GetNumericSettingsDescriptor() const
{
    return LimitItems(m_EditFlags, m_Min, m_Max, m_Step, [](int8_t v) { return rtti_text::Format(TEXT_INT, "%d", v); });
}

CRTTIFieldUChar::CRTTIFieldUChar()
{
    m_Min = 0;
    m_Max = std::numeric_limits<uint8_t>::max();
}
ksl::string CRTTIFieldUChar::ConvertToString(const uint8_t& value) const
{
    return rtti_text::Format(TEXT_INT, "%u", static_cast<unsigned>(value));
}
void CRTTIFieldUChar::ConvertFromString(const char* text, uint8_t& value) const
{
    value = static_cast<uint8_t>(rtti_text::ParseUInt(text));
}
ksl::string CRTTIFieldUChar::GetNumericSettingsDescriptor() const
{
    return LimitItems(m_EditFlags, m_Min, m_Max, m_Step,
                      [](uint8_t v) { return rtti_text::Format(TEXT_INT, "%u", static_cast<unsigned>(v)); });
}

CRTTIFieldShort::CRTTIFieldShort()
{
    m_Min = std::numeric_limits<int16_t>::min();
    m_Max = std::numeric_limits<int16_t>::max();
}
ksl::string CRTTIFieldShort::ConvertToString(const int16_t& value) const
{
    return rtti_text::Format(TEXT_INT, "%hi", value);
}
void CRTTIFieldShort::ConvertFromString(const char* text, int16_t& value) const
{
    value = static_cast<int16_t>(static_cast<uint16_t>(rtti_text::ParseInt(text)));
}
ksl::string CRTTIFieldShort::GetNumericSettingsDescriptor() const
{
    return LimitItems(m_EditFlags, m_Min, m_Max, m_Step,
                      [](int16_t v) { return rtti_text::Format(TEXT_INT, "%hd", v); });
}

CRTTIFieldUShort::CRTTIFieldUShort()
{
    m_Min = 0;
    m_Max = std::numeric_limits<uint16_t>::max();
}
ksl::string CRTTIFieldUShort::ConvertToString(const uint16_t& value) const
{
    return rtti_text::Format(TEXT_INT, "%hu", value);
}
void CRTTIFieldUShort::ConvertFromString(const char* text, uint16_t& value) const
{
    value = static_cast<uint16_t>(rtti_text::ParseUInt(text));
}
ksl::string CRTTIFieldUShort::GetNumericSettingsDescriptor() const
{
    return LimitItems(m_EditFlags, m_Min, m_Max, m_Step,
                      [](uint16_t v) { return rtti_text::Format(TEXT_INT, "%hu", v); });
}

CRTTIFieldInt::CRTTIFieldInt()
{
    m_Min = std::numeric_limits<int32_t>::min();
    m_Max = std::numeric_limits<int32_t>::max();
}
ksl::string CRTTIFieldInt::ConvertToString(const int32_t& value) const
{
    return rtti_text::Format(TEXT_INT, "%i", value);
}
void CRTTIFieldInt::ConvertFromString(const char* text, int32_t& value) const
{
    value = static_cast<int32_t>(static_cast<uint32_t>(rtti_text::ParseInt(text)));
}
ksl::string CRTTIFieldInt::GetNumericSettingsDescriptor() const
{
    return LimitItems(m_EditFlags, m_Min, m_Max, m_Step,
                      [](int32_t v) { return rtti_text::Format(TEXT_INT, "%d", v); });
}

CRTTIFieldUInt::CRTTIFieldUInt()
{
    m_Min = 0;
    m_Max = std::numeric_limits<uint32_t>::max();
}
ksl::string CRTTIFieldUInt::ConvertToString(const uint32_t& value) const
{
    return rtti_text::Format(TEXT_INT, "%u", value);
}
void CRTTIFieldUInt::ConvertFromString(const char* text, uint32_t& value) const
{
    value = static_cast<uint32_t>(rtti_text::ParseUInt(text));
}
ksl::string CRTTIFieldUInt::GetNumericSettingsDescriptor() const
{
    return LimitItems(m_EditFlags, m_Min, m_Max, m_Step,
                      [](uint32_t v) { return rtti_text::Format(TEXT_INT, "%u", v); });
}

CRTTIFieldInt64::CRTTIFieldInt64()
{
    m_Min = std::numeric_limits<int64_t>::min();
    m_Max = std::numeric_limits<int64_t>::max();
}
ksl::string CRTTIFieldInt64::ConvertToString(const int64_t& value) const
{
    return rtti_text::Format(TEXT_INT64, "%" PRId64, value);
}
void CRTTIFieldInt64::ConvertFromString(const char* text, int64_t& value) const
{
    // The stored texts were read with "%i": the base follows the prefix.
    value = rtti_text::ParseIntAutoBase(text);
}
ksl::string CRTTIFieldInt64::GetNumericSettingsDescriptor() const
{
    return LimitItems(m_EditFlags, m_Min, m_Max, m_Step,
                      [](int64_t v) { return rtti_text::Format(TEXT_INT64, "%" PRId64, v); });
}

CRTTIFieldUInt64::CRTTIFieldUInt64()
{
    m_Min = 0;
    m_Max = std::numeric_limits<uint64_t>::max();
}
ksl::string CRTTIFieldUInt64::ConvertToString(const uint64_t& value) const
{
    return rtti_text::Format(TEXT_INT64, "%" PRIu64, value);
}
void CRTTIFieldUInt64::ConvertFromString(const char* text, uint64_t& value) const
{
    value = rtti_text::ParseUInt(text);
}
ksl::string CRTTIFieldUInt64::GetNumericSettingsDescriptor() const
{
    return LimitItems(m_EditFlags, m_Min, m_Max, m_Step,
                      [](uint64_t v) { return rtti_text::Format(TEXT_INT64, "%" PRIu64, v); });
}

// ---- floating point --------------------------------------------------------------

CRTTIFieldFloat::CRTTIFieldFloat()
{
    m_Min = -FLOAT_LIMIT;
    m_Max = FLOAT_LIMIT;
}
bool CRTTIFieldFloat::ParseInitToken(char key, const char* value)
{
    if (ParsePrecision(key, value, m_Precision))
        return true;
    return CRTTIFieldTyped::ParseInitToken(key, value);
}
ksl::string CRTTIFieldFloat::ConvertToString(const float& value) const
{
    return rtti_text::Format(TEXT_FLOAT, "%.*f", m_Precision, static_cast<double>(value));
}
void CRTTIFieldFloat::ConvertFromString(const char* text, float& value) const
{
    value = static_cast<float>(rtti_text::ParseDouble(text));
}
ksl::string CRTTIFieldFloat::GetNumericSettingsDescriptor() const
{
    ksl::string out = LimitItems(m_EditFlags, m_Min, m_Max, m_Step, [](float v) {
        return rtti_text::Format(TEXT_FLOAT, "%5.5f", static_cast<double>(v));
    });
    AppendPrecision(out, m_Precision, 6);
    return out;
}

CRTTIFieldDouble::CRTTIFieldDouble()
{
    m_Min = -DOUBLE_LIMIT;
    m_Max = DOUBLE_LIMIT;
}
bool CRTTIFieldDouble::ParseInitToken(char key, const char* value)
{
    if (ParsePrecision(key, value, m_Precision))
        return true;
    return CRTTIFieldTyped::ParseInitToken(key, value);
}
ksl::string CRTTIFieldDouble::ConvertToString(const double& value) const
{
    return rtti_text::Format(TEXT_FLOAT, "%.*f", m_Precision, value);
}
void CRTTIFieldDouble::ConvertFromString(const char* text, double& value) const
{
    value = rtti_text::ParseDouble(text);
}
ksl::string CRTTIFieldDouble::GetNumericSettingsDescriptor() const
{
    ksl::string out = LimitItems(m_EditFlags, m_Min, m_Max, m_Step,
                                 [](double v) { return rtti_text::Format(TEXT_FLOAT, "%5.5f", v); });
    AppendPrecision(out, m_Precision, 10);
    return out;
}

// ---- bool ------------------------------------------------------------------------

CRTTIFieldBool::CRTTIFieldBool()
{
    m_Min = false;
    m_Max = true;
}
ksl::string CRTTIFieldBool::ConvertToString(const bool& value) const { return ksl::string(value ? "1" : "0"); }
void CRTTIFieldBool::ConvertFromString(const char* text, bool& value) const { value = rtti_text::ParseInt(text) != 0; }

// ---- float components ------------------------------------------------------------

template <class T, ERTTIType::TYPE Type>
bool CRTTIFieldFloatComponents<T, Type>::ParseInitToken(char key, const char* value)
{
    if (ParsePrecision(key, value, m_Precision))
        return true;
    return CRTTIFieldFloatComponents::CRTTIFieldTyped::ParseInitToken(key, value);
}

template <class T, ERTTIType::TYPE Type>
ksl::string CRTTIFieldFloatComponents<T, Type>::ConvertToString(const T& value) const
{
    constexpr int n = ComponentCount<T>();
    constexpr size_t size = n == 2 ? TEXT_VEC2 : (n <= 4 ? TEXT_VEC : TEXT_MTX);
    return rtti_text::FormatFloats(size, reinterpret_cast<const float*>(&value), n, m_Precision);
}

template <class T, ERTTIType::TYPE Type>
void CRTTIFieldFloatComponents<T, Type>::ConvertFromString(const char* text, T& value) const
{
    rtti_text::ParseFloats(text, reinterpret_cast<float*>(&value), ComponentCount<T>());
}

template <class T, ERTTIType::TYPE Type>
ksl::string CRTTIFieldFloatComponents<T, Type>::GetNumericSettingsDescriptor() const
{
    // Only vectors write limits and precision.
    if constexpr (Type == ERTTIType::VEC2 || Type == ERTTIType::VEC3 || Type == ERTTIType::VEC4) {
        ksl::string out = LimitItems(this->m_EditFlags, this->m_Min, this->m_Max, this->m_Step, [](const T& v) {
            const float* c = reinterpret_cast<const float*>(&v);
            ksl::string text;
            for (int i = 0; i < ComponentCount<T>(); ++i) {
                if (i != 0)
                    text.push_back(' ');
                text.append(rtti_text::Format(TEXT_FLOAT, "%5.5f", static_cast<double>(c[i])));
            }
            return text;
        });
        AppendPrecision(out, m_Precision, 6);
        return out;
    }
    else {
        return ksl::string();
    }
}

template class CRTTIFieldFloatComponents<vec2, ERTTIType::VEC2>;
template class CRTTIFieldFloatComponents<vec3, ERTTIType::VEC3>;
template class CRTTIFieldFloatComponents<vec4, ERTTIType::VEC4>;
template class CRTTIFieldFloatComponents<quat, ERTTIType::QUAT>;
template class CRTTIFieldFloatComponents<mtx34, ERTTIType::MTX34>;
template class CRTTIFieldFloatComponents<mtx44, ERTTIType::MTX44>;

CRTTIFieldVec2::CRTTIFieldVec2()
{
    SetComponents(m_Min, -FLOAT_LIMIT);
    SetComponents(m_Max, FLOAT_LIMIT);
}
CRTTIFieldVec3::CRTTIFieldVec3()
{
    SetComponents(m_Min, -FLOAT_LIMIT);
    SetComponents(m_Max, FLOAT_LIMIT);
}
CRTTIFieldVec4::CRTTIFieldVec4()
{
    SetComponents(m_Min, -FLOAT_LIMIT);
    SetComponents(m_Max, FLOAT_LIMIT);
}
CRTTIFieldQuat::CRTTIFieldQuat()
{
    SetComponents(m_Min, -FLOAT_LIMIT);
    SetComponents(m_Max, FLOAT_LIMIT);
}

// ---- skin tags -------------------------------------------------------------------

namespace {
const ISkinTagNames* g_SkinTagNames = nullptr;
}

void RTTISetSkinTagNames(const ISkinTagNames* names) { g_SkinTagNames = names; }
const ISkinTagNames* RTTIGetSkinTagNames() { return g_SkinTagNames; }

CRTTIFieldSkinTags::CRTTIFieldSkinTags() { m_Type = ERTTIType::SKIN_TAGS; }

void CRTTIFieldSkinTags::FromString(CRTTIObject* object, const char* text) const
{
    int64_t tags = 0;
    ConvertFromString(text, tags);
    Set(object, tags);
}

ksl::string CRTTIFieldSkinTags::ConvertToString(const int64_t& value) const
{
    ksl::string out;
    if (g_SkinTagNames != nullptr)
        g_SkinTagNames->TagsToString(value, out);
    return out;
}

void CRTTIFieldSkinTags::ConvertFromString(const char* text, int64_t& value) const
{
    value = g_SkinTagNames != nullptr && text != nullptr ? g_SkinTagNames->TagsFromString(text) : 0;
}
