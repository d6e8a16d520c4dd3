#pragma once
// The pair behind every game object: IGSObject, the base of the game
// library's objects, and CGSObject, its engine-side partner. This is the part
// the factory and the entry points need (pairing, factory list links, flags,
// level, id, name and the creation and destruction hooks); the game-object
// layer fills in the rest and overrides these answers. An object without a
// partner answers the neutral value.
#include "enginecore/Export.h"
#include "enginecore/gameobject/SerializableObject.h"
#include "enginecore/rtti/RTTIObject.h"
#include "ksl/string.h"

#include <cstdint>

class CGSObject;
class CGSObject2IntMap;
class CLevel;
class CRTTIVoidMethod;
class IFXManager;
class ILevel;
struct STimeBackList;

class ENGINE_API IGSObject : public CRTTIObject {
public:
    IGSObject() = default;
    IGSObject(const IGSObject&) = default;
    IGSObject& operator=(const IGSObject&) = default;
    ~IGSObject() override;

    /// The engine-side partner; null while the object has none.
    virtual CGSObject* GetEngineObject() const;
    /// The partner's id; -1 without a partner.
    virtual int32_t GetID() const;
    /// Whether the partner has a private owner; false without a partner.
    virtual bool IsPrivate() const;
    /// Pairs the object with its engine side (the factory, and swaps).
    virtual void SetEngineObject(CGSObject* object);

    // Creation sequence and destruction hooks run by the factory; empty here.
    virtual void OnPreCreate(IGSObject* parent);
    virtual void OnCreate(IGSObject* parent);
    virtual void OnPostCreate(IGSObject* parent);
    virtual void OnCreateEditor(IGSObject* parent);
    virtual void OnPostCreateEditor(IGSObject* parent);
    virtual void OnDestroy();
    virtual void OnDestroyEditor();
    /// Joins or leaves the running part of its level's module.
    virtual void ActivateOnModule();
    virtual void DeactivateOnModule();
    /// The sound system goes down for a restart / is back; empty here.
    virtual void OnAudioPreReinitialize();
    virtual void OnAudioReinitialize();
    /// The object joined / left the running part of its module; empty here.
    virtual void OnActivateOnModule();
    virtual void OnDeactivateOnModule();

    // Per-frame hooks, called only after the object asked for them with the
    // matching Enable...Handler; empty here.
    virtual void OnFrame();
    virtual void OnFrameEditor();
    virtual void OnPreAnimUpdate();
    virtual void OnPostAnimUpdate();
    virtual void OnPostUpdate();
    virtual void OnPostUpdateEditor();

    // ---- facade over the engine object; all answer a neutral value or do
    // nothing without an engine object or (where they need one) a level ----

    /// Registers OnFrame at `priority` (EFrameHandlerPriority). With
    /// `remember` the priority is kept in the flags and an inactive object
    /// starts the hook only when it is activated.
    void EnableOnFrameHandler(int32_t priority, bool remember);
    void EnableOnPostUpdateHandler(int32_t priority, bool remember);
    void EnableOnFrameEditorHandler();
    void EnableOnPreAnimUpdateHandler();
    void EnableOnPostAnimUpdateHandler();
    void EnableOnPostUpdateEditorHandler();
    void DisableOnFrameHandler();
    void DisableOnPostUpdateHandler();
    void DisableOnFrameEditorHandler();
    void DisableOnPreAnimUpdateHandler();
    void DisableOnPostAnimUpdateHandler();
    void DisableOnPostUpdateEditorHandler();

    /// One call of `method` after `delay` seconds of level time.
    void CallMethodIn(const CRTTIVoidMethod* method, float delay);
    /// `method` every `period` seconds, the first after period + firstDelay;
    /// replaces an earlier schedule of the same method.
    void CallMethodEvery(const CRTTIVoidMethod* method, float period, float firstDelay);
    void DisableCallMethods();
    void DisableCallMethod(const CRTTIVoidMethod* method);
    void FreezeCallMethods();
    void UnfreezeCallMethods();
    void FreezeCallMethod(const CRTTIVoidMethod* method);
    void UnfreezeCallMethod(const CRTTIVoidMethod* method);

    /// The level's time in seconds; 0 without a level.
    float GetTime() const;
    float GetLastTime() const;
    /// The level's forced step when it is 0 or more, else the measured one.
    float GetTimeDelta() const;
    /// Forces one step length on the level's objects (negative: none).
    void SetTimeDeltaForGSObjects(float dt);
    /// The tick-clock step divided by 1000, rounded toward zero.
    int64_t GetTimeDeltaLongLong() const;

    /// The level's facade; null without a level.
    ILevel* GetLevel() const;
    void SetLevel(CLevel* level, bool assignNewId);
    /// Takes the next id of the level; without a level keeps the current one.
    int32_t AssignNewID();
    /// Moves `other` into this object's level with an acquired-object id.
    void AcquireObjectModule(IGSObject* other);
    bool IsActiveOnModule() const;

    /// A copy of the name, empty when none.
    ksl::string GetName() const;
    void SetName(const char* name);
    /// The low 32 bits of the engine object's flags; Set/Clear change only those.
    uint32_t GetGSOFlags() const;
    void SetGSOFlags(uint32_t mask);
    void ClearGSOFlags(uint32_t mask);
    bool IsCreating() const;
    bool IsCreated() const;
    bool IsDestroying() const;
    bool IsDestroyed() const;
    /// Makes DestroyObject log its steps.
    void TrackObjectDeletion();
    /// Makes the object private to `owner` (null: public). An object named
    /// "GameNativeCode" takes its class name. An owner that is this object or
    /// one of its private objects is refused with a warning.
    void MakePrivate(IGSObject* owner);
    /// The private owner's game object; null for a public object.
    IGSObject* GetPrivateOwner() const;
    /// Whether `other` is private to this object.
    bool IsOwnerOf(const IGSObject* other) const;
    /// Whether the object's class is `className` or derives from it or
    /// implements it; false for unknown names.
    bool IsAssignable(const char* className) const;

    /// The object of that id in this object's level (without a level, among
    /// the objects that have none): the level's id index, then the factory's
    /// list. Null without a factory.
    IGSObject* FindObjectByID(int32_t id) const override;
    /// Whether the factory is destroying this object's level right now.
    bool IsLevelShutdown() const;
    /// Creates an object of `cls` with this one as creator (no group, no net
    /// id). With `presets` (an empty text counts) the presets are stored and
    /// applied first, and the creation sequence runs only with `createNow`.
    IGSObject* CreateObject(const CRTTI* cls, bool createNow, const char* presets);
    /// The same; then, when `id` is not -1, the new object takes that id.
    IGSObject* CreateObjectWithID(const CRTTI* cls, int32_t id, bool createNow, const char* presets);
    /// The engine object's memory, in bytes; 0 without one.
    int32_t GetMemUsage() const;
    /// The level's effects manager; null (no effects service yet).
    IFXManager* GetFXManager() const;
    /// The editor-local id needs the object's editor data, which objects do
    /// not carry yet: nothing happens.
    void AssignNewLocalID();

    // Presets: the stored presets text and the id it denotes. Without a
    // presets service the id is 0 and applying changes no field.
    void SetAndProcessPresets(const char* text);
    void ProcessPresets(const char* text);
    ksl::string GetPresetsData() const;
    int32_t GetPresetsId() const;

    CGSObject* ToCGSObject() const { return m_EngineObject; }
    bool ReplIsOwner() const { return m_ReplOwner != 0; }
    bool IsPointerGuarded() const { return m_GuardCount > 0; }

protected:
    int32_t m_GuardCount = 0;
    CGSObject* m_EngineObject = nullptr;
    uint8_t m_ReplOwner = 1;
};

/// Bits of CGSObject's flag word that the factory reads and writes.
namespace FGSObject {
enum FLAGS : uint64_t {
    LOADED = 1ull << 0,
    ACTIVE_ON_MODULE = 1ull << 3,
    NO_DELETE_QUEUE = 1ull << 5,
    BEING_DELETED = 1ull << 6,
    DESTRUCTION_STARTED = 1ull << 32,
    DESTRUCTION_FORBIDDEN = 1ull << 33,
    /// Delayed calls frozen: new ones start frozen.
    CALLS_FROZEN = 1ull << 1,
    /// DestroyObject logs its steps.
    TRACK_DELETION = 1ull << 4,
    /// The object may have delayed calls in its level's manager.
    HAS_CALL_METHODS = 0x400000ull,
    PRE_CREATED = 0x40000000ull,
    CREATED = 0x80000000ull,
    DESTROYING = DESTRUCTION_STARTED,
    /// The engine-side teardown has run; nothing is registered any more.
    DESTROYED = DESTRUCTION_FORBIDDEN,
};
} // namespace FGSObject

/// Chunk ids of a game object's own part of its record.
namespace EGSObjectChunk {
enum TYPE : uint16_t {
    ID = 20,
    NAME = 22,
    FIELDS = 121,
    PRIVATE_OBJECT = 122,
    PRIVATE_OWNER = 124,
    PRESETS = 167,
};
} // namespace EGSObjectChunk

class ENGINE_API CGSObject : public CSerializableObject {
public:
    static constexpr int32_t CLASS_ID = 1;
    /// How deep private objects may nest inside one record; deeper ones are
    /// skipped (a damaged file must not recurse without bound).
    static constexpr uint32_t MAX_PRIVATE_DEPTH = 64;
    /// Longest name or presets text a record may hold.
    static constexpr int32_t MAX_TEXT = 0x7FFF;

    /// Paired with `gameObject` (may be null), which learns its partner.
    explicit CGSObject(IGSObject* gameObject = nullptr);
    ~CGSObject() override;
    CGSObject(const CGSObject&) = delete;
    CGSObject& operator=(const CGSObject&) = delete;

    const CRTTI* GetRTTI() const override;
    const CRTTI* GetEngineRTTI() const override;
    CRTTIObject* GetScriptRTTIObject() override;
    const CRTTIObject* GetScriptRTTIObject() const override;

    /// The object's id, unique within its level; -1 until one is given.
    virtual int32_t GetID() const;
    /// The paired game object; null while unpaired.
    virtual IGSObject* GetGameObject() const;
    /// Whether another object owns this one privately.
    virtual bool HasPrivateOwner() const;
    CGSObject* GetPrivateOwner() const { return m_PrivateOwner; }
    /// Sets the private owner (null: public); false, with a warning, when
    /// `owner` is this object or already owned by it through a chain.
    bool SetPrivateOwner(CGSObject* owner);

    /// After a set of objects was loaded: takes this object's owner id from
    /// the owner-id map (removing it) and looks the owner up among `objects`
    /// (sorted by ascending id for the Sorted form). False when the owner is
    /// missing or refused; true when found or when no owner id was recorded.
    bool ResolvePrivateOwner(const ksl::vector<CGSObject*>& objects);
    bool ResolvePrivateOwnerSorted(const ksl::vector<CGSObject*>& objects);
    /// The map that records owner ids read from files until the loaded
    /// objects are resolved (the game's); null: owner ids are not kept.
    static void SetOwnerIdMap(CGSObject2IntMap* map);
    static CGSObject2IntMap* GetOwnerIdMap();

    /// "[class]name(id)" with `classFirst`, else "name(id)[class]"; at most
    /// 1023 characters.
    virtual ksl::string GetDebugName(bool classFirst) const;
    /// The partner of the object of that id in this object's level (as
    /// IGSObject::FindObjectByID).
    IGSObject* FindObjectByID(int32_t id) const override;
    /// Id, name, presets, fields, private owner and private objects.
    void SaveChunks(fs::ifile* file) override;
    /// The chunks SaveChunks writes; false for any other id. Every read stays
    /// inside the chunk's `length` (a chunk too short is logged and left).
    bool LoadChunk(fs::ifile* file, uint16_t id, int32_t length) override;
    /// The object with its name and presets text.
    uint32_t CalcMemoryUsageBytes() const override;
    /// The presets text (empty when none) and the id it denotes.
    const ksl::string& GetPresetsData() const { return m_PresetsData; }
    void SetPresetsData(const char* text) { m_PresetsData = text != nullptr ? text : ""; }
    int32_t GetPresetsId() const { return m_PresetsId; }
    void SetPresetsId(int32_t id) { m_PresetsId = id; }
    void SetGameObject(IGSObject* object) { m_GameObject = object; }

    // Forwarders the time-handler manager calls; each runs the paired game
    // object's hook of the same name.
    virtual void CallOnFrame();
    virtual void CallOnFrameEditor();
    virtual void CallOnPreAnimUpdate();
    virtual void CallOnPostAnimUpdate();
    virtual void CallOnPostUpdate();
    virtual void CallOnPostUpdateEditor();

    /// Called by the factory right after linking; empty for most classes.
    virtual void OnCreator(CGSObject* creator);
    /// Destruction start: marks it started and runs the game object's
    /// destroy hook (the editor one with `editorHooks`).
    void DestroyStart(bool editorHooks);
    /// Engine-side teardown after the hooks: the object leaves its level's
    /// delayed calls and frame handlers and is marked destroyed.
    virtual void DestroyEngineSide();

    /// Level and id: the object leaves its old level's id index and joins
    /// the new one's (and, while that level is read from a file, its list of
    /// loaded objects).
    virtual void SetLevel(CLevel* level, int32_t id);
    CLevel* GetLevel() const { return m_Level; }
    void SetID(int32_t id) { m_ID = id; }

    uint64_t GetFlags() const { return m_Flags; }
    bool TestFlags(uint64_t mask) const { return (m_Flags & mask) != 0; }
    void SetFlags(uint64_t mask) { m_Flags |= mask; }
    void ClearFlags(uint64_t mask) { m_Flags &= ~mask; }

    /// The name (null when none); SetName copies it.
    const char* GetName() const { return m_Name; }
    void SetName(const char* name);

    /// The class record the object was created from (a game class, or the
    /// engine class itself); GetRTTI answers it.
    void SetClass(const CRTTI* cls) { m_Class = cls; }

    static const CRTTI* GetStaticRTTI();
    static void SetStaticRTTI(CRTTI* rtti);

    // Factory list links.
    CGSObject* m_FactoryPrev = nullptr;
    CGSObject* m_FactoryNext = nullptr;
    /// Links to the object's delayed calls; kept by the time-handler manager.
    STimeBackList* m_TimeBackList = nullptr;
    /// Where the object stands in each script-hook list of its level's time
    /// handlers, so that leaving a list costs no search; kept by the manager.
    uint32_t m_HookSlots[6] = {};

protected:
    IGSObject* m_GameObject = nullptr;
    CGSObject* m_PrivateOwner = nullptr;
    const CRTTI* m_Class = nullptr;
    uint64_t m_Flags = 0;
    CLevel* m_Level = nullptr;
    int32_t m_ID = -1;
    char* m_Name = nullptr;
    ksl::string m_PresetsData;
    int32_t m_PresetsId = 0;
};
