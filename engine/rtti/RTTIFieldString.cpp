// Text fields: strings, tstrings and string enumerations.
#include "enginecore/rtti/RTTIFieldString.h"

#include "FieldForms.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include <cstring>

namespace {

bool ReadStoredString(CRTTIField const& field, fs::ifile& file, ksl::string& text)
{
    file.clear_stream_error();
    file >> text;
    if (!file.stream_error())
        return true;
    LOG_FUNC(Log::ELevel::ERRR, "RTTI", "CRTTIFieldString::Load", "field '%s': no text could be read\n",
             field.GetName());
    return false;
}

/// Text and zero into the buffer; 0 (nothing written) when it does not fit.
int CopyText(const ksl::string& value, void* buffer, int capacity)
{
    const int n = static_cast<int>(value.length()) + 1;
    if (buffer == nullptr || capacity < n)
        return 0;
    std::memcpy(buffer, value.c_str(), static_cast<size_t>(n));
    return n;
}

} // namespace

CRTTIFieldString::CRTTIFieldString()
{
    m_Type = ERTTIType::STRING;
    m_EditFlags = FRTTIEditFlags::EDIT;
}

ksl::string CRTTIFieldString::ToString(const CRTTIObject* object) const
{
    ksl::string value;
    Get(object, value);
    return value;
}

void CRTTIFieldString::FromString(CRTTIObject* object, const char* text) const { Set(object, ksl::string(text)); }

bool CRTTIFieldString::CompareStringA(const CRTTIObject* object, const char* text) const
{
    return rtti_detail::TextEquals(ToString(object), text);
}

bool CRTTIFieldString::Save(const CRTTIObject* object, fs::ifile& file) const
{
    const ksl::string value = ToString(object);
    return file.write_string(value.c_str(), value.length());
}

bool CRTTIFieldString::Load(CRTTIObject* object, fs::ifile& file, IPtrResolver&, bool) const
{
    ksl::string text;
    if (!ReadStoredString(*this, file, text))
        return false;
    Set(object, text);
    return true;
}

int CRTTIFieldString::ToBuffer(const CRTTIObject*, void*, int) const { return 0; }
int CRTTIFieldString::FromBuffer(CRTTIObject*, const void*, int) const { return 0; }
int CRTTIFieldString::GetBufferDataSize(const CRTTIObject*) const { return 0; }

int CRTTIFieldString::TextToBuffer(const CRTTIObject* object, void* buffer, int capacity) const
{
    return CopyText(ToString(object), buffer, capacity);
}

int CRTTIFieldString::TextFromBuffer(CRTTIObject* object, const void* buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return 0;
    const char* text = static_cast<const char*>(buffer);
    const void* zero = std::memchr(text, 0, static_cast<size_t>(size));
    if (zero == nullptr) {
        LOG_FUNC(Log::ELevel::ERRR, "RTTI", "CRTTIFieldString::FromBuffer",
                 "field '%s': no terminated text within %d bytes\n", GetName(), size);
        return 0;
    }
    const uint32_t n = static_cast<uint32_t>(static_cast<const char*>(zero) - text);
    Set(object, ksl::string(text, n));
    return static_cast<int>(n) + 1;
}

int CRTTIFieldString::TextBufferSize(const CRTTIObject* object) const
{
    if (object == nullptr)
        return 1;
    return static_cast<int>(ToString(object).length()) + 1;
}

// ---- tstring ------------------------------------------------------------------------

CRTTIFieldTString::CRTTIFieldTString() { m_Type = ERTTIType::TSTRING; }

void CRTTIFieldTString::Get(const CRTTIObject* object, ksl::string& value) const
{
    ksl::tstring text;
    Get(object, text);
    value = text.c_str();
}

void CRTTIFieldTString::Set(CRTTIObject* object, const ksl::string& value) const
{
    Set(object, ksl::tstring(value.c_str()));
}

// ---- string enumeration ----------------------------------------------------------------

CRTTIFieldStringEnum::CRTTIFieldStringEnum()
{
    m_Type = ERTTIType::STRING_ENUM;
    m_EditFlags = FRTTIEditFlags::COMBO;
}

void CRTTIFieldStringEnum::FromString(CRTTIObject* object, const char* text) const
{
    const SEntry* entry = Find(text);
    if (entry != nullptr)
        Set(object, ksl::string(entry->m_Text));
}

bool CRTTIFieldStringEnum::Load(CRTTIObject* object, fs::ifile& file, IPtrResolver&, bool) const
{
    ksl::string text;
    if (!ReadStoredString(*this, file, text))
        return false;
    // A stored text that is no longer allowed is dropped.
    FromString(object, text.c_str());
    return true;
}

CRTTIFieldStringEnum* CreateRTTIFieldStringEnumScript(uint32_t offset, void (*getter)(const CRTTIObject*, ksl::string&),
                                                      bool (*setter)(CRTTIObject*, const ksl::string&))
{
    return new CRTTIFieldStringEnumNativeScript(offset, getter, setter);
}

// ---- dynamic string ----------------------------------------------------------------------

int CDynamicRTTIFieldString::ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const
{
    const IDynamicRTTIObject* store = object != nullptr ? object->GetDynamicRTTIObject() : nullptr;
    ksl::string value;
    if (store != nullptr) {
        if (!store->GetDynamicValue(GetName(), GetType(), &value))
            return 0;
    }
    else {
        value = m_OwnValue;
    }
    return CopyText(value, buffer, capacity);
}

int CDynamicRTTIFieldString::FromBuffer(CRTTIObject* object, const void* buffer, int size) const
{
    return TextFromBuffer(object, buffer, size);
}
