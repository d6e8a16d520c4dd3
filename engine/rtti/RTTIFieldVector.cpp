// List fields: vectors of strings, vec3 and small integers.
#include "enginecore/rtti/RTTIFieldVector.h"

#include "FieldForms.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* SEPARATORS = ";\n\r\t";
constexpr uint32_t LIST_EDIT_FLAGS = FRTTIEditFlags::EDIT | FRTTIEditFlags::EXPANDABLE | FRTTIEditFlags::BROWSE_OBJECT;
/// Largest value a count may announce when the file cannot tell its size.
constexpr uint64_t UNKNOWN_SIZE_LIMIT = 64ull << 20;

/// Checks a count of `width`-byte elements against what the file still holds.
bool CountFits(fs::ifile& file, uint64_t count, uint32_t width, const CRTTIField& field)
{
    const uint64_t left = rtti_detail::BytesLeft(file);
    uint64_t limit = left == fs::INVALID_SIZE ? UNKNOWN_SIZE_LIMIT : left;
    // Values are read in one piece of at most 4 GiB - 1 bytes.
    if (limit > UINT32_MAX)
        limit = UINT32_MAX;
    if (count * width <= limit)
        return true;
    LOG_FUNC(Log::ELevel::ERRR, "RTTI", "CRTTIField::Load",
             "field '%s': %llu elements announced, the file holds %llu bytes; value kept\n", field.GetName(),
             static_cast<unsigned long long>(count), static_cast<unsigned long long>(limit));
    return false;
}

} // namespace

const char* GetRTTIListSeparators() { return SEPARATORS; }

namespace rtti_detail {

bool ReadElementCount(fs::ifile& file, uint32_t width, const CRTTIField& field, int32_t& count)
{
    if (!ReadValueBytes(file, &count, 4, field))
        return false;
    return count <= 0 || CountFits(file, static_cast<uint64_t>(count), width, field);
}

void AppendIntText(ksl::string& out, int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    out += text;
}

void SplitListText(const char* text, void (*piece)(void* context, const char* text), void* context)
{
    if (text == nullptr)
        return;
    const char* p = text;
    for (;;) {
        const size_t n = std::strcspn(p, SEPARATORS);
        if (p[n] == '\0')
            return; // a piece after the last separator is not read
        const ksl::string part(p, static_cast<uint32_t>(n));
        piece(context, part.c_str());
        p += n + 1;
    }
}

} // namespace rtti_detail

// ---- strings -------------------------------------------------------------------------------

CRTTIFieldStringVector::CRTTIFieldStringVector()
{
    m_Type = ERTTIType::STRING_VECTOR;
    m_EditFlags = LIST_EDIT_FLAGS;
}

ksl::string CRTTIFieldStringVector::ConvertToString(const TVector& value) const
{
    ksl::string out;
    for (const ksl::string& s : value) {
        out += s;
        out += ";";
    }
    return out;
}

void CRTTIFieldStringVector::ConvertFromString(const char* text, TVector& value) const
{
    value.clear();
    rtti_detail::SplitListText(
        text, [](void* c, const char* piece) { static_cast<TVector*>(c)->push_back(ksl::string(piece)); }, &value);
}

bool CRTTIFieldStringVector::CompareStringA(const CRTTIObject* object, const char* text) const
{
    return rtti_detail::TextEquals(ToString(object), text);
}

bool CRTTIFieldStringVector::Save(const CRTTIObject* object, fs::ifile& file) const
{
    TVector value(EMem::RTTI);
    Get(object, value);
    file.clear_stream_error();
    file << value;
    return !file.stream_error();
}

bool CRTTIFieldStringVector::Load(CRTTIObject* object, fs::ifile& file, IPtrResolver&, bool) const
{
    uint32_t count = 0;
    if (!rtti_detail::ReadValueBytes(file, &count, 4, *this) || !CountFits(file, count, 2, *this))
        return false;
    TVector value(EMem::RTTI);
    value.reserve(count);
    file.clear_stream_error();
    for (uint32_t i = 0; i < count; ++i) {
        ksl::string s;
        file >> s;
        if (file.stream_error()) {
            LOG_FUNC(Log::ELevel::ERRR, "RTTI", "CRTTIFieldStringVector::Load", "field '%s': string %u unreadable\n",
                     GetName(), i);
            return false;
        }
        value.push_back(s);
    }
    Set(object, value);
    return true;
}

// ---- vec3 -----------------------------------------------------------------------------------

CRTTIFieldVec3Vector::CRTTIFieldVec3Vector()
{
    m_Type = ERTTIType::VEC3_VECTOR;
    m_EditFlags = LIST_EDIT_FLAGS;
}

ksl::string CRTTIFieldVec3Vector::ConvertToString(const TVector& value) const
{
    ksl::string out;
    char text[160];
    for (const vec3& v : value) {
        std::snprintf(text, sizeof(text), "%.*f %.*f %.*f;", 6, static_cast<double>(v.x), 6, static_cast<double>(v.y),
                      6, static_cast<double>(v.z));
        out += text;
    }
    return out;
}

void CRTTIFieldVec3Vector::ConvertFromString(const char* text, TVector& value) const
{
    value.clear();
    rtti_detail::SplitListText(
        text,
        [](void* c, const char* piece) {
            TVector& out = *static_cast<TVector*>(c);
            vec3 v = out.empty() ? vec3() : out.back();
            std::sscanf(piece, "%f %f %f", &v.x, &v.y, &v.z);
            out.push_back(v);
        },
        &value);
}

bool CRTTIFieldVec3Vector::CompareStringA(const CRTTIObject* object, const char* text) const
{
    return rtti_detail::TextEquals(ToString(object), text);
}

bool CRTTIFieldVec3Vector::Save(const CRTTIObject* object, fs::ifile& file) const
{
    TVector value(EMem::RTTI);
    Get(object, value);
    return rtti_detail::WriteCounted(file, value,
                                     [&](const vec3& v) { return rtti_detail::WriteValueBytes(file, &v.x, 12); });
}

bool CRTTIFieldVec3Vector::Load(CRTTIObject* object, fs::ifile& file, IPtrResolver&, bool) const
{
    int32_t count = 0;
    if (!rtti_detail::ReadElementCount(file, 12, *this, count))
        return false;
    TVector value(EMem::RTTI);
    if (count > 0) {
        value.reserve(static_cast<uint32_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            vec3 v;
            if (!rtti_detail::ReadValueBytes(file, &v.x, 12, *this))
                return false;
            value.push_back(v);
        }
    }
    Set(object, value);
    return true;
}
