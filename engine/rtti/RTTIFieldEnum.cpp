// Enumeration and flag-set fields.
#include "enginecore/rtti/RTTIFieldEnum.h"

#include "FieldForms.h"
#include "ValueText.h"

#include <cstring>

CRTTIFieldEnum::CRTTIFieldEnum()
{
    m_Type = ERTTIType::ENUM;
    m_EditFlags = FRTTIEditFlags::COMBO;
}

ksl::string CRTTIFieldEnum::ConvertToString(int32_t value) const
{
    const SEntry* entry = Find(value);
    if (entry == nullptr)
        return ksl::string("undefined");
    return ksl::string(entry->m_Name);
}

bool CRTTIFieldEnum::ConvertFromString(const char* text, int32_t& value) const
{
    const SEntry* entry = Find(text != nullptr ? text : "");
    if (entry == nullptr)
        return false;
    value = entry->m_Value;
    return true;
}

ksl::string CRTTIFieldEnum::ToString(const CRTTIObject* object) const
{
    int32_t value = 0;
    Get(object, value);
    return ConvertToString(value);
}

void CRTTIFieldEnum::FromString(CRTTIObject* object, const char* text) const
{
    int32_t value = 0;
    if (ConvertFromString(text, value))
        Set(object, value);
}

bool CRTTIFieldEnum::CompareStringA(const CRTTIObject* object, const char* text) const
{
    return rtti_detail::TextEquals(ToString(object), text);
}

bool CRTTIFieldEnum::Save(const CRTTIObject* object, fs::ifile& file) const
{
    int32_t value = 0;
    Get(object, value);
    return rtti_detail::WriteValueBytes(file, &value, sizeof(value));
}

bool CRTTIFieldEnum::Load(CRTTIObject* object, fs::ifile& file, IPtrResolver&, bool) const
{
    int32_t value = 0;
    if (!rtti_detail::ReadValueBytes(file, &value, sizeof(value), *this))
        return false;
    Set(object, value);
    return true;
}

int CRTTIFieldEnum::ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const
{
    if (buffer == nullptr || capacity < 4)
        return 0;
    int32_t value = 0;
    Get(object, value);
    std::memcpy(buffer, &value, 4);
    return 4;
}

int CRTTIFieldEnum::FromBuffer(CRTTIObject* object, const void* buffer, int size) const
{
    if (buffer == nullptr || size < 4)
        return 0;
    int32_t value = 0;
    std::memcpy(&value, buffer, 4);
    Set(object, value);
    return 4;
}

int CRTTIFieldEnum::GetBufferDataSize(const CRTTIObject*) const { return 4; }

CRTTIFieldFlags::CRTTIFieldFlags()
{
    m_Type = ERTTIType::FLAGS;
    m_EditFlags = FRTTIEditFlags::EDIT | FRTTIEditFlags::EXPANDABLE;
}

void CRTTIFieldFlags::FromString(CRTTIObject* object, const char* text) const
{
    int32_t value = 0;
    ConvertFromString(text, value);
    Set(object, value);
}

ksl::string CRTTIFieldFlags::ConvertToString(int32_t value) const { return rtti_text::Format(16, "%d", value); }

bool CRTTIFieldFlags::ConvertFromString(const char* text, int32_t& value) const
{
    value = static_cast<int32_t>(static_cast<uint32_t>(rtti_text::ParseInt(text)));
    return true;
}
