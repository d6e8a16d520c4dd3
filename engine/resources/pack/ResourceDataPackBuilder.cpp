// The pack builder's in-memory side: types, resources, parts and lookups.
#include "enginecore/resources/ResourceDataPackBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "PackLog.h"
#include "enginecore/kernel/resources/ResourceTypes.h"

CResourceDataPackBuilder::CResourceDataPackBuilder() = default;

CResourceDataPackBuilder::~CResourceDataPackBuilder() { Clear(); }

void CResourceDataPackBuilder::ErrorText(ksl::string_base<char>& out, int32_t code)
{
    switch (code) {
    case 0: out.assign("No error - Okay"); return;
    case -1: out.assign("Cannot create pack file - check if file is not in use"); return;
    case -2: out.assign("Write error - check free disk space"); return;
    case -3: out.assign("Not enough disk space"); return;
    case -4: out.assign("Data compression error"); return;
    case -5: out.assign("Unsupported function"); return;
    case -6: out.assign("Cannot open pack file"); return;
    case -7: out.assign("Cannot read from file"); return;
    default: {
        char text[48];
        std::snprintf(text, sizeof(text), "Unknown error '%d'", int(code));
        out.assign(text);
        return;
    }
    }
}

void CResourceDataPackBuilder::Release() { delete this; }

void CResourceDataPackBuilder::FreePart(SRDPBuilderPart& part)
{
    if (part.m_DataFlags & SRDPBuilderPart::OWNED)
        std::free(part.m_Data);
    part.m_Data = nullptr;
    part.m_DataFlags &= ~SRDPBuilderPart::OWNED;
}

void CResourceDataPackBuilder::Clear()
{
    for (SRDPBuilderResource& r : m_Resources)
        for (SRDPBuilderPart& p : r.m_Parts)
            FreePart(p);
    m_Resources.clear();
    m_Types.clear();
}

void CResourceDataPackBuilder::SetProgressCallback(RDPProgressCallback callback, void* user)
{
    m_Callback = callback;
    m_CallbackUser = user;
}

void CResourceDataPackBuilder::Progress(int32_t stage, uintptr_t value)
{
    if (m_Callback != nullptr)
        m_Callback(m_CallbackUser, stage, value);
}

int32_t CResourceDataPackBuilder::Create(const char* path, RDPProgressCallback callback, void* user, uint32_t flags,
                                         uint32_t alignment)
{
    m_Path.assign(path != nullptr ? path : "");
    m_Callback = callback;
    m_CallbackUser = user;
    m_Flags = flags & ~4u;
    m_Alignment = alignment == 0 ? 2048 : alignment;
    Progress(0, 0);
    return 0;
}

void CResourceDataPackBuilder::SetPath(const char* path) { m_Path.assign(path != nullptr ? path : ""); }

uint32_t CResourceDataPackBuilder::CompressionMethod() const
{
    if (m_Flags & (FRDPBuilder::ZLIB_BEST | FRDPBuilder::ZLIB_FAST))
        return ERDPCompression::ZLIB;
    if (m_Flags & FRDPBuilder::LZMA)
        return ERDPCompression::LZMA;
    return ERDPCompression::NONE;
}

RDPResourceTypeHeader* CResourceDataPackBuilder::FindType(uint32_t typeId)
{
    for (RDPResourceTypeHeader& t : m_Types)
        if (t.TypeId() == (typeId & 0xFF))
            return &t;
    return nullptr;
}

RDPResourceTypeHeader* CResourceDataPackBuilder::FindOrCreateType(uint32_t typeId)
{
    if (RDPResourceTypeHeader* t = FindType(typeId))
        return t;
    RDPResourceTypeHeader t{};
    t.m_Flags = (typeId & 0xFF) | (4u << 16) | (uint32_t(ERDPStorage::COMPRESSED_TYPE) << 24);
    t.m_Version = GetResourceTypeVersion(typeId & 0xFF, int32_t(m_Flags >> 28));
    m_Types.push_back(t);
    return &m_Types.back();
}

RDPResourceTypeHeader* CResourceDataPackBuilder::TypeAt(int32_t index)
{
    return (index >= 0 && size_t(index) < m_Types.size()) ? &m_Types[index] : nullptr;
}

RDPResourceTypeHeader* CResourceDataPackBuilder::SetTypeAlignment(uint32_t typeId, uint32_t alignment)
{
    RDPResourceTypeHeader* t = FindOrCreateType(typeId);
    // An alignment of 0 means none (1 byte): the 5-bit field cannot hold a
    // "no value" mark without meaning 2^31.
    uint32_t log2 = 0;
    for (uint32_t a = alignment; a > 1; a >>= 1)
        ++log2;
    t->m_Flags = (t->m_Flags & ~(0x1Fu << 16)) | (log2 << 16);
    return t;
}

RDPResourceTypeHeader* CResourceDataPackBuilder::SetTypeStorage(uint32_t typeId, uint32_t mode)
{
    RDPResourceTypeHeader* t = FindOrCreateType(typeId);
    t->m_Flags = (t->m_Flags & ~(0xFu << 24)) | ((mode & 0xF) << 24);
    return t;
}

RDPResourceTypeHeader* CResourceDataPackBuilder::SetTypeDedupe(uint32_t typeId, bool on)
{
    RDPResourceTypeHeader* t = FindOrCreateType(typeId);
    t->m_Flags =
        on ? (t->m_Flags | RDPResourceTypeHeader::FLAG_NONDUP) : (t->m_Flags & ~RDPResourceTypeHeader::FLAG_NONDUP);
    return t;
}

RDPResourceTypeHeader* CResourceDataPackBuilder::SetTypeOnDemand(uint32_t typeId, bool on)
{
    RDPResourceTypeHeader* t = FindOrCreateType(typeId);
    t->m_Flags =
        on ? (t->m_Flags | RDPResourceTypeHeader::FLAG_ONDEMAND) : (t->m_Flags & ~RDPResourceTypeHeader::FLAG_ONDEMAND);
    return t;
}

int32_t CResourceDataPackBuilder::AddLogicalResource(uint32_t typeId, bool compilerFlag)
{
    SRDPBuilderResource r;
    r.m_Word = ((typeId & 0xFF) << 24) | (compilerFlag ? RDPLogicalResource::COMPILER : 0) | (7u << 18);
    m_Resources.push_back(std::move(r));
    return int32_t(m_Resources.size() - 1);
}

int32_t CResourceDataPackBuilder::FindLogicalResource(uint32_t typeId, const char* name, int32_t n)
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < m_Resources.size(); ++i) {
        const SRDPBuilderResource& r = m_Resources[i];
        if (typeId != 0 && (r.m_Word >> 24) != (typeId & 0xFF))
            continue;
        if (strcasecmp(r.m_Name.c_str(), name) != 0)
            continue;
        if (n-- == 0)
            return int32_t(i);
    }
    return -1;
}

void CResourceDataPackBuilder::SetLogicalResourceName(int32_t index, const char* name)
{
    if (SRDPBuilderResource* r = LogicalResourceAt(index))
        r->m_Name.assign(name != nullptr ? name : "");
}

void CResourceDataPackBuilder::SetLogicalResourceEnabled(int32_t index, bool enabled)
{
    if (SRDPBuilderResource* r = LogicalResourceAt(index))
        r->m_Word = enabled ? (r->m_Word & ~RDPLogicalResource::HIDDEN) : (r->m_Word | RDPLogicalResource::HIDDEN);
}

int32_t CResourceDataPackBuilder::AddPhysicalResource(int32_t logical, uint32_t typeId, void* data, uint32_t size,
                                                      uint32_t mode)
{
    SRDPBuilderResource* r = LogicalResourceAt(logical);
    if (r == nullptr)
        return -1;
    // The file's part count holds 1 to 8: a ninth part could not be read back.
    if (r->m_Parts.size() >= MAX_PARTS) {
        RP_ERRR("CResourceDataPackBuilder::AddPhysicalResource: resource '%s' cannot hold more than %u parts\n",
                r->m_Name.c_str(), MAX_PARTS);
        return -1;
    }
    SRDPBuilderPart part;
    part.m_TypeId = typeId & 0xFF;
    part.m_DataLength = size;
    if ((mode & (FRDPData::TAKE | FRDPData::BORROW)) == 0) {
        if (data != nullptr) {
            part.m_Data = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
            if (part.m_Data == nullptr) {
                LOG_LINE(Log::ELevel::FATL, "EXIT",
                         "CResourceDataPackBuilder::AddPhysicalResource Cannot allocate %i bytes of memory!",
                         int(size));
                return -1; // only reached when the fatal line is filtered away
            }
            std::memcpy(part.m_Data, data, size);
            part.m_DataFlags = SRDPBuilderPart::OWNED;
        }
    }
    else {
        part.m_Data = static_cast<uint8_t*>(data);
        if ((mode & FRDPData::BORROW) == 0)
            part.m_DataFlags = SRDPBuilderPart::OWNED;
        else if (mode & FRDPData::PLACEHOLDER)
            part.m_DataFlags = SRDPBuilderPart::PLACEHOLDER;
    }
    r->m_Parts.push_back(part);
    return int32_t(r->m_Parts.size() - 1);
}

int32_t CResourceDataPackBuilder::AddResource(uint32_t typeId, const char* name, const void* data, uint32_t size,
                                              bool replace, int32_t* index)
{
    if (replace) {
        const int32_t old = FindLogicalResource(typeId, name, 0);
        if (old >= 0)
            RemoveLogicalResource(old);
    }
    const int32_t i = AddLogicalResource(typeId, false);
    SetLogicalResourceName(i, name);
    AddPhysicalResource(i, typeId, const_cast<void*>(data), size, FRDPData::COPY);
    if (index != nullptr)
        *index = i;
    return 0;
}

void CResourceDataPackBuilder::RemoveLogicalResource(int32_t index)
{
    SRDPBuilderResource* r = LogicalResourceAt(index);
    if (r == nullptr)
        return;
    for (SRDPBuilderPart& p : r->m_Parts)
        FreePart(p);
    m_Resources.erase(m_Resources.begin() + index);
}

const RDPMainHeader* CResourceDataPackBuilder::GetHeader() { return &m_Header; }

int32_t CResourceDataPackBuilder::GetLogicalResourceCount() { return int32_t(m_Resources.size()); }

SRDPBuilderResource* CResourceDataPackBuilder::LogicalResourceAt(int32_t index)
{
    return (index >= 0 && size_t(index) < m_Resources.size()) ? &m_Resources[index] : nullptr;
}

const SRDPBuilderResource* CResourceDataPackBuilder::LogicalResourceAt(int32_t index) const
{
    return (index >= 0 && size_t(index) < m_Resources.size()) ? &m_Resources[index] : nullptr;
}

const char* CResourceDataPackBuilder::LogicalResourceName(int32_t index)
{
    const SRDPBuilderResource* r = LogicalResourceAt(index);
    return r != nullptr ? r->m_Name.c_str() : "";
}

SRDPBuilderPart* CResourceDataPackBuilder::PartOf(SRDPBuilderResource* resource, int32_t part)
{
    if (resource == nullptr || part < 0 || size_t(part) >= resource->m_Parts.size())
        return nullptr;
    return &resource->m_Parts[part];
}

SRDPBuilderPart* CResourceDataPackBuilder::PartAt(int32_t logical, int32_t part)
{
    return PartOf(LogicalResourceAt(logical), part);
}

int32_t CResourceDataPackBuilder::FindPartIndexOfType(const SRDPBuilderResource* resource, uint32_t typeId, int32_t n)
{
    if (resource == nullptr)
        return -1;
    for (size_t i = 0; i < resource->m_Parts.size(); ++i)
        if (resource->m_Parts[i].m_TypeId == (typeId & 0xFF) && n-- == 0)
            return int32_t(i);
    return -1;
}

uint32_t CResourceDataPackBuilder::LogicalResourceDataSize(int32_t index)
{
    const SRDPBuilderResource* r = LogicalResourceAt(index);
    uint32_t sum = 0;
    if (r != nullptr)
        for (const SRDPBuilderPart& p : r->m_Parts)
            sum += p.m_Header.m_Size;
    return sum;
}

RDPResourceTypeHeader* CResourceDataPackBuilder::TypeOfPart(const SRDPBuilderPart* part)
{
    return part != nullptr ? TypeAt(part->m_Header.m_TypeIndex) : nullptr;
}

uint8_t* CResourceDataPackBuilder::PartData(int32_t logical, int32_t part)
{
    const SRDPBuilderPart* p = PartAt(logical, part);
    return p != nullptr ? p->m_Data : nullptr;
}

uint8_t* CResourceDataPackBuilder::PartDataByPointer(const SRDPBuilderPart* part)
{
    if (part == nullptr)
        return nullptr;
    const SRDPBuilderResource* r = LogicalResourceAt(part->m_Header.m_LogicalIndex);
    if (r == nullptr)
        return nullptr;
    for (const SRDPBuilderPart& p : r->m_Parts)
        if (&p == part)
            return p.m_Data;
    return nullptr;
}

CResourceDataPackBuilder* CreateDataPackBuilder() { return new (std::nothrow) CResourceDataPackBuilder(); }
