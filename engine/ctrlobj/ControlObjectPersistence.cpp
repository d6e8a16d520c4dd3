// The control object's chunks: local matrix, flags, child links and the
// LOD-set flag. Every reader is bounded by the chunk's own length: a short
// payload is refused (the object keeps what it had), extra bytes are left to
// the framing, which skips to the chunk's end.
#include "enginecore/ctrlobj/ControlObject.h"

#include "enginecore/gameobject/ObjectChunks.h"
#include "enginecore/level/Level.h"
#include "enginecore/rtti/RTTI.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include <cmath>
#include <cstring>

namespace {
constexpr uint32_t FLAGS_DECIDED_BY_CLASS = COFlags::MODEL_OBJECT | COFlags::IGNORE_OCCLUDERS | COFlags::RENDERABLE;
constexpr uint32_t COLLISION_LOAD_CLEARED = 0x10;

bool ReadExact(fs::ifile* file, void* buffer, uint64_t size) { return file->read(buffer, size) == size; }

bool ReadU32(fs::ifile* file, uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadExact(file, bytes, 4))
        return false;
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

void WriteU32(fs::ifile* file, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    file->write(bytes, 4);
}

void WriteFloats(fs::ifile* file, const float* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], 4);
        WriteU32(file, bits);
    }
}

bool ReadFloats(fs::ifile* file, float* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t bits;
        if (!ReadU32(file, bits))
            return false;
        std::memcpy(&values[i], &bits, 4);
    }
    return true;
}

void LogShortChunk(uint16_t id, int32_t length, uint32_t needed)
{
    LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CControlObject::LoadChunk",
             "Chunk %u holds %d bytes, %u needed: ignored, the object keeps its values\n", unsigned(id), length,
             needed);
}

/// Repairs a stored matrix that fails the validity test: first the rotation
/// becomes the identity (the position kept), then, if that still fails, the
/// whole matrix.
void RepairMatrix(mtx34& matrix)
{
    const vec3 position = matrix.get_translation();
    matrix.set_identity();
    matrix.set_translation(position);
    if (!matrix.is_valid())
        matrix.set_identity();
}
} // namespace

void CControlObject::SaveChunks(fs::ifile* file)
{
    ChunkSaveStart(file, CHUNK_MATRIX);
    WriteFloats(file, GetLocalXform().m, 12);
    ChunkSaveEnd(file, CHUNK_MATRIX);

    const SCOFrameData& data = GetFrameData();
    ChunkSaveStart(file, CHUNK_FLAGS);
    WriteU32(file, data.m_Flags);
    WriteU32(file, m_CollisionFlags);
    ChunkSaveEnd(file, CHUNK_FLAGS);

    if (data.m_FirstChild != nullptr) {
        ChunkSaveStart(file, CHUNK_CHILD_LINKS);
        for (CControlObject* child = data.m_FirstChild; child != nullptr; child = child->GetFrameData().m_NextSibling) {
            if (!child->m_Serializable)
                continue;
            WriteU32(file, static_cast<uint32_t>(child->GetID()));
            // Children hang on the object itself until mesh nodes exist.
            const uint8_t emptyName[2] = {0, 0};
            file->write(emptyName, 2);
        }
        ChunkSaveEnd(file, CHUNK_CHILD_LINKS);
    }

    if ((data.m_RenderWord & FCORender::LOD_SET) != 0) {
        ChunkSaveStart(file, CHUNK_LOD_SET);
        WriteU32(file, 0);
        ChunkSaveEnd(file, CHUNK_LOD_SET);
    }
    CSerializableObject::SaveChunks(file);
}

bool CControlObject::LoadChunk(fs::ifile* file, uint16_t id, int32_t length)
{
    switch (id) {
    case CHUNK_MATRIX:
    case CHUNK_MATRIX_OLD: {
        const bool old = id == CHUNK_MATRIX_OLD;
        const uint32_t needed = old ? 64 : 48;
        if (length < static_cast<int32_t>(needed)) {
            LogShortChunk(id, length, needed);
            return true;
        }
        mtx34 matrix;
        bool valid = true;
        if (old) {
            // Stored as a 4x4 with the position in the fourth row.
            float stored[16];
            if (!ReadFloats(file, stored, 16)) {
                LogShortChunk(id, length, needed);
                return true;
            }
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    matrix(r, c) = stored[4 * c + r];
            for (int c = 0; c < 4; ++c)
                valid = valid && std::isfinite(stored[4 * c + 3]);
        }
        else if (!ReadFloats(file, matrix.m, 12)) {
            LogShortChunk(id, length, needed);
            return true;
        }
        if (!valid || !matrix.is_valid()) {
            LOG_LINE(Log::ELevel::ERRR, "CLOG", "ERROR [CControlObject::LoadChunk] Matrix not valid\n");
            if (m_Level != nullptr)
                m_Level->AddInvalidDataObject(this);
            RepairMatrix(matrix);
        }
        SetLocalXform(matrix);
        return true;
    }
    case CHUNK_FLAGS: {
        uint32_t flags = 0;
        uint32_t collision = 0;
        if (length < 8 || !ReadU32(file, flags) || !ReadU32(file, collision)) {
            LogShortChunk(id, length, 8);
            return true;
        }
        // Written straight into the simulation copy: the grid learns the
        // set when the object is filed after loading.
        EditFrameData().m_Flags = (flags & ~FLAGS_DECIDED_BY_CLASS) | COFlags::GRID_RENDERABLE;
        m_CollisionFlags = collision & ~COLLISION_LOAD_CLEARED;
        SetCollType(collision & 0xF);
        return true;
    }
    case CHUNK_CHILD_LINKS: {
        delete m_ChildLinks;
        m_ChildLinks = new ksl::vector<SChildLinkRecord>();
        // Each record is bounded by what is left of the chunk: a record that
        // runs past the end stops the chunk and keeps the records before it.
        uint32_t left = length > 0 ? static_cast<uint32_t>(length) : 0;
        while (left > 0) {
            uint32_t childId = 0;
            uint8_t nameLength[2];
            if (left < 6 || !ReadU32(file, childId) || !ReadExact(file, nameLength, 2)) {
                LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CControlObject::LoadChunk",
                         "Child link cut short (%u bytes left in the chunk): the rest is ignored\n", left);
                break;
            }
            left -= 6;
            const uint32_t size = uint32_t(nameLength[0]) | uint32_t(nameLength[1]) << 8;
            if (size > left) {
                LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CControlObject::LoadChunk",
                         "Child link name of %u bytes runs past the chunk (%u left): the rest is ignored\n", size,
                         left);
                break;
            }
            SChildLinkRecord record;
            record.m_ChildID = static_cast<int32_t>(childId);
            if (size > 0) {
                ksl::vector<char> name;
                name.resize(size);
                if (!ReadExact(file, name.data(), size)) {
                    LOG_FUNC(Log::ELevel::ERRR, "CLOG", "CControlObject::LoadChunk",
                             "Child link name could not be read: the rest is ignored\n");
                    break;
                }
                record.m_NodeName.assign(name.data(), size);
            }
            left -= size;
            // Kept in file order; the restore walks them from the back.
            m_ChildLinks->push_back(static_cast<SChildLinkRecord&&>(record));
        }
        return true;
    }
    case CHUNK_LOD_SET: {
        uint32_t ignored = 0;
        if (length < 4 || !ReadU32(file, ignored)) {
            LogShortChunk(id, length, 4);
            return true;
        }
        SetLodSetFlag(true);
        return true;
    }
    default: return CSerializableObject::LoadChunk(file, id, length);
    }
}

void CControlObject::SetKeepChildLinks(bool keep)
{
    if (keep)
        m_StateBits |= STATE_KEEP_CHILD_LINKS;
    else
        m_StateBits &= ~STATE_KEEP_CHILD_LINKS;
}

void CControlObject::RestoreChildLinks(TFindObject find, void* context)
{
    if (m_ChildLinks == nullptr || find == nullptr)
        return;
    // Attaching puts a child first, so the records are walked from the last
    // saved to the first to give back the saved order.
    for (uint32_t i = m_ChildLinks->size(); i-- > 0;) {
        const SChildLinkRecord& record = (*m_ChildLinks)[i];
        CControlObject* child = dynamic_cast<CControlObject*>(find(context, record.m_ChildID));
        if (child == nullptr)
            continue;
        if (!record.m_NodeName.empty()) {
            const CRTTI* cls = GetRTTI();
            LOG_LINE(Log::ELevel::WARN, "CLOG",
                     "WARNING: cannot link child with id %i to node %s for parent %s@%s(%i). Parent is not "
                     "CModelObject.\n",
                     record.m_ChildID, record.m_NodeName.c_str(), GetName() != nullptr ? GetName() : "",
                     cls != nullptr && cls->GetClassNameA() != nullptr ? cls->GetClassNameA() : "", GetID());
            continue;
        }
        // Tested before attaching: the attach would first detach the child,
        // which for this object or an ancestor tears the hierarchy apart.
        bool ancestor = false;
        for (const CControlObject* walk = this; walk != nullptr && !ancestor; walk = walk->GetFrameData().m_Parent)
            ancestor = walk == child;
        if (ancestor || !AttachChild(child, false))
            LOG_LINE(Log::ELevel::WARN, "CLOG",
                     "WARNING: cannot link child with id %i to %s(%i): it is the object itself or one of its "
                     "parents.\n",
                     record.m_ChildID, GetName() != nullptr ? GetName() : "", GetID());
    }
    if ((m_StateBits & STATE_KEEP_CHILD_LINKS) == 0) {
        delete m_ChildLinks;
        m_ChildLinks = nullptr;
    }
}
