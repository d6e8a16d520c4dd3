// Game-object pointer fields: one pointer and vectors of them.
#include "enginecore/rtti/RTTIFieldPtr.h"

#include "FieldForms.h"

#include "enginecore/rtti/PtrResolver.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIFieldVector.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t PTR_EDIT_FLAGS = FRTTIEditFlags::BROWSE_OBJECT | FRTTIEditFlags::CHECK_STATUS;

int32_t IdOf(const IGSObject* object)
{
    return object == nullptr || IsRTTIMarkerPointer(object) ? -1 : object->GetID();
}

/// The private test shared by both field classes, after their own checks
/// of the class.
bool MarkPrivate(const char* value, bool& flag)
{
    if (value != nullptr && std::strstr(value, "MARK_AS_PRIVATE") != nullptr)
        flag = true;
    return true;
}

} // namespace

namespace rtti_detail {

void StoreNetPointer(uint8_t* out, const IGSObject* object)
{
    SRttiNetPointer pointer;
    if (object == nullptr || IsRTTIMarkerPointer(object)) {
        std::memset(out, 0xFF, NET_POINTER_BYTES);
        return;
    }
    pointer = object->GetNetPointer();
    std::memcpy(out, &pointer.m_Id, 8);
    out[8] = pointer.m_Index;
}

IGSObject* LoadNetPointer(const CRTTIObject* owner, const uint8_t* in)
{
    SRttiNetPointer pointer;
    std::memcpy(&pointer.m_Id, in, 8);
    pointer.m_Index = in[8];
    if (pointer.m_Id == -1 || owner == nullptr)
        return nullptr;
    return owner->FindObjectByNetPointer(pointer);
}

bool DerivesFromName(const CRTTI* cls, const char* name) { return cls != nullptr && cls->FromClass(name); }

} // namespace rtti_detail

// ---- one pointer ----------------------------------------------------------------------

CRTTIFieldPtr::CRTTIFieldPtr()
{
    m_Type = ERTTIType::PTR;
    m_EditFlags = PTR_EDIT_FLAGS;
}

bool CRTTIFieldPtr::ParseInitToken(char key, const char* value)
{
    if (key == 'e' || key == 'E')
        MarkPrivate(value, m_Private);
    return CRTTIField::ParseInitToken(key, value);
}

ksl::string CRTTIFieldPtr::ConvertToString(const IGSObject* value) const
{
    char text[16];
    std::snprintf(text, sizeof(text), "%i", IdOf(value));
    return ksl::string(text);
}

IGSObject* CRTTIFieldPtr::ConvertFromString(const CRTTIObject* owner, const char* text) const
{
    if (text == nullptr || text[0] == '\0' || owner == nullptr)
        return nullptr;
    const int32_t id = static_cast<int32_t>(std::strtol(text, nullptr, 10));
    return id == -1 ? nullptr : owner->FindObjectByID(id);
}

ksl::string CRTTIFieldPtr::ToString(const CRTTIObject* object) const
{
    IGSObject* value = nullptr;
    Get(object, value);
    return ConvertToString(value);
}

void CRTTIFieldPtr::FromString(CRTTIObject* object, const char* text) const
{
    IGSObject* const value = ConvertFromString(object, text);
    Set(object, value);
}

bool CRTTIFieldPtr::CompareStringA(const CRTTIObject* object, const char* text) const
{
    const int32_t id = static_cast<int32_t>(std::strtol(text != nullptr ? text : "", nullptr, 10));
    IGSObject* value = nullptr;
    Get(object, value);
    if (value == nullptr || IsRTTIMarkerPointer(value))
        return id == -1;
    return id != -1 && value->GetID() == id;
}

bool CRTTIFieldPtr::Save(const CRTTIObject* object, fs::ifile& file) const
{
    IGSObject* value = nullptr;
    Get(object, value);
    const int32_t id = IdOf(value);
    return file.write(&id, 4) == 4;
}

bool CRTTIFieldPtr::Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool) const
{
    int32_t id = 0;
    if (!rtti_detail::ReadValueBytes(file, &id, 4, *this))
        return false;
    if (id == -1) {
        IGSObject* const none = nullptr;
        Set(object, none);
    }
    else {
        resolver.AddReference(object, this, static_cast<uint64_t>(static_cast<int64_t>(id)));
    }
    return true;
}

int CRTTIFieldPtr::ToBuffer(const CRTTIObject* object, void* buffer, int capacity) const
{
    if (buffer == nullptr || capacity < rtti_detail::NET_POINTER_BYTES)
        return 0;
    IGSObject* value = nullptr;
    Get(object, value);
    rtti_detail::StoreNetPointer(static_cast<uint8_t*>(buffer), value);
    return rtti_detail::NET_POINTER_BYTES;
}

int CRTTIFieldPtr::FromBuffer(CRTTIObject* object, const void* buffer, int size) const
{
    if (buffer == nullptr || size < rtti_detail::NET_POINTER_BYTES)
        return 0;
    IGSObject* const value = rtti_detail::LoadNetPointer(object, static_cast<const uint8_t*>(buffer));
    Set(object, value);
    return rtti_detail::NET_POINTER_BYTES;
}

int CRTTIFieldPtr::GetBufferDataSize(const CRTTIObject*) const { return rtti_detail::NET_POINTER_BYTES; }

bool CRTTIFieldPtr::IsPrivateObject() const
{
    if (m_PtrClass == nullptr || m_PtrClass->IsInterface())
        return false;
    if (m_Private)
        return m_PtrClass->FromClass("CGSObject");
    if (m_PtrClass->FromClass("GameObject"))
        return m_PtrClass->IsAbstract();
    return false;
}

// ---- vectors of pointers ----------------------------------------------------------------

CRTTIFieldPtrContainer::CRTTIFieldPtrContainer()
{
    m_Type = ERTTIType::VECTOR_OF_PTRS;
    m_EditFlags = PTR_EDIT_FLAGS | FRTTIEditFlags::EXPANDABLE;
}

bool CRTTIFieldPtrContainer::ParseInitToken(char key, const char* value)
{
    if (key == 'e' || key == 'E')
        MarkPrivate(value, m_Private);
    return CRTTIField::ParseInitToken(key, value);
}

ksl::string CRTTIFieldPtrContainer::ConvertToString(const TVector& value) const
{
    ksl::string out;
    char text[16];
    for (const IGSObject* element : value) {
        std::snprintf(text, sizeof(text), "%d ", IdOf(element));
        out += text;
    }
    return out;
}

void CRTTIFieldPtrContainer::ConvertFromString(const CRTTIObject* owner, const char* text, TVector& value) const
{
    if (text == nullptr)
        return;
    const char* p = text;
    while (*p != '\0') {
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;
        const char* start = p;
        while (*p != '\0' && *p != ' ')
            ++p;
        const ksl::string token(start, static_cast<uint32_t>(p - start));
        const int32_t id = static_cast<int32_t>(std::strtol(token.c_str(), nullptr, 10));
        value.push_back(id == -1 || owner == nullptr ? nullptr : owner->FindObjectByID(id));
    }
}

ksl::string CRTTIFieldPtrContainer::ToString(const CRTTIObject* object) const
{
    TVector value(EMem::RTTI);
    Get(object, value);
    return ConvertToString(value);
}

void CRTTIFieldPtrContainer::FromString(CRTTIObject* object, const char* text) const
{
    TVector value(EMem::RTTI);
    ConvertFromString(object, text, value);
    Set(object, value);
}

bool CRTTIFieldPtrContainer::CompareStringA(const CRTTIObject* object, const char* text) const
{
    return rtti_detail::TextEquals(ToString(object), text);
}

bool CRTTIFieldPtrContainer::Save(const CRTTIObject* object, fs::ifile& file) const
{
    TVector value(EMem::RTTI);
    Get(object, value);
    return rtti_detail::WriteCounted(file, value, [&](const IGSObject* element) {
        const int32_t id = IdOf(element);
        return rtti_detail::WriteValueBytes(file, &id, 4);
    });
}

bool CRTTIFieldPtrContainer::Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool) const
{
    int32_t count = 0;
    if (!rtti_detail::ReadElementCount(file, 4, *this, count))
        return false;
    if (count <= 0)
        return true;
    ksl::vector<uint64_t> keys(EMem::RTTI);
    keys.reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        if (!rtti_detail::ReadValueBytes(file, &id, 4, *this))
            return false;
        keys.push_back(static_cast<uint64_t>(static_cast<int64_t>(id)));
    }
    resolver.AddReferences(object, this, keys);
    return true;
}

int CRTTIFieldPtrContainer::ToBuffer(const CRTTIObject*, void*, int) const { return 0; }
int CRTTIFieldPtrContainer::FromBuffer(CRTTIObject*, const void*, int) const { return 0; }
int CRTTIFieldPtrContainer::GetBufferDataSize(const CRTTIObject*) const { return 0; }

bool CRTTIFieldPtrContainer::IsPrivateObject() const
{
    if (m_ListClass == nullptr || !m_ListClass->FromClass("GameObject") || m_ListClass->IsInterface())
        return false;
    return m_Private || m_ListClass->IsAbstract();
}

uint32_t CRTTIFieldPtrContainer::GetSize(const CRTTIObject* object) const
{
    TVector value(EMem::RTTI);
    Get(object, value);
    return value.size();
}

void CRTTIFieldPtrContainer::AddObject(CRTTIObject* object, IGSObject* element) const
{
    TVector value(EMem::RTTI);
    Get(object, value);
    value.push_back(element);
    Set(object, value);
}

void CRTTIFieldPtrContainer::RemoveObject(CRTTIObject* object, IGSObject* element) const
{
    TVector value(EMem::RTTI);
    Get(object, value);
    for (uint32_t i = 0; i < value.size(); ++i)
        if (value[i] == element) {
            value.erase(value.begin() + i);
            Set(object, value);
            return;
        }
}

void CRTTIFieldPtrContainer::Clear(CRTTIObject* object) const { Set(object, TVector(EMem::RTTI)); }

int CRTTIFieldPtrContainer::VectorToBuffer(const CRTTIObject* object, void* buffer, int capacity) const
{
    TVector value(EMem::RTTI);
    Get(object, value);
    const int64_t needed = 4 + int64_t(rtti_detail::NET_POINTER_BYTES) * value.size();
    if (buffer == nullptr || capacity < needed)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    const int32_t count = static_cast<int32_t>(value.size());
    std::memcpy(out, &count, 4);
    out += 4;
    for (const IGSObject* element : value) {
        rtti_detail::StoreNetPointer(out, element);
        out += rtti_detail::NET_POINTER_BYTES;
    }
    return static_cast<int>(needed);
}

int CRTTIFieldPtrContainer::VectorFromBuffer(CRTTIObject* object, const void* buffer, int size) const
{
    if (buffer == nullptr || size < 4)
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    int32_t count = 0;
    std::memcpy(&count, in, 4);
    if (count < 0 || int64_t(count) * rtti_detail::NET_POINTER_BYTES > size - 4)
        return 0;
    TVector value(EMem::RTTI);
    value.reserve(static_cast<uint32_t>(count));
    in += 4;
    for (int32_t i = 0; i < count; ++i, in += rtti_detail::NET_POINTER_BYTES)
        value.push_back(rtti_detail::LoadNetPointer(object, in));
    Set(object, value);
    return 4 + count * rtti_detail::NET_POINTER_BYTES;
}

int CRTTIFieldPtrContainer::VectorBufferSize(const CRTTIObject* object) const
{
    if (object == nullptr)
        return 4;
    return 4 + static_cast<int>(GetSize(object)) * rtti_detail::NET_POINTER_BYTES;
}
