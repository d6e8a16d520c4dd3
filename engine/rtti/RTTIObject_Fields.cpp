// The field record of an object and object hierarchies built on it.
//
// Record: entries of (type byte, u16 name length, name, u32 value size,
// value), then the end byte 0xFF. The size is written as a placeholder and
// patched once the value is written, so the file must tell and seek. The
// reader never trusts the value's own form to end where the size says: after
// each entry it continues at entry start + size, so a field whose form
// changed cannot misread the rest of the record.
#include "FieldWalk.h"
#include "FieldForms.h"

#include "enginecore/rtti/PtrResolverDeferred.h"
#include "enginecore/rtti/RTTIField.h"
#include "enginecore/rtti/RTTIManager.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t END_BYTE = 0xFF;
/// Longest field name the reader takes; longer entries are skipped.
constexpr uint32_t MAX_NAME = 255;
/// Bytes of one hierarchy table entry at least (empty name and identity).
constexpr uint64_t MIN_TABLE_ENTRY = 2 + 8;

/// Whether a stored value of type `stored` may load into a field of `field`.
bool Accepts(ERTTIType::TYPE field, int stored)
{
    if (field == stored)
        return true;
    return (field == ERTTIType::LIST_OF_PTRS && stored == ERTTIType::VECTOR_OF_PTRS) ||
           (field == ERTTIType::VECTOR_OF_PTRS && stored == ERTTIType::LIST_OF_PTRS) ||
           (field == ERTTIType::TAG && stored == ERTTIType::STRING);
}

bool ReadExact(fs::ifile& file, void* data, uint64_t size) { return file.read(data, size) == size; }

bool Cut(const char* className, const char* what)
{
    LOG_FUNC(Log::ELevel::WARN, "RTTI", "CRTTIObject::LoadFields", "class '%s': field record cut short (%s)\n",
             className, what);
    return false;
}

} // namespace

bool CRTTIObject::SaveFieldVec(const ksl::vector<CRTTIField*>& fields, fs::ifile& file, int mode) const
{
    const uint32_t need = static_cast<uint32_t>(mode);
    for (const CRTTIField* field : fields) {
        if ((field->GetFlags() & need) != need || !ShouldSaveField(field))
            continue;
        // 0xFF ends a record: a field without a type code cannot be written.
        if (field->GetType() < 0 || field->GetType() >= END_BYTE) {
            LOG_FUNC(Log::ELevel::WARN, "RTTI", "CRTTIObject::SaveFields", "field '%s' has no type code; not saved\n",
                     field->GetName());
            continue;
        }
        const uint8_t type = static_cast<uint8_t>(field->GetType());
        const uint32_t placeholder = 0;
        const char* name = field->GetName();
        if (file.write(&type, 1) != 1 || !file.write_string(name, std::strlen(name)))
            return false;
        const uint64_t sizeAt = file.tell();
        if (file.write(&placeholder, 4) != 4)
            return false;
        const bool saved = field->Save(this, file);
        const uint64_t end = file.tell();
        const uint32_t size = static_cast<uint32_t>(end - sizeAt - 4);
        if (!file.seek(static_cast<int64_t>(sizeAt), EFSSeek::BEGIN) || file.write(&size, 4) != 4 ||
            !file.seek(static_cast<int64_t>(end), EFSSeek::BEGIN) || !saved)
            return false;
    }
    return true;
}

bool CRTTIObject::SaveFields(fs::ifile& file, int mode) const
{
    const CRTTI* start = GetRTTI();
    for (const CRTTI* cls = start; cls != nullptr; cls = cls->GetBaseClass(start))
        if (!SaveFieldVec(cls->GetFields(), file, mode))
            return false;
    return file.write(&END_BYTE, 1) == 1;
}

bool CRTTIObject::LoadFields(fs::ifile& file, IPtrResolver& resolver, bool notify)
{
    const CRTTI* cls = GetRTTI();
    const char* className = cls != nullptr ? cls->GetClassNameA() : "";
    for (;;) {
        uint8_t type = 0;
        if (!ReadExact(file, &type, 1))
            return Cut(className, "no end byte");
        if (type == END_BYTE)
            return true;
        uint16_t nameLength = 0;
        if (!ReadExact(file, &nameLength, 2))
            return Cut(className, "no name");
        char name[MAX_NAME + 1];
        const bool nameFits = nameLength <= MAX_NAME;
        if (nameFits) {
            if (!ReadExact(file, name, nameLength))
                return Cut(className, "name");
            name[nameLength] = '\0';
        }
        else {
            const uint64_t left = rtti_detail::BytesLeft(file);
            if ((left != fs::INVALID_SIZE && nameLength > left) || !file.seek(nameLength, EFSSeek::CURRENT))
                return Cut(className, "name");
        }
        uint32_t size = 0;
        if (!ReadExact(file, &size, 4))
            return Cut(className, "no value size");
        const uint64_t start = file.tell();
        const uint64_t left = rtti_detail::BytesLeft(file);
        if (left != fs::INVALID_SIZE && size > left) {
            LOG_FUNC(Log::ELevel::WARN, "RTTI", "CRTTIObject::LoadFields",
                     "class '%s': value of %u bytes runs past the end of the file; load ends\n", className, size);
            return false;
        }
        if (!nameFits) {
            LOG_FUNC(Log::ELevel::WARN, "RTTI", "CRTTIObject::LoadFields",
                     "class '%s': field name of %u bytes is too long; entry skipped\n", className,
                     static_cast<unsigned>(nameLength));
        }
        else {
            const CRTTIField* field = cls != nullptr ? cls->FindField(name) : nullptr;
            if (field == nullptr && cls != nullptr)
                field = cls->FindRenamedField(name);
            if (field != nullptr && Accepts(field->GetType(), type)) {
                field->Load(this, file, resolver, notify);
                if (notify)
                    OnFieldChanged(field);
            }
            else if (!OnFailedToLoadField(name, file, type, size)) {
                LOG_FUNC(Log::ELevel::WARN, "RTTI", "CRTTIObject::LoadFields",
                         "attribute '%s' not found in class '%s', data lost!!!\n", name, className);
            }
        }
        if (!file.seek(static_cast<int64_t>(start + size), EFSSeek::BEGIN))
            return Cut(className, "value");
    }
}

// ---- hierarchies -----------------------------------------------------------------------------

bool CRTTIObject::SaveObjectHierarchy(fs::ifile& file) const
{
    ksl::set<CRTTIObject*> reachable(EMem::RTTI);
    const_cast<CRTTIObject*>(this)->GetAllObjects(reachable, true);
    std::vector<const CRTTIObject*> objects;
    objects.push_back(this);
    for (CRTTIObject* o : reachable)
        if (o != this)
            objects.push_back(o);

    const uint32_t count = static_cast<uint32_t>(objects.size());
    if (file.write(&count, 4) != 4)
        return false;
    for (const CRTTIObject* o : objects) {
        const char* name = o->GetRTTI() != nullptr ? o->GetRTTI()->GetClassNameA() : "";
        const uint64_t identity = reinterpret_cast<uintptr_t>(o);
        if (!file.write_string(name, std::strlen(name)) || file.write(&identity, 8) != 8)
            return false;
    }
    for (const CRTTIObject* o : objects)
        if (!o->SaveFields(file, FRTTIFieldFlags::SERIALIZE))
            return false;
    return true;
}

namespace {

using TLoaded = std::vector<std::pair<CRTTIObject*, uint64_t>>;

CRTTIObject* FindLoaded(uint64_t address, void* context)
{
    for (const auto& entry : *static_cast<TLoaded*>(context))
        if (entry.second == address)
            return entry.first;
    return nullptr;
}

CRTTIObject* Abandon(TLoaded& loaded)
{
    for (auto& entry : loaded)
        delete entry.first;
    loaded.clear();
    return nullptr;
}

} // namespace

CRTTIObject* CRTTIObject::LoadObjectHierarchy(fs::ifile& file, bool notify)
{
    static const char* const FUNC = "CRTTIObject::LoadObjectHierarchy";
    uint32_t count = 0;
    if (!ReadExact(file, &count, 4)) {
        LOG_FUNC(Log::ELevel::ERRR, "RTTI", FUNC, "no object count\n");
        return nullptr;
    }
    if (count == 0)
        return nullptr;
    const uint64_t left = rtti_detail::BytesLeft(file);
    if (left != fs::INVALID_SIZE && uint64_t(count) * MIN_TABLE_ENTRY > left) {
        LOG_FUNC(Log::ELevel::ERRR, "RTTI", FUNC, "%u objects announced, the file holds %llu bytes\n", count,
                 static_cast<unsigned long long>(left));
        return nullptr;
    }

    TLoaded loaded;
    loaded.reserve(count);
    CRTTIManager* manager = GetRTTIManager();
    for (uint32_t i = 0; i < count; ++i) {
        ksl::string name;
        file.clear_stream_error();
        file >> name;
        if (file.stream_error()) {
            LOG_FUNC(Log::ELevel::ERRR, "RTTI", FUNC, "class name %u unreadable\n", i);
            return Abandon(loaded);
        }
        const CRTTI* cls = manager != nullptr ? manager->FindClass(name.c_str()) : nullptr;
        if (cls == nullptr) {
            LOG_FUNC(Log::ELevel::ERRR, "RTTI", FUNC, "Unknown class '%s'\n", name.c_str());
            return Abandon(loaded);
        }
        CRTTIObject* object = cls->CreateInstance();
        if (object == nullptr) {
            LOG_FUNC(Log::ELevel::ERRR, "RTTI", FUNC,
                     "Instance of class '%s' couldn't be created (wrong RTTI macro?)\n", name.c_str());
            return Abandon(loaded);
        }
        loaded.emplace_back(object, 0);
        if (!ReadExact(file, &loaded.back().second, 8)) {
            LOG_FUNC(Log::ELevel::ERRR, "RTTI", FUNC, "identity of object %u unreadable\n", i);
            return Abandon(loaded);
        }
    }

    std::unique_ptr<CPtrResolverDeferred> resolver(CreatePtrResolverDeferred());
    if (resolver == nullptr)
        return Abandon(loaded);
    for (auto& entry : loaded)
        if (!entry.first->LoadFields(file, *resolver, notify)) {
            LOG_FUNC(Log::ELevel::ERRR, "RTTI", FUNC, "field record of a '%s' unreadable\n",
                     entry.first->GetRTTI() != nullptr ? entry.first->GetRTTI()->GetClassNameA() : "");
            return Abandon(loaded);
        }
    // Only raw pointers are relinked; references to game objects by id have
    // no meaning inside a hierarchy and are dropped.
    resolver->Resolve(nullptr, FindLoaded, &loaded);
    return loaded.front().first;
}
