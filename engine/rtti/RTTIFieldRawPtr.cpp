// Raw pointers to reflected objects, the selector and the embedded object.
#include "enginecore/rtti/RTTIFieldRawPtr.h"

#include "FieldForms.h"

#include "enginecore/rtti/PtrResolver.h"
#include "enginecore/rtti/RTTIFieldVector.h"
#include "enginecore/rtti/RTTIObject.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include <cstdio>
#include <cstring>

namespace {

ksl::string AddressText(const void* p)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%p", p);
    return ksl::string(text);
}

/// "%p" of a text; null when unreadable.
void* ParseAddress(const char* text)
{
    void* p = nullptr;
    if (text == nullptr || std::sscanf(text, "%p", &p) != 1)
        return nullptr;
    return p;
}

/// Whether the address names null or an object reachable from the owner
/// (never dereferenced before that).
bool Reachable(const CRTTIObject* owner, const void* address, const CRTTIField& field)
{
    if (address == nullptr)
        return true;
    if (owner != nullptr) {
        ksl::set<CRTTIObject*> objects(EMem::RTTI);
        const_cast<CRTTIObject*>(owner)->GetAllObjects(objects, true);
        for (CRTTIObject* o : objects)
            if (o == address)
                return true;
    }
    LOG_FUNC(Log::ELevel::WARN, "RTTI", "CRTTIFieldRawPtr::FromString",
             "field '%s': %p names no object reachable from its owner; value kept\n", field.GetName(), address);
    return false;
}

} // namespace

// ---- one raw pointer ---------------------------------------------------------------------

CRTTIFieldRawPtr::CRTTIFieldRawPtr()
{
    m_Type = ERTTIType::RAW_PTR;
    m_EditFlags = FRTTIEditFlags::CHECK_STATUS;
}

ksl::string CRTTIFieldRawPtr::ConvertToString(const CRTTIObject* value) const { return AddressText(value); }

bool CRTTIFieldRawPtr::ConvertFromString(const CRTTIObject* owner, const char* text, CRTTIObject*& value) const
{
    void* address = ParseAddress(text);
    if (!Reachable(owner, address, *this))
        return false;
    value = static_cast<CRTTIObject*>(address);
    return true;
}

ksl::string CRTTIFieldRawPtr::ToString(const CRTTIObject* object) const
{
    CRTTIObject* value = nullptr;
    Get(object, value);
    return ConvertToString(value);
}

void CRTTIFieldRawPtr::FromString(CRTTIObject* object, const char* text) const
{
    if (object == nullptr)
        return;
    CRTTIObject* value = nullptr;
    if (ConvertFromString(object, text, value))
        Set(object, value);
}

bool CRTTIFieldRawPtr::CompareStringA(const CRTTIObject* object, const char* text) const
{
    CRTTIObject* value = nullptr;
    Get(object, value);
    return ParseAddress(text) == value;
}

bool CRTTIFieldRawPtr::Save(const CRTTIObject* object, fs::ifile& file) const
{
    CRTTIObject* value = nullptr;
    Get(object, value);
    const uint64_t address = reinterpret_cast<uintptr_t>(value);
    return file.write(&address, 8) == 8;
}

bool CRTTIFieldRawPtr::Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool) const
{
    uint64_t address = 0;
    if (!rtti_detail::ReadValueBytes(file, &address, 8, *this))
        return false;
    if (address == 0) {
        CRTTIObject* const none = nullptr;
        Set(object, none);
    }
    else {
        resolver.AddReference(object, this, address);
    }
    return true;
}

int CRTTIFieldRawPtr::ToBuffer(const CRTTIObject*, void*, int) const { return 0; }
int CRTTIFieldRawPtr::FromBuffer(CRTTIObject*, const void*, int) const { return 0; }
int CRTTIFieldRawPtr::GetBufferDataSize(const CRTTIObject*) const { return 0; }

bool CRTTIFieldRawPtr::Copy(CRTTIObject* destination, const CRTTIObject* source) const
{
    if (destination == nullptr || source == nullptr)
        return false;
    CRTTIObject* value = nullptr;
    Get(source, value);
    Set(destination, value);
    return true;
}

bool CRTTIFieldRawPtr::Exchange(CRTTIObject* a, CRTTIObject* b) const
{
    if (a == nullptr || b == nullptr)
        return false;
    CRTTIObject* valueA = nullptr;
    CRTTIObject* valueB = nullptr;
    Get(a, valueA);
    Get(b, valueB);
    Set(a, valueB);
    Set(b, valueA);
    return true;
}

// ---- vectors of raw pointers -----------------------------------------------------------------

CRTTIFieldRawPtrContainer::CRTTIFieldRawPtrContainer()
{
    m_Type = ERTTIType::VECTOR_OF_RAW_PTRS;
    m_EditFlags = FRTTIEditFlags::CHECK_STATUS | FRTTIEditFlags::EXPANDABLE;
}

ksl::string CRTTIFieldRawPtrContainer::ConvertToString(const TVector& value) const
{
    ksl::string out;
    for (uint32_t i = 0; i < value.size(); ++i) {
        if (i != 0)
            out += " ";
        out += AddressText(value[i]);
    }
    return out;
}

bool CRTTIFieldRawPtrContainer::ConvertFromString(const CRTTIObject* owner, const char* text, TVector& value) const
{
    if (text == nullptr || text[0] == '\0')
        return true;
    TVector parsed(EMem::RTTI);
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
        void* address = ParseAddress(token.c_str());
        if (!Reachable(owner, address, *this))
            return false;
        parsed.push_back(static_cast<CRTTIObject*>(address));
    }
    for (CRTTIObject* o : parsed)
        value.push_back(o);
    return true;
}

ksl::string CRTTIFieldRawPtrContainer::ToString(const CRTTIObject* object) const
{
    TVector value(EMem::RTTI);
    Get(object, value);
    return ConvertToString(value);
}

void CRTTIFieldRawPtrContainer::FromString(CRTTIObject* object, const char* text) const
{
    if (object == nullptr)
        return;
    TVector value(EMem::RTTI);
    if (ConvertFromString(object, text, value))
        Set(object, value);
}

bool CRTTIFieldRawPtrContainer::CompareStringA(const CRTTIObject* object, const char* text) const
{
    return rtti_detail::TextEquals(ToString(object), text);
}

bool CRTTIFieldRawPtrContainer::Save(const CRTTIObject* object, fs::ifile& file) const
{
    TVector value(EMem::RTTI);
    Get(object, value);
    return rtti_detail::WriteCounted(file, value, [&](const CRTTIObject* element) {
        const uint64_t address = reinterpret_cast<uintptr_t>(element);
        return rtti_detail::WriteValueBytes(file, &address, 8);
    });
}

bool CRTTIFieldRawPtrContainer::Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool) const
{
    int32_t count = 0;
    if (!rtti_detail::ReadElementCount(file, 8, *this, count))
        return false;
    if (count <= 0)
        return true;
    ksl::vector<uint64_t> keys(EMem::RTTI);
    keys.resize(static_cast<uint32_t>(count));
    if (!rtti_detail::ReadValueBytes(file, keys.data(), 8 * static_cast<uint32_t>(count), *this))
        return false;
    resolver.AddReferences(object, this, keys);
    return true;
}

int CRTTIFieldRawPtrContainer::ToBuffer(const CRTTIObject*, void*, int) const { return 0; }
int CRTTIFieldRawPtrContainer::FromBuffer(CRTTIObject*, const void*, int) const { return 0; }
int CRTTIFieldRawPtrContainer::GetBufferDataSize(const CRTTIObject*) const { return 0; }

bool CRTTIFieldRawPtrContainer::Copy(CRTTIObject* destination, const CRTTIObject* source) const
{
    if (destination == nullptr || source == nullptr)
        return false;
    TVector value(EMem::RTTI);
    Get(source, value);
    Set(destination, value);
    return true;
}

bool CRTTIFieldRawPtrContainer::Exchange(CRTTIObject* a, CRTTIObject* b) const
{
    if (a == nullptr || b == nullptr)
        return false;
    TVector valueA(EMem::RTTI);
    TVector valueB(EMem::RTTI);
    Get(a, valueA);
    Get(b, valueB);
    Set(a, valueB);
    Set(b, valueA);
    return true;
}

// ---- selector ------------------------------------------------------------------------------

CRTTIFieldRawPtrSelector::CRTTIFieldRawPtrSelector() { m_Type = ERTTIType::RAW_PTR_SELECTOR; }

bool CRTTIFieldRawPtrSelector::ParseInitToken(char key, const char* value)
{
    if (key != 'm' && key != 'M')
        return CRTTIFieldRawPtr::ParseInitToken(key, value);
    const char* text = value != nullptr ? value : "";
    const char* dollar = std::strchr(text, '$');
    const char* args = dollar != nullptr ? dollar + 1 : text;
    const uint32_t nameLength = dollar != nullptr ? static_cast<uint32_t>(dollar - text) : 0;
    const uint32_t argsLength = static_cast<uint32_t>(std::strlen(args));
    if (nameLength > MAX_PART || argsLength > MAX_PART)
        LOG_FUNC(Log::ELevel::WARN, "RTTI", "CRTTIFieldRawPtrSelector::ParseInitToken",
                 "field '%s': method text longer than %u characters is cut\n", GetName(), MAX_PART);
    m_MethodName = ksl::string(text, nameLength < MAX_PART ? nameLength : MAX_PART);
    m_MethodArgs = ksl::string(args, argsLength < MAX_PART ? argsLength : MAX_PART);
    return true;
}

// ---- embedded object -----------------------------------------------------------------------

CRTTIFieldObject::CRTTIFieldObject() { m_Type = ERTTIType::OBJECT; }

bool CRTTIFieldObject::Save(const CRTTIObject* object, fs::ifile& file) const
{
    CRTTIObject* embedded = nullptr;
    Get(object, embedded);
    if (embedded != nullptr)
        return embedded->SaveFields(file, FRTTIFieldFlags::SERIALIZE);
    const CRTTIObject bare;
    return bare.SaveFields(file, FRTTIFieldFlags::SERIALIZE);
}

bool CRTTIFieldObject::Load(CRTTIObject* object, fs::ifile& file, IPtrResolver& resolver, bool flag) const
{
    CRTTIObject* embedded = nullptr;
    Get(object, embedded);
    if (embedded != nullptr)
        return embedded->LoadFields(file, resolver, flag);
    CRTTIObject bare;
    return bare.LoadFields(file, resolver, false);
}
