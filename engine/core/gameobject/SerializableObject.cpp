// Object records: saving, the bounded chunk loop and re-creation by class name.
#include "enginecore/gameobject/SerializableObject.h"

#include "enginecore/factory/Factory.h"
#include "enginecore/gameobject/EditorData.h"
#include "enginecore/gameobject/ObjectChunks.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/kernel/ClassWriter.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIManager.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {
CRTTI* s_RTTI = nullptr;
ksl::list<CGSObject*>* s_LoadedList = nullptr;
IPtrResolver* s_PtrResolver = nullptr;
CSerializableObject::TClassResolver s_ClassResolver = nullptr;
std::mutex s_RawChunkLock;

struct SFallback {
    int32_t m_EngineClass;
    const char* m_Game;
    const char* m_Editor;
};
constexpr SFallback FALLBACKS[] = {
    {1, "GameObject", "GameObject"},
    {0x1000, "Level", nullptr},
    {0x4000, "ControlObject", "EditorRenderableObject"},
    {0x4001, "ModelObject", "ModelObject"},
    {0x4002, "LightObject", "LightObject"},
    {0x4003, "MarkerObject", "MarkerObject"},
    {0x4004, "SelectionObject", "SelectionObject"},
    {0x4006, "LodObject", "LodObject"},
    {0x5003, "TerrainObject", "TerrainObject"},
    {0xD007, "Movie", "Movie"},
};
constexpr int32_t DEFAULT_ENGINE_CLASS = 0x4001;

/// End of a span of `size` bytes from `start`, bounded by the file.
uint64_t SpanEnd(fs::ifile* file, uint64_t start, int64_t size)
{
    uint64_t end = start + static_cast<uint64_t>(size > 0 ? size : 0);
    const uint64_t length = file->length();
    if (length != fs::INVALID_SIZE && end > length)
        end = length;
    return end;
}

void SeekTo(fs::ifile* file, uint64_t pos) { file->seek(static_cast<int64_t>(pos), EFSSeek::BEGIN); }

void WriteInt32(fs::ifile* file, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    file->write(b, 4);
}

/// An answer of the editor's resolver that later records of the name reuse.
struct SResolverAnswer {
    ksl::string m_Name;
    ksl::string m_Replacement;
    int32_t m_Code;
};
std::vector<SResolverAnswer>& ResolverAnswers()
{
    static std::vector<SResolverAnswer> s_Answers;
    return s_Answers;
}

int32_t AskClassResolver(const char* name, int32_t engineClassId, ksl::string& replacement)
{
    for (const SResolverAnswer& a : ResolverAnswers())
        if (a.m_Code != 0 && std::strcmp(a.m_Name.c_str(), name) == 0) {
            replacement = a.m_Replacement;
            return a.m_Code;
        }
    if (s_ClassResolver == nullptr)
        return 0;
    const int32_t code = s_ClassResolver(name, engineClassId, replacement);
    if (code == 2 || code == 4 || code == 6)
        ResolverAnswers().push_back({ksl::string(name), replacement, code});
    return code;
}

const CRTTI* ResolveClass(const char* name, int32_t engineClassId, CGSObject* owner)
{
    CRTTIManager* registry = GetRTTIManager();
    const CRTTI* cls = registry->FindClass(name);
    if (cls == nullptr && owner != nullptr && owner->FromClass(int32_t(0x9000)))
        cls = registry->FindScriptClass("Level");
    if (cls != nullptr)
        return cls;
    if (!CGameObject::IsEditorMode()) {
        const char* fallback = CSerializableObject::FallbackClassName(engineClassId, false);
        return fallback != nullptr ? registry->FindClass(fallback) : nullptr;
    }
    ksl::string replacement;
    const int32_t answer = AskClassResolver(name, engineClassId, replacement);
    if (answer == 1 || answer == 2)
        return registry->FindClass(replacement.c_str());
    if (answer == 5 || answer == 6) {
        const char* fallback = CSerializableObject::FallbackClassName(engineClassId, true);
        return fallback != nullptr ? registry->FindClass(fallback) : nullptr;
    }
    return nullptr;
}
} // namespace

void CSerializableObject::ClassWriterSave(IClassWriter* writer, bool flag) const
{
    if (writer == nullptr)
        return;
    ClassWriterClassGuard block = writer->BeginClass(CLASS_ID, 24, 0, flag ? 5 : 1, 8);
    CGameObject::ClassWriterSave(writer, true);
    writer->WriteInt8(static_cast<unsigned char>(m_Serializable ? 1 : 0));
    writer->WriteInt8(static_cast<unsigned char>(m_Loaded ? 1 : 0));
}

const CRTTI* CSerializableObject::GetRTTI() const { return s_RTTI; }
const CRTTI* CSerializableObject::GetEngineRTTI() const { return s_RTTI; }

void CSerializableObject::Load(fs::ifile* file, int32_t size)
{
    LoadChunks(file, size);
    m_Loaded = true;
}

bool CSerializableObject::LoadChunk(fs::ifile* file, uint16_t id, int32_t length)
{
    (void)file;
    (void)id;
    (void)length;
    return false;
}

bool CSerializableObject::LoadChunks(fs::ifile* file, int32_t total)
{
    if (total <= 0)
        return true;
    const uint64_t start = file->tell();
    const uint64_t end = SpanEnd(file, start, total);
    uint64_t pos = start;
    while (pos < start + static_cast<uint64_t>(total)) {
        const uint64_t left = end > pos ? end - pos : 0;
        uint16_t id = 0;
        const int32_t length = left >= 6 ? ChunkLoadHeader(file, &id) : -1;
        if (left < 6 || length < 0 || static_cast<uint64_t>(length) > left - 6) {
            LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CSerializableObject::LoadChunks",
                     "Damaged chunk %u (length %d) at file position %llu: %llu bytes left in the record\n",
                     static_cast<unsigned>(id), length, static_cast<unsigned long long>(pos),
                     static_cast<unsigned long long>(left));
            SeekTo(file, end);
            return false;
        }
        const uint64_t dataStart = pos + 6;
        CEditorData* editor = GetEditorData();
        if (editor != nullptr && id >= EObjectChunk::FIRST_FOREIGN) {
            std::lock_guard<std::mutex> lock(s_RawChunkLock);
            ksl::vector<uint8_t> raw;
            raw.resize(static_cast<uint32_t>(length) + 6);
            SeekTo(file, pos);
            if (file->read(raw.data(), raw.size()) == raw.size())
                editor->AddRawChunk(static_cast<ksl::vector<uint8_t>&&>(raw));
            SeekTo(file, dataStart);
        }
        LoadChunk(file, id, length);
        // Wherever the class left the file, the next chunk starts after this one.
        pos = dataStart + static_cast<uint64_t>(length);
        SeekTo(file, pos);
    }
    return true;
}

void CSerializableObject::Save(fs::ifile* file)
{
    const CRTTI* cls = GetRTTI();
    const CRTTI* engine = cls != nullptr ? (cls->GetNativeClass() != nullptr ? cls->GetNativeClass() : cls) : nullptr;
    if (engine != nullptr && engine->FromClass(CGSObject::CLASS_ID)) {
        ChunkSaveStart(file, EObjectChunk::CLASS_NAME);
        const char* name = cls->GetClassNameA();
        file->write_string(name != nullptr ? name : "", name != nullptr ? std::strlen(name) : 0);
        ChunkSaveEnd(file, EObjectChunk::CLASS_NAME);
    }
    ChunkSaveStart(file, EObjectChunk::ENGINE_CLASS);
    WriteInt32(file, engine != nullptr ? engine->GetClassID() : 0);
    ChunkSaveEnd(file, EObjectChunk::ENGINE_CLASS);
    SaveChunks(file);
    const CEditorData* editor = GetEditorData();
    if (editor != nullptr)
        for (const ksl::vector<uint8_t>& raw : editor->GetRawChunks())
            file->write(raw.data(), raw.size());
}

void CSerializableObject::SaveChunks(fs::ifile* file) { (void)file; }

const char* CSerializableObject::FallbackClassName(int32_t engineClassId, bool editorColumn)
{
    for (const SFallback& f : FALLBACKS)
        if (f.m_EngineClass == engineClassId)
            return editorColumn ? f.m_Editor : f.m_Game;
    return nullptr;
}

CGSObject* CSerializableObject::LoadObject(fs::ifile* file, int32_t size, const CRTTI* expected, CGSObject* owner,
                                           const CRTTI* required)
{
    const uint64_t recordStart = file->tell();
    const uint64_t recordEnd = SpanEnd(file, recordStart, size);
    uint16_t id = 0;
    const int32_t nameLength = size >= 6 ? ChunkLoadHeader(file, &id) : -1;
    if ((id != EObjectChunk::CLASS_NAME && id != EObjectChunk::CLASS_NAME_OLD) || nameLength < 0 ||
        recordStart + 6 + static_cast<uint64_t>(nameLength) > recordEnd) {
        // A damaged record is skipped: the next record may still load.
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CSerializableObject::LoadObject",
                 "No chunk with object's class name at file position %llu\n",
                 static_cast<unsigned long long>(recordStart));
        SeekTo(file, recordEnd);
        return nullptr;
    }
    ksl::string name;
    freadstringstl2(file, name);
    const uint64_t afterName = recordStart + 6 + static_cast<uint64_t>(nameLength);
    SeekTo(file, afterName);

    int32_t engineClassId = DEFAULT_ENGINE_CLASS;
    uint16_t nextId = 0;
    const int32_t nextLength = recordEnd - afterName >= 6 ? ChunkLoadHeader(file, &nextId) : -1;
    if (nextLength >= 4 && nextId == EObjectChunk::ENGINE_CLASS) {
        uint8_t b[4] = {};
        file->read(b, 4);
        engineClassId = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
    }
    SeekTo(file, afterName);

    const CRTTI* cls = ResolveClass(name.c_str(), engineClassId, owner);
    const int32_t remaining = static_cast<int32_t>(recordEnd - afterName);
    if (cls == nullptr) {
        LOG_LINE(Log::ELevel::WARN, "CLOG",
                 "WARNING: Nieznana klasa obiektu %s w chunku CHK_GSOBJECT na pozycji pliku %i\n", name.c_str(),
                 static_cast<int32_t>(recordStart));
        SeekTo(file, recordEnd);
        return nullptr;
    }
    if (required != nullptr && !cls->FromClassOrInterface(required)) {
        SeekTo(file, recordEnd);
        return nullptr;
    }
    CFactory* factory = GetFactory();
    CGSObject* object = factory != nullptr ? factory->CreateObject(cls, owner, true, CFactory::NO_GROUP,
                                                                   CFactory::NO_REPLICATION_ID, true)
                                           : nullptr;
    if (object == nullptr) {
        SeekTo(file, recordEnd);
        return nullptr;
    }
    if (expected != nullptr && !object->FromClass(expected)) {
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CSerializableObject::LoadObject",
                 "Obiekt klasy '%s' zostal usuniety, bo nie byl obiektem spodziewanej klasy\n", cls->GetClassNameA());
        factory->DestroyObject(object);
        SeekTo(file, recordEnd);
        return nullptr;
    }
    object->SetFlags(FGSObject::LOADED);
    object->Load(file, remaining);
    SeekTo(file, recordEnd);
    if (s_LoadedList != nullptr)
        s_LoadedList->push_back(object);
    return object;
}

ksl::list<CGSObject*>* CSerializableObject::GetLoadedGSObjectsList() { return s_LoadedList; }
void CSerializableObject::SetLoadedGSObjectsList(ksl::list<CGSObject*>* list) { s_LoadedList = list; }
IPtrResolver* CSerializableObject::GetFieldPtrResolver() { return s_PtrResolver; }
void CSerializableObject::SetFieldPtrResolver(IPtrResolver* resolver) { s_PtrResolver = resolver; }
void CSerializableObject::SetClassResolver(TClassResolver resolver)
{
    s_ClassResolver = resolver;
    ResolverAnswers().clear();
}
const CRTTI* CSerializableObject::GetStaticRTTI() { return s_RTTI; }
void CSerializableObject::SetStaticRTTI(CRTTI* rtti) { s_RTTI = rtti; }
