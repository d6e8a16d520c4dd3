// Object-group images: writing the two buffers, reading them back with
// every size checked, re-creating the objects in their level and releasing
// them as a group.
#include "enginecore/gamescript/GSSerializer.h"

#include "enginecore/factory/Factory.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/level/Level.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIManager.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t MAX_NAME = 1024;

void* AlignedAllocate(size_t size, size_t alignment)
{
    return ::operator new(size, std::align_val_t(alignment), std::nothrow);
}
void AlignedFree(void* block) { ::operator delete(block, std::align_val_t(8)); }

void PutBytes(ksl::vector<uint8_t>& out, const void* data, uint32_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < size; ++i)
        out.push_back(bytes[i]);
}
void PutU32(ksl::vector<uint8_t>& out, uint32_t value) { PutBytes(out, &value, sizeof(value)); }
void PutText(ksl::vector<uint8_t>& out, const char* text)
{
    const uint32_t n = text != nullptr ? uint32_t(std::strlen(text)) : 0;
    PutU32(out, n);
    PutBytes(out, text, n);
}
/// Writes the buffer's size (the bytes after the prefix) into its first four bytes.
void CloseBuffer(ksl::vector<uint8_t>& out)
{
    const uint32_t size = out.size() - 4;
    std::memcpy(out.data() + 0, &size, sizeof(size));
}

bool ReadU32(fs::ifile& file, uint32_t& value) { return file.read(&value, sizeof(value)) == sizeof(value); }

/// A bounded cursor over the image.
struct SCursor {
    const uint8_t* m_Data;
    uint32_t m_Size;
    uint32_t m_At;

    bool U32(uint32_t& value)
    {
        if (m_Size - m_At < sizeof(value))
            return false;
        std::memcpy(&value, m_Data + m_At, sizeof(value));
        m_At += sizeof(value);
        return true;
    }
    bool Text(char* out, uint32_t outSize)
    {
        uint32_t n = 0;
        if (!U32(n) || n >= outSize || n > m_Size - m_At)
            return false;
        std::memcpy(out, m_Data + m_At, n);
        out[n] = '\0';
        m_At += n;
        return true;
    }
};

} // namespace

CGSSerializer::CGSSerializer(int32_t platform, CLevel* level)
    : m_Platform(platform), m_Level(level), m_Allocate(&AlignedAllocate), m_Free(&AlignedFree)
{
}

CGSSerializer::~CGSSerializer() { ReleaseObjects(); }

void CGSSerializer::SetAllocator(TAllocate allocate, TFree release)
{
    m_Allocate = allocate != nullptr ? allocate : &AlignedAllocate;
    m_Free = release != nullptr ? release : &AlignedFree;
}

bool CGSSerializer::Serialize(const ksl::vector<CGSObject*>& objects, ksl::vector<uint8_t>& header,
                              ksl::vector<uint8_t>& body)
{
    header.clear();
    body.clear();
    PutU32(header, 0);
    PutU32(body, 0);
    uint32_t count = 0;
    for (CGSObject* object : objects) {
        if (object == nullptr)
            continue;
        const CRTTI* cls = object->GetRTTI();
        if (cls == nullptr || cls->GetClassNameA() == nullptr) {
            LOG_FUNC(Log::ELevel::ERRR, "GSSerializer", "CGSSerializer::Serialize", "Object %d has no class\n",
                     object->GetID());
            return false;
        }
        PutText(body, cls->GetClassNameA());
        PutText(body, object->GetName());
        ++count;
    }
    PutU32(header, MAGIC);
    PutU32(header, uint32_t(m_Platform));
    PutU32(header, count);
    CloseBuffer(header);
    CloseBuffer(body);
    return true;
}

bool CGSSerializer::Load(fs::ifile& file, ksl::vector<CGSObject*>* created)
{
    ReleaseObjects();
    uint32_t headerSize = 0;
    if (!ReadU32(file, headerSize) || headerSize < 12 || headerSize > MAX_BUFFER) {
        LOG_FUNC(Log::ELevel::ERRR, "GSSerializer", "CGSSerializer::Load", "%s: not an object image\n",
                 file.name() != nullptr ? file.name() : "");
        return false;
    }
    uint8_t headerBytes[12];
    if (file.read(headerBytes, sizeof(headerBytes)) != sizeof(headerBytes) ||
        !file.seek(int64_t(headerSize) - int64_t(sizeof(headerBytes)), EFSSeek::CURRENT)) {
        LOG_FUNC(Log::ELevel::ERRR, "GSSerializer", "CGSSerializer::Load", "%s: header is cut\n",
                 file.name() != nullptr ? file.name() : "");
        return false;
    }
    uint32_t magic = 0;
    std::memcpy(&magic, headerBytes, sizeof(magic));
    uint32_t bodySize = 0;
    if (magic != MAGIC || !ReadU32(file, bodySize) || bodySize > MAX_BUFFER) {
        LOG_FUNC(Log::ELevel::ERRR, "GSSerializer", "CGSSerializer::Load", "%s: not an object image\n",
                 file.name() != nullptr ? file.name() : "");
        return false;
    }
    m_Image = static_cast<uint8_t*>(m_Allocate(size_t(sizeof(headerBytes)) + bodySize, 8));
    if (m_Image == nullptr) {
        m_AllocationFailed = true;
        LOG_FUNC(Log::ELevel::ERRR, "GSSerializer", "CGSSerializer::Load", "%s: no memory for %u bytes\n",
                 file.name() != nullptr ? file.name() : "", bodySize);
        return false;
    }
    std::memcpy(m_Image, headerBytes, sizeof(headerBytes));
    m_HeaderSize = sizeof(headerBytes);
    m_ImageSize = m_HeaderSize + bodySize;
    if (file.read(m_Image + m_HeaderSize, bodySize) != bodySize) {
        LOG_FUNC(Log::ELevel::ERRR, "GSSerializer", "CGSSerializer::Load", "%s: object records are cut\n",
                 file.name() != nullptr ? file.name() : "");
        ReleaseObjects();
        return false;
    }
    return ParseImage(created);
}

bool CGSSerializer::ParseImage(ksl::vector<CGSObject*>* created)
{
    uint32_t platform = 0;
    uint32_t count = 0;
    std::memcpy(&platform, m_Image + 4, sizeof(platform));
    std::memcpy(&count, m_Image + 8, sizeof(count));
    m_Platform = int32_t(platform);
    CFactoryBind* factory = GetFactory();
    SCursor cursor{m_Image + m_HeaderSize, m_ImageSize - m_HeaderSize, 0};
    for (uint32_t i = 0; i < count; ++i) {
        char className[MAX_NAME];
        char objectName[MAX_NAME];
        if (!cursor.Text(className, sizeof(className)) || !cursor.Text(objectName, sizeof(objectName))) {
            LOG_FUNC(Log::ELevel::ERRR, "GSSerializer", "CGSSerializer::Load", "Object record %u of %u is bad\n", i,
                     count);
            return false;
        }
        const CRTTI* cls = GetRTTIManager()->FindClass(className);
        if (cls == nullptr || factory == nullptr) {
            LOG_FUNC(Log::ELevel::ERRR, "GSSerializer", "CGSSerializer::Load", "Class %s of object %u is unknown\n",
                     className, i);
            continue;
        }
        CGSObject* object = factory->CFactory::CreateObject(cls, nullptr, false, CFactory::NO_GROUP,
                                                            CFactory::NO_REPLICATION_ID, false);
        if (object == nullptr)
            continue;
        if (m_Level != nullptr) {
            object->SetLevel(m_Level, m_Level->TakeNextObjectID());
            m_Level->RegisterObjectID(object);
        }
        if (objectName[0] != '\0')
            object->SetName(objectName);
        if (IGSObject* game = object->GetGameObject()) {
            IGSObject* parent = m_Level != nullptr ? m_Level->GetGameObject() : nullptr;
            game->OnPreCreate(parent);
            game->OnCreate(parent);
            game->OnPostCreate(parent);
        }
        m_Objects.push_back(object);
        if (created != nullptr)
            created->push_back(object);
    }
    return true;
}

void CGSSerializer::ReleaseObjects()
{
    CFactoryBind* factory = GetFactory();
    for (uint32_t i = m_Objects.size(); i-- > 0;)
        if (factory != nullptr)
            factory->CFactory::DestroyObject(m_Objects[i]);
    m_Objects.clear();
    if (m_Image != nullptr)
        m_Free(m_Image);
    m_Image = nullptr;
    m_ImageSize = 0;
    m_HeaderSize = 0;
}
