#pragma once
// CRTTIManager: the process-wide registry of class descriptions, reached
// with GetRTTIManager (lazily created; an atexit handler deletes it).
//
// Engine classes (id below 0x10000) and script classes are kept apart in two
// lists (registration order), two id maps and two name maps. Under a key
// registered twice the engine maps keep the class registered last, the
// script maps the class registered first; the lists keep every class. Name
// keys compare byte by byte.
//
// Once the game library has added its classes, start-up links the
// registry once, in the order of LinkRegisteredClasses; look-ups that miss
// log at DEBG in "RTTI" and return null. The registry does not own the
// descriptions; Clear deletes their field objects at shut-down.
// Not synchronised: filled and linked on the start-up thread, read after.
#include "enginecore/Export.h"

#include "ksl/list.h"
#include "ksl/map.h"
#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

class CRTTI;
class CRTTIObject;

class ENGINE_API CRTTIManager {
public:
    /// RegisterScriptClass flags.
    enum FRegister : uint32_t {
        REGISTER_LIST = 0x1,
        REGISTER_NAME = 0x2,
        REGISTER_ID = 0x4,
    };

    CRTTIManager();
    virtual ~CRTTIManager();
    CRTTIManager(const CRTTIManager&) = delete;
    CRTTIManager& operator=(const CRTTIManager&) = delete;

    virtual const CRTTI* FindEngineClass(int32_t id) const;
    virtual const CRTTI* FindScriptClass(int32_t id) const;
    virtual const CRTTI* FindScriptClass(const char* name) const;
    /// Engine classes first, then script classes.
    virtual const CRTTI* FindClass(int32_t id) const;
    virtual const CRTTI* FindClass(const char* name) const;
    /// The first class, engine list then script list, whose name matches
    /// ignoring ASCII case.
    virtual const CRTTI* FindClassNoCase(const char* name) const;
    /// Clears `out`, then every script class other than `cls` whose chain
    /// reaches it. False (list untouched) for a null class.
    virtual bool GetDerivedScriptClasses(const CRTTI* cls, ksl::list<const CRTTI*>& out) const;
    /// Appends (no clearing) every script class other than `cls` whose chain
    /// does not reach it.
    virtual bool GetNonDerivedScriptClasses(const CRTTI* cls, ksl::list<const CRTTI*>& out) const;
    virtual bool GetDirectScriptSubclasses(const CRTTI* cls, ksl::list<const CRTTI*>& out) const;
    virtual bool GetDerivedEngineClasses(const CRTTI* cls, ksl::list<const CRTTI*>& out) const;
    /// Nearest common ancestor of two classes (null, logged, when none).
    virtual const CRTTI* GetBaseClass(const CRTTI* a, const CRTTI* b) const;
    virtual const CRTTI* GetObjectsBaseClass(const CRTTIObject* a, const CRTTIObject* b) const;
    virtual const CRTTI* GetListBaseClass(const ksl::list<const CRTTI*>& classes) const;
    virtual const CRTTI* GetBaseRTTI(const ksl::vector<CRTTIObject*>& objects) const;
    /// Script class names starting with the prefix (ASCII case ignored), in
    /// list order; an empty prefix gives an empty list.
    virtual void FindScriptClassNamesByPrefix(ksl::list<ksl::string>& out, const char* prefix) const;
    virtual const ksl::list<const CRTTI*>& GetScriptClasses() const { return m_ScriptList; }
    /// Every script class whose engine class is `oldEngine` and which is
    /// `cls` or derives from it (any, when `cls` is null) gets `newEngine`.
    virtual void ReplaceEngineClass(const CRTTI* cls, const CRTTI* oldEngine, const CRTTI* newEngine);

    const ksl::list<const CRTTI*>& GetEngineClasses() const { return m_EngineList; }

    // ---- registration (called by CRTTI) --------------------------------------------

    void RegisterEngineClass(const CRTTI* cls);
    void RegisterScriptClass(const CRTTI* cls, uint32_t flags);
    void UnregisterEngineClass(const CRTTI* cls);
    void UnregisterScriptClass(const CRTTI* cls);

    // ---- start-up and shut-down -------------------------------------------------

    /// The linking sequence, in order: AssignScriptClassIds, engine classes
    /// of script classes, BuildInterfaceImplementers, LoadFieldTips,
    /// ApplyFieldHiders, field indexes (engine classes, then script classes),
    /// ReleaseUnusedMemory.
    void LinkRegisteredClasses();
    /// Numbers script classes without an id from 0x40000 in byte order of
    /// their names.
    void AssignScriptClassIds();
    /// Caches, for every script class with a base but no engine class, the
    /// engine class of its nearest ancestor that has one.
    void ResolveEngineClasses();
    /// The engine class of `cls` or, failing that, of its base (cached on
    /// the way); null when no ancestor has one.
    static const CRTTI* ResolveEngineClass(CRTTI* cls);
    void BuildInterfaceImplementers();
    /// Replaces field descriptions by the "Tip" statements of
    /// "VantorEdFieldsTips.scr" (class, field, text). A missing file changes
    /// nothing.
    void LoadFieldTips(const char* fileName = "VantorEdFieldsTips.scr");
    void ApplyFieldHiders();
    void ResolveFieldIndexes();
    void ReleaseUnusedMemory();
    /// Replication descriptions of every script class (after the lobby
    /// exists): create, prepare and link, initialise.
    void InitializeNetInfos();
    /// Logs an ERRR line for every editable, serialised field that an
    /// ancestor declares under the same name.
    void ValidateFieldNames() const;
    /// Deletes every class's field objects, then empties lists and maps.
    void Clear();

private:
    void ValidateFieldNamesAux(const ksl::list<const CRTTI*>& classes) const;
    static void RemoveFromMaps(ksl::map<int32_t, const CRTTI*>& ids, ksl::map<ksl::string, const CRTTI*>& names,
                               const CRTTI* cls);

    ksl::list<const CRTTI*> m_EngineList;
    ksl::list<const CRTTI*> m_ScriptList;
    ksl::map<int32_t, const CRTTI*> m_EngineIds;
    ksl::map<int32_t, const CRTTI*> m_ScriptIds;
    ksl::map<ksl::string, const CRTTI*> m_EngineNames;
    ksl::map<ksl::string, const CRTTI*> m_ScriptNames;
};

/// The registry, built on the first call.
ENGINE_API CRTTIManager* GetRTTIManager();
/// The registry when it exists, else null (never builds it).
ENGINE_API CRTTIManager* GetRTTIManagerIfExists();
