#pragma once
// CSerializableObject: an engine object that lives in level files as an
// object record: the class-name chunk (119, readers also take 23), the
// engine-class chunk (61), the class's own chunks, and in the editor the
// chunks kept raw at load. LoadObject re-creates an object from a record by
// class name, with fallbacks by engine class for names that are not
// registered.
//
// Lengths read from a record are never trusted: a chunk that is negative or
// reaches past its record or the file ends the record (logged), and the
// reader is left at the record's end.
#include "enginecore/Export.h"
#include "enginecore/gameobject/GameObject.h"

#include "ksl/list.h"
#include "ksl/string.h"

#include <cstdint>

namespace fs {
class ifile;
}
class CGSObject;
class IPtrResolver;

/// Chunk ids of an object record.
namespace EObjectChunk {
enum TYPE : uint16_t {
    CLASS_NAME_OLD = 23,
    ENGINE_CLASS = 61,
    CLASS_NAME = 119,
    /// From here on, chunks the editor does not know are kept raw.
    FIRST_FOREIGN = 999,
};
} // namespace EObjectChunk

class ENGINE_API CSerializableObject : public CGameObject {
public:
    static constexpr int32_t CLASS_ID = 4;
    /// The editor's answers for a class name that is not registered.
    using TClassResolver = int32_t (*)(const char* name, int32_t engineClassId, ksl::string& replacement);

    CSerializableObject() = default;

    const CRTTI* GetRTTI() const override;
    const CRTTI* GetEngineRTTI() const override;
    uint32_t CalcMemoryUsageBytes() const override { return 24; }
    /// Class block 4 of 24 bytes: the CGameObject part, then the two flags.
    void ClassWriterSave(IClassWriter* writer, bool flag) const override;

    /// LoadChunks over the next `size` bytes, then marks the object loaded.
    virtual void Load(fs::ifile* file, int32_t size);
    /// One chunk whose header has been read; false for an unknown id (the
    /// caller skips it).
    virtual bool LoadChunk(fs::ifile* file, uint16_t id, int32_t length);
    virtual void Save(fs::ifile* file);
    virtual void SaveChunks(fs::ifile* file);

    /// Reads chunks until `total` bytes are consumed. Returns false when a
    /// chunk header was damaged (the file is then at the end of the span).
    bool LoadChunks(fs::ifile* file, int32_t total);

    /// Creates and loads the object that a record of `size` bytes
    /// describes; null when it is skipped. `owner` becomes the creator.
    static CGSObject* LoadObject(fs::ifile* file, int32_t size, const CRTTI* expected, CGSObject* owner,
                                 const CRTTI* required);
    /// The class name the fallback table gives for an engine class; null
    /// when none. `editorColumn` picks the editor's column.
    static const char* FallbackClassName(int32_t engineClassId, bool editorColumn);

    bool m_Serializable = true;
    bool m_Loaded = false;

    static ksl::list<CGSObject*>* GetLoadedGSObjectsList();
    static void SetLoadedGSObjectsList(ksl::list<CGSObject*>* list);
    static IPtrResolver* GetFieldPtrResolver();
    static void SetFieldPtrResolver(IPtrResolver* resolver);
    /// Installs the editor's resolver and forgets the answers it gave; the
    /// answers 2, 4 and 6 are kept for later records of the same name.
    static void SetClassResolver(TClassResolver resolver);

    static const CRTTI* GetStaticRTTI();
    static void SetStaticRTTI(CRTTI* rtti);
};
