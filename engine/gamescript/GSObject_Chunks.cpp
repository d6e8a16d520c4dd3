// The game object's own part of its record: id, name, presets, fields,
// private owner and the records of its private objects. Reading trusts no
// length: no read passes the end of the chunk it belongs to, and records of
// private objects may be nested only so deep.
#include "enginecore/factory/GSObject2IntMap.h"
#include "enginecore/gameobject/ObjectChunks.h"
#include "enginecore/gamescript/GSLevelAccess.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/rtti/PtrResolverDeferred.h"

#include "ksl/list.h"
#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include <cstring>

namespace {

/// Private-object records being read on this thread, outermost first.
thread_local uint32_t t_PrivateDepth = 0;

void WriteInt(fs::ifile* file, int32_t value) { file->write(&value, sizeof(value)); }

/// A 16-bit length and the characters; longer texts are cut (logged).
void WriteText(fs::ifile* file, const char* text)
{
    size_t n = text != nullptr ? std::strlen(text) : 0;
    if (n > size_t(CGSObject::MAX_TEXT)) {
        LOG_LINE(Log::ELevel::WARN, "CLOG", "[CGSObject::SaveChunks] Text of %zu characters cut to %d\n", n,
                 CGSObject::MAX_TEXT);
        n = size_t(CGSObject::MAX_TEXT);
    }
    const uint16_t length = static_cast<uint16_t>(n);
    file->write(&length, sizeof(length));
    if (n > 0)
        file->write(text, n);
}

bool ReadInt(fs::ifile* file, int32_t length, int32_t& value)
{
    return length >= int32_t(sizeof(value)) && file->read(&value, sizeof(value)) == sizeof(value);
}

/// The 16-bit length form, only when the whole text lies inside the chunk.
bool ReadText(fs::ifile* file, int32_t length, ksl::string& text)
{
    uint16_t n = 0;
    if (length < int32_t(sizeof(n)) || file->read(&n, sizeof(n)) != sizeof(n))
        return false;
    if (int32_t(n) > length - int32_t(sizeof(n)) || int32_t(n) > CGSObject::MAX_TEXT)
        return false;
    ksl::vector<char> chars;
    chars.resize(uint32_t(n) + 1);
    if (n > 0 && file->read(chars.data(), n) != n)
        return false;
    chars[n] = '\0';
    text = chars.data();
    return true;
}

void ReportDamaged(const CGSObject* object, uint16_t id, int32_t length)
{
    LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CGSObject::LoadChunk", "Chunk %u of %s is damaged (length %d): skipped\n",
             unsigned(id), object->GetDebugName(true).c_str(), length);
}

} // namespace

void CGSObject::SaveChunks(fs::ifile* file)
{
    if (file == nullptr)
        return;
    ChunkSaveStart(file, EGSObjectChunk::ID);
    WriteInt(file, m_ID);
    ChunkSaveEnd(file, EGSObjectChunk::ID);

    ChunkSaveStart(file, EGSObjectChunk::NAME);
    WriteText(file, m_Name);
    ChunkSaveEnd(file, EGSObjectChunk::NAME);

    if (!m_PresetsData.empty()) {
        ChunkSaveStart(file, EGSObjectChunk::PRESETS);
        WriteText(file, m_PresetsData.c_str());
        ChunkSaveEnd(file, EGSObjectChunk::PRESETS);
    }

    ChunkSaveStart(file, EGSObjectChunk::FIELDS);
    GetScriptRTTIObject()->SaveFields(*file, 4);
    ChunkSaveEnd(file, EGSObjectChunk::FIELDS);

    ChunkSaveStart(file, EGSObjectChunk::PRIVATE_OWNER);
    WriteInt(file, m_PrivateOwner != nullptr ? m_PrivateOwner->GetID() : -1);
    ChunkSaveEnd(file, EGSObjectChunk::PRIVATE_OWNER);

    ksl::list<IGSObject*> privates;
    GetScriptRTTIObject()->GetPrivateObjects(privates, false, true);
    for (IGSObject* object : privates) {
        CGSObject* engine = object != nullptr ? object->GetEngineObject() : nullptr;
        if (engine == nullptr || engine == this)
            continue;
        ChunkSaveStart(file, EGSObjectChunk::PRIVATE_OBJECT);
        engine->Save(file);
        ChunkSaveEnd(file, EGSObjectChunk::PRIVATE_OBJECT);
    }
}

bool CGSObject::LoadChunk(fs::ifile* file, uint16_t id, int32_t length)
{
    switch (id) {
    case EGSObjectChunk::ID: {
        int32_t value = 0;
        if (!ReadInt(file, length, value))
            ReportDamaged(this, id, length);
        else {
            SetID(value);
            // Objects made after the load must not take a loaded object's id.
            if (m_Level != nullptr && GSGetLevelAccess().NoteLoadedId != nullptr)
                GSGetLevelAccess().NoteLoadedId(m_Level, value);
        }
        return true;
    }
    case EGSObjectChunk::NAME:
    case EGSObjectChunk::PRESETS: {
        ksl::string text;
        if (!ReadText(file, length, text)) {
            ReportDamaged(this, id, length);
            return true;
        }
        if (id == EGSObjectChunk::NAME) {
            if (m_Name == nullptr || std::strcmp(m_Name, text.c_str()) != 0)
                SetName(text.c_str());
        }
        else {
            if (m_PresetsData != text)
                m_PresetsData = text;
            if (m_GameObject != nullptr)
                m_GameObject->ProcessPresets(m_PresetsData.c_str());
            // No presets service: the text denotes no preset.
            m_PresetsId = 0;
        }
        return true;
    }
    case EGSObjectChunk::FIELDS: {
        IPtrResolver* global = GetFieldPtrResolver();
        if (global != nullptr) {
            GetScriptRTTIObject()->LoadFields(*file, *global, true);
            return true;
        }
        // Without a loader's resolver the references are set right away
        // from the objects that exist, through the factory.
        CPtrResolverDeferred local;
        GetScriptRTTIObject()->LoadFields(*file, local, true);
        local.ResolveThroughFactory(m_Level);
        return true;
    }
    case EGSObjectChunk::PRIVATE_OBJECT: {
        if (t_PrivateDepth >= MAX_PRIVATE_DEPTH) {
            LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CGSObject::LoadChunk",
                     "Private objects of %s nest deeper than %u: record skipped\n", GetDebugName(true).c_str(),
                     MAX_PRIVATE_DEPTH);
            return true;
        }
        ++t_PrivateDepth;
        LoadObject(file, length, nullptr, this, nullptr);
        --t_PrivateDepth;
        return true;
    }
    case EGSObjectChunk::PRIVATE_OWNER: {
        int32_t owner = -1;
        if (!ReadInt(file, length, owner)) {
            ReportDamaged(this, id, length);
            return true;
        }
        CGSObject2IntMap* map = GetOwnerIdMap();
        if (owner != -1 && map != nullptr)
            map->Set(this, owner);
        return true;
    }
    default: return CSerializableObject::LoadChunk(file, id, length);
    }
}
