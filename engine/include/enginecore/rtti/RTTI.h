#pragma once
// CRTTI: what the program knows about a reflected class while it runs.
//
// Each engine or game class gets one, made by an explicit registration
// function (never a static initialiser). The
// constructor runs the class's field-registration function and registers
// the description with the registry (CRTTIManager), which numbers script
// classes and links the descriptions at start-up; from then on descriptions
// are read-only tables.
//
// Class ids: engine classes below 0x10000, script classes 0x10000 and above;
// 0xFFFFFF marks a script class that start-up still has to number.
//
// Walking up a chain (always through GetBaseClass(start)): go to the base
// class when there is one. A script class with no base hands over to the
// engine class of the walk's first class; walks end at an engine class
// without a base.
//
// The description owns its field objects; methods, interfaces and the
// factory are not owned. Not synchronised: descriptions are built and linked
// on the start-up thread and only read afterwards.
#include "enginecore/Export.h"
#include "enginecore/rtti/RTTITypes.h"

#include "ksl/list.h"
#include "ksl/memtype.h"
#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

class CRTTI;
class CRTTIField;
class CRTTIMethod;
class CRTTIObject;
class IObject;
class IScriptManager;
class IBaseValidator;
class CRTTIDebugVis;

namespace Net {
namespace Repl {
class CRttiInfo;
}
} // namespace Net

/// What replication gives class descriptions (installed by the replication
/// layer; without it no class gets a replication description).
struct SRTTINetInfoHooks {
    Net::Repl::CRttiInfo* (*m_Create)(CRTTI* cls) = nullptr;
    void (*m_PreInitialize)(Net::Repl::CRttiInfo* info) = nullptr;
    /// Computes the layout and, with an instance, records its default
    /// replicated data.
    void (*m_Initialize)(Net::Repl::CRttiInfo* info, IObject* instance) = nullptr;
    /// Links a description to that of the class's nearest replicated ancestor.
    void (*m_LinkToAncestor)(Net::Repl::CRttiInfo* info, const CRTTI* cls) = nullptr;
    void (*m_Destroy)(Net::Repl::CRttiInfo* info) = nullptr;
};

class ENGINE_API CRTTI {
public:
    /// Fills the description being built (fields, methods, interfaces, hide
    /// requests); it receives that description.
    using TFieldRegistration = void (*)(CRTTI& cls);
    using TValidatorRegistration = void (*)(IBaseValidator& validator);
    /// Answers whether the game runs inside the editor.
    using TEditorModeQuery = bool (*)();

    /// The hidden, unhidden and overridden fields of a class.
    class CFieldHider {
    public:
        CFieldHider();
        ~CFieldHider();
        CFieldHider(const CFieldHider&) = delete;
        CFieldHider& operator=(const CFieldHider&) = delete;

        ksl::vector<const CRTTIField*> m_Hidden;
        ksl::vector<const CRTTIField*> m_Unhidden;
        ksl::list<ksl::string> m_ToHide;
        ksl::list<ksl::string> m_ToUnhide;
        ksl::list<ksl::string> m_ToOverride;
    };

    /// An entry of the field index: a field of the chain and its name hash.
    struct SFieldIndexEntry {
        const CRTTIField* m_Field;
        int32_t m_Hash;
    };

    CRTTI(const char* name, int32_t classId, TFieldRegistration fieldRegistration, const CRTTI* base,
          const CRTTI* engineClass, IScriptManager* factory, bool isInterface, bool isAbstract, int32_t objectSize,
          EMem::TYPE memCategory);
    /// Shutdown, then frees everything.
    virtual ~CRTTI();
    CRTTI(const CRTTI&) = delete;
    CRTTI& operator=(const CRTTI&) = delete;

    virtual const char* GetClassNameA() const;
    virtual const char* GetClassDescription() const;
    /// A new instance; null for a description that creates nothing.
    virtual CRTTIObject* CreateInstance() const;
    virtual IObject* CreateObject() const;

    // ---- building ----------------------------------------------------------------

    /// Takes ownership; a field flagged REPLICATE is also listed as replicated.
    void AddField(CRTTIField* field);
    void AddMethod(const CRTTIMethod* method);
    /// A null interface is ignored.
    void AddInterface(const CRTTI* interfaceClass);
    void AddImplementation(const CRTTI* cls);
    /// Requests resolved at start-up; a null or empty name is ignored.
    void HideField(const char* name);
    void UnhideField(const char* name);
    void OverrideField(const char* name);
    /// Class info string ("f:REPLICATE;" / "f:NO_REPLICATE;"); false on a
    /// malformed item, the items before it keep their effect.
    bool ParseInfoString(const char* text);
    void SetForcedToSaveField(const CRTTIField* field, bool on);
    bool IsSetFieldForcedToSave(const CRTTIField* field) const;
    void SetClassDescription(const char* text);
    void SetValidatorRegistration(TValidatorRegistration registration) { m_ValidatorRegistration = registration; }
    TValidatorRegistration GetValidatorRegistration() const { return m_ValidatorRegistration; }
    /// Replaces the id without re-registering (used when start-up numbers it).
    void InitializeClassId(int32_t id) { m_ClassId = id; }
    void SetFactory(IScriptManager* factory) { m_Factory = factory; }
    void SetNativeClass(const CRTTI* engineClass) { m_EngineClass = engineClass; }

    // ---- look-ups -----------------------------------------------------------------

    /// The first field of the chain with that name (own fields in order,
    /// class by class); through the name index outside the editor.
    const CRTTIField* FindField(const char* name) const;
    /// The same without the index.
    const CRTTIField* FindFieldLinear(const char* name) const;
    /// The first field of the chain whose non-empty previous name is oldName.
    const CRTTIField* FindRenamedField(const char* oldName) const;
    const CRTTIMethod* FindMethod(const char* name) const;
    /// The parent of this class in a walk that started at `start` (the
    /// parent rule as one step); null at the end of the chain.
    const CRTTI* GetBaseClass(const CRTTI* start) const;
    /// The base class as registered (no engine-class step).
    const CRTTI* GetBaseClass() const { return m_Base; }

    bool IsExactClass(int32_t id) const;
    bool IsExactClass(const CRTTI* cls) const { return cls == this; }
    bool IsExactClass(const char* name) const;
    bool FromClass(const CRTTI* cls) const;
    bool FromClass(const char* name) const;
    bool FromClass(int32_t id) const;
    /// From the engine class (or this class) along base classes only.
    bool FromEngineClass(int32_t id) const;
    bool IsImplementingInterface(const CRTTI* cls) const;
    bool IsImplementingInterface(const char* name) const;
    bool IsImplementingInterface(int32_t id) const;
    bool FromClassOrInterface(const CRTTI* cls) const { return FromClass(cls) || IsImplementingInterface(cls); }
    bool FromClassOrInterface(const char* name) const { return FromClass(name) || IsImplementingInterface(name); }
    bool FromClassOrInterface(int32_t id) const { return FromClass(id) || IsImplementingInterface(id); }
    bool FromAbstractClass() const;
    /// The first class of the chain flagged REPLICATED gives true; one flagged
    /// NOT_REPLICATED first gives false.
    bool IsReplicated() const;
    /// A null field is hidden; otherwise the most derived class that hides or
    /// unhides it decides.
    bool IsFieldHidden(const CRTTIField* field) const;

    // ---- accessors ---------------------------------------------------------------

    int32_t GetClassID() const { return m_ClassId; }
    const CRTTI* GetNativeClass() const { return m_EngineClass; }
    const ksl::vector<CRTTIField*>& GetFields() const { return m_Fields; }
    const ksl::list<const CRTTIMethod*>& GetMethods() const { return m_Methods; }
    const ksl::vector<const CRTTIField*>& GetReplicatedFields() const { return m_ReplicatedFields; }
    const ksl::vector<const CRTTIField*>& GetForcedToSaveFields() const { return m_ForcedToSave; }
    const ksl::list<const CRTTI*>& GetInterfaces() const { return m_Interfaces; }
    const ksl::list<const CRTTI*>& GetImplementingClasses() const { return m_Implementations; }
    const CFieldHider& GetFieldHider() const { return m_FieldHider; }
    const ksl::vector<SFieldIndexEntry>& GetFieldIndex() const { return m_FieldIndex; }
    bool IsFieldIndexBuilt() const { return m_IndexBuilt; }
    IScriptManager* GetFactory() const { return m_Factory; }
    CRTTIDebugVis* GetVis() const { return m_Vis; }
    void SetVis(CRTTIDebugVis* vis) { m_Vis = vis; }
    Net::Repl::CRttiInfo* GetNetInfo() const { return m_NetInfo; }
    int32_t GetSizeofClass() const { return m_ObjectSize; }
    EMem::TYPE GetMemCategory() const { return m_MemCategory; }

    uint32_t GetClassFlags() const { return m_ClassFlags; }
    void SetClassFlags(uint32_t mask) { m_ClassFlags |= mask; }
    void ClearClassFlags(uint32_t mask) { m_ClassFlags &= ~mask; }
    bool IsInterface() const { return (m_ClassFlags & FRTTIClassFlags::IS_INTERFACE) != 0; }
    bool IsAbstract() const { return (m_ClassFlags & FRTTIClassFlags::IS_ABSTRACT) != 0; }
    bool IsObsolete() const { return (m_ClassFlags & FRTTIClassFlags::OBSOLETE) != 0; }
    bool RequiresMatrixChangedNotifications() const
    {
        return (m_ClassFlags & FRTTIClassFlags::MATRIX_CHANGED_NOTIFICATIONS) != 0;
    }
    bool ArePresetsLoaded() const { return (m_ClassFlags & FRTTIClassFlags::PRESETS_LOADED) != 0; }
    void SetPresetsLoaded(bool on) const;

    // Filter flags: process-wide bits handed out to tools, set per class.
    static uint64_t RegisterRttiFilterFlag();
    static void UnregisterRttiFilterFlag(uint64_t mask);
    void SetFilterFlag(uint64_t mask) const { m_FilterFlags |= mask; }
    void ClearFilterFlag(uint64_t mask) const { m_FilterFlags &= ~mask; }
    bool CheckFilterFlag(uint64_t mask) const { return (m_FilterFlags & mask) == mask; }
    void ResetFilterFlags() const { m_FilterFlags = 0; }

    /// Names in ascending unsigned byte order.
    static bool NameGreater(const CRTTI* a, const CRTTI* b);
    /// h = h * 41 + c over the name's bytes as signed chars, 32-bit wrapping.
    static int32_t HashFieldName(const char* name);

    // ---- editor field lists ---------------------------------------------------------

    /// Appends every visible field of the chain, topmost ancestor first,
    /// each class's fields in the order added.
    void GetFieldsToEdit(ksl::list<const CRTTIField*>& fields) const;
    /// The same set in no defined order.
    void GetFieldsToEditUnsorted(ksl::list<const CRTTIField*>& fields) const;

    // ---- copying between objects of the class (own fields only) --------------------

    /// Refuses (false, nothing copied) null objects and objects of other classes.
    /// Skips pointer fields without `withPointers` and fields the source's
    /// ShouldSaveField refuses; the AND of the fields' Copy results.
    bool CopyFields(CRTTIObject* destination, const CRTTIObject* source, bool withPointers) const;
    bool CopyPointerFields(CRTTIObject* destination, const CRTTIObject* source) const;
    bool ExchangePointerFields(CRTTIObject* a, CRTTIObject* b) const;

    // ---- start-up and shut-down -----------------------------------------------------

    /// Resolves the hide, unhide and override requests (each unresolvable
    /// name logs one WARN line in "RTTI") and empties the request lists.
    void ResolveHiddenFields();
    /// (Re)builds the field index of the whole chain.
    void ResolveMyAndBaseFields();
    /// Orders the replicated fields by data offset, fields without one last.
    void PrepareReplicatedFields();
    void NetInfoCreate();
    void NetInfoPreInitialize();
    void NetInfoInitialize();
    /// Whether the class needs a replication description.
    bool NeedsNetInfo() const;
    void ReleaseUnusedMemory();
    /// Deletes the own fields and empties every list that refers to fields.
    void ClearFieldsList();
    /// ClearFieldsList, then frees the name and lists and unregisters.
    void Shutdown();

    static void SetNetInfoHooks(const SRTTINetInfoHooks& hooks);
    static const SRTTINetInfoHooks& GetNetInfoHooks();
    /// Installed by the game object while it exists; without it FindField
    /// searches the chain directly.
    static void SetEditorModeQuery(TEditorModeQuery query);

private:
    void Construct(int32_t classId, TFieldRegistration fieldRegistration, const CRTTI* base, const CRTTI* engineClass,
                   IScriptManager* factory, bool isInterface, bool isAbstract, int32_t objectSize,
                   EMem::TYPE memCategory);
    void ResolveNames(ksl::list<ksl::string>& names, const CRTTI* start, const char* startName,
                      ksl::vector<const CRTTIField*>& target, const char* verb);
    bool UseFieldIndex() const;
    void ClearFieldLists();

    CFieldHider m_FieldHider;
    char* m_Name = nullptr;
    char* m_Description = nullptr;
    mutable uint64_t m_FilterFlags = 0;
    int32_t m_ClassId = ERTTIClassId::NO_ID;
    const CRTTI* m_Base = nullptr;
    const CRTTI* m_EngineClass = nullptr;
    ksl::vector<CRTTIField*> m_Fields{EMem::RTTI};
    ksl::list<const CRTTIMethod*> m_Methods{EMem::RTTI};
    ksl::vector<SFieldIndexEntry> m_FieldIndex{EMem::RTTI};
    bool m_IndexBuilt = false;
    ksl::vector<const CRTTIField*> m_ReplicatedFields{EMem::RTTI};
    ksl::vector<const CRTTIField*> m_ForcedToSave{EMem::RTTI};
    mutable uint32_t m_ClassFlags = 0;
    ksl::list<const CRTTI*> m_Interfaces{EMem::RTTI};
    ksl::list<const CRTTI*> m_Implementations{EMem::RTTI};
    IScriptManager* m_Factory = nullptr;
    CRTTIDebugVis* m_Vis = nullptr;
    Net::Repl::CRttiInfo* m_NetInfo = nullptr;
    int32_t m_ObjectSize = 0;
    EMem::TYPE m_MemCategory = EMem::DEFAULT;
    TValidatorRegistration m_ValidatorRegistration = nullptr;
    bool m_Registered = false;
};
