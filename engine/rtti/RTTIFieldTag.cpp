// Tag fields: one tag and vectors of tags.
#include "enginecore/rtti/RTTIFieldTag.h"

#include "FieldForms.h"

#include "enginecore/rtti/RTTIFieldVector.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include <cstring>

namespace {

bool ReadName(const CRTTIField& field, fs::ifile& file, ksl::string& text)
{
    file.clear_stream_error();
    file >> text;
    if (!file.stream_error())
        return true;
    LOG_FUNC(Log::ELevel::ERRR, "RTTI", "CRTTIFieldTag::Load", "field '%s': no tag name could be read\n",
             field.GetName());
    return false;
}

/// The tag of a buffer index; indices that name no live tag give tag 0.
CTag TagOfIndex(uint16_t index) { return CTag(index); }

} // namespace

// ---- one tag -------------------------------------------------------------------------------

CRTTIFieldTag::CRTTIFieldTag()
{
    m_Type = ERTTIType::TAG;
    m_EditFlags = 0;
}

ksl::string CRTTIFieldTag::ConvertToString(const CTag& value) const { return value.ToString(); }

void CRTTIFieldTag::ConvertFromString(const char* text, CTag& value) const
{
    const CTag found(text);
    value = found;
}

ksl::string CRTTIFieldTag::ToString(const CRTTIObject* object) const
{
    CTag value;
    Get(object, value);
    return ConvertToString(value);
}

void CRTTIFieldTag::FromString(CRTTIObject* object, const char* text) const
{
    const CTag value(text);
    Set(object, value);
}

bool CRTTIFieldTag::CompareStringA(const CRTTIObject* object, const char* text) const
{
    return rtti_detail::TextEquals(ToString(object), text);
}

bool CRTTIFieldTag::Save(const CRTTIObject* object, fs::ifile& file) const
{
    const ksl::string text = ToString(object);
    return file.write_string(text.c_str(), text.length());
}

bool CRTTIFieldTag::Load(CRTTIObject* object, fs::ifile& file, IPtrResolver&, bool) const
{
    ksl::string text;
    if (!ReadName(*this, file, text))
        return false;
    FromString(object, text.c_str());
    return true;
}

int CRTTIFieldTag::ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const
{
    if (buffer == nullptr || capacity < 2)
        return 0;
    CTag value;
    Get(object, value);
    const uint16_t index = value.GetIndex();
    std::memcpy(buffer, &index, 2);
    return 2;
}

int CRTTIFieldTag::FromBuffer(CRTTIObject* object, const void* buffer, int size) const
{
    if (buffer == nullptr || size < 2)
        return 0;
    uint16_t index = 0;
    std::memcpy(&index, buffer, 2);
    Set(object, TagOfIndex(index));
    return 2;
}

int CRTTIFieldTag::GetBufferDataSize(const CRTTIObject*) const { return 2; }

// ---- vectors of tags -------------------------------------------------------------------------

CRTTIFieldTagContainer::CRTTIFieldTagContainer()
{
    m_Type = ERTTIType::TAG_CONTAINER;
    m_EditFlags = 0;
}

ksl::string CRTTIFieldTagContainer::ToString(const CRTTIObject* object) const
{
    TVector value(EMem::RTTI);
    Get(object, value);
    ksl::string out;
    for (uint32_t i = 0; i < value.size(); ++i) {
        if (i != 0)
            out += ";";
        out += value[i].ToString();
    }
    return out;
}

void CRTTIFieldTagContainer::FromString(CRTTIObject* object, const char* text) const
{
    TVector value(EMem::RTTI);
    const char* p = text != nullptr ? text : "";
    while (*p != '\0') {
        const char* end = std::strchr(p, ';');
        const uint32_t n = end != nullptr ? static_cast<uint32_t>(end - p) : static_cast<uint32_t>(std::strlen(p));
        const ksl::string piece(p, n);
        value.push_back(CTag(piece.c_str()));
        p += n;
        if (*p == ';')
            ++p;
    }
    Set(object, value);
}

bool CRTTIFieldTagContainer::CompareStringA(const CRTTIObject* object, const char* text) const
{
    return rtti_detail::TextEquals(ToString(object), text);
}

bool CRTTIFieldTagContainer::Save(const CRTTIObject* object, fs::ifile& file) const
{
    TVector value(EMem::RTTI);
    Get(object, value);
    return rtti_detail::WriteCounted(file, value, [&](const CTag& tag) {
        const ksl::string text = tag.ToString();
        return file.write_string(text.c_str(), text.length());
    });
}

bool CRTTIFieldTagContainer::Load(CRTTIObject* object, fs::ifile& file, IPtrResolver&, bool) const
{
    int32_t count = 0;
    // Each name takes at least its 2-byte length.
    if (!rtti_detail::ReadElementCount(file, 2, *this, count))
        return false;
    if (count <= 0)
        return true;
    TVector value(EMem::RTTI);
    value.reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        ksl::string text;
        if (!ReadName(*this, file, text))
            return false;
        value.push_back(CTag(text.c_str()));
    }
    Set(object, value);
    return true;
}

int CRTTIFieldTagContainer::ToBuffer(const CRTTIObject*, void*, int) const { return 0; }
int CRTTIFieldTagContainer::FromBuffer(CRTTIObject*, const void*, int) const { return 0; }
int CRTTIFieldTagContainer::GetBufferDataSize(const CRTTIObject*) const { return 0; }

int CRTTIFieldTagContainer::TagsToBuffer(const CRTTIObject* object, void* buffer, int capacity) const
{
    TVector value(EMem::RTTI);
    Get(object, value);
    const int64_t needed = 4 + 2 * int64_t(value.size());
    if (buffer == nullptr || capacity < needed)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    const int32_t count = static_cast<int32_t>(value.size());
    std::memcpy(out, &count, 4);
    for (uint32_t i = 0; i < value.size(); ++i) {
        const uint16_t index = value[i].GetIndex();
        std::memcpy(out + 4 + 2 * i, &index, 2);
    }
    return static_cast<int>(needed);
}

int CRTTIFieldTagContainer::TagsFromBuffer(CRTTIObject* object, const void* buffer, int size) const
{
    if (buffer == nullptr || size < 4)
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    int32_t count = 0;
    std::memcpy(&count, in, 4);
    if (count < 0 || 2 * int64_t(count) > size - 4)
        return 0;
    TVector value(EMem::RTTI);
    value.reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        uint16_t index = 0;
        std::memcpy(&index, in + 4 + 2 * i, 2);
        value.push_back(TagOfIndex(index));
    }
    Set(object, value);
    return 4 + 2 * count;
}

int CRTTIFieldTagContainer::TagsBufferSize(const CRTTIObject* object) const
{
    if (object == nullptr)
        return 4;
    TVector value(EMem::RTTI);
    Get(object, value);
    return 4 + 2 * static_cast<int>(value.size());
}
