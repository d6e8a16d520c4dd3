#pragma once
// CLevel: the engine side of one loaded world, paired with the game
// library's ILevel. It owns the level's game objects (the list of those not
// placed in the object grid, the id map used while a file is read, the id
// counters), its engine variables and the wind record built from them, the
// ocean surface, the packs loaded for it and the names of its files.
//
// Services of other areas (light manager, films, physics, navigation,
// effects, terrain, trees, roads, decals, UI, time handlers, delayed calls,
// ...) are nullable pointers that their owners create; the level skips a
// missing one and answers as an absent service answers.
//
// Threads: built and destroyed on the thread that loads levels. The loader
// thread creates objects (ids, the id map, the loaded-objects list) while the
// main thread may number or find them: the id counter is atomic and the id
// map is guarded by the level lock.
#include "enginecore/Export.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/kernel/ThreadContextData.h"
#include "enginecore/level/LevelTypes.h"
#include "enginecore/math/Vec3.h"
#include "enginecore/time/LevelTimer.h"

#include "ksl/string.h"
#include "ksl/vector.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <map>
#include <mutex>

class CGSSerializer;
class CResourceDataPack;
class CVar;
class CVarSet;
class ILevel;
class ILevelPackRuntime;
// Services owned by other areas; null until their owners create them.
class CTimeHandlerManager;
class CLightMgr;
class CMovieManager;
class CUIManager;
class COcclusionManager;
namespace gui {
class CCallMethodManager;
}

namespace fs {
class ifile;
}

/// Bits of the object flag word that the level reads and writes.
namespace FLevelObject {
enum FLAGS : uint64_t {
    /// Read from the level file. (Bit 3 is the game object's "active on
    /// module" flag; sharing it made every file object look active.)
    FROM_FILE = 1ull << 36,
    /// In the level's game-object list.
    IN_LEVEL_LIST = 1ull << 17,
    /// Destroyed: never found, never listed.
    DESTROYED = 1ull << 33,
};
} // namespace FLevelObject

/// Indices of the engine variables a level binds, in binding order.
namespace ELevelVar {
enum TYPE : uint32_t {
    SIMRANGE_FX,
    VISRANGE_TERRAIN,
    VISRANGE_OBJECTS,
    VISRANGE_FX,
    VISRANGE_DECALS,
    VISRANGE_DYNLIGHTS,
    VISRANGE_ENVPROBES,
    MESH_CULL_SIZE,
    MESH_CULL_DIST_THRESHOLD,
    SHADOW_MESH_CULL_SIZE,
    SHADOWS_OFFSET,
    SHADOWS_SLICE_SIZE,
    SHADOWS_SLICE_MUL,
    SHADOWS_COUNT,
    SHADOWS_SUN_ON,
    RAIN_STRENGTH,
    WIND_DIR,
    WIND_POWER,
    WIND_SPEED,
    WIND_OMNI_POWER,
    WIND_OMNI_RANGE,
    WIND_OMNI_POS,
    OCEAN_ON,
    OCEAN_LEVEL,
    OCEAN_WAVE_HEIGHT,
    OCEAN_WAVE_SPEED,
    OCEAN_WAVE_LENGTH,
    COUNT
};
} // namespace ELevelVar

class ENGINE_API CLevel : public CGSObject {
public:
    static constexpr int32_t CLASS_ID = 0x1000;
    static constexpr uint32_t PATH_SIZE = 260;
    static constexpr uint32_t FOLDER_SIZE = 256;
    static constexpr int32_t FIRST_ACQUIRED_ID = 10000000;
    static constexpr uint32_t GAME_OBJECTS_RESERVE = 5000;
    static constexpr uint32_t RENUMBER_BUCKETS = 1024;
    static constexpr float NO_OCEAN = -1e7f;
    static constexpr uint32_t CONTENT_PACK_COUNT = 36;

    /// One entry of a renumbering map: the new id and the id it replaced.
    struct SRenumberEntry {
        int32_t m_NewID;
        int32_t m_OldID;
    };
    /// Old ids by new id, in 1024 buckets.
    struct SRenumberMap {
        static uint32_t Bucket(int32_t id) { return (uint32_t(id) + (uint32_t(id) >> 3)) & (RENUMBER_BUCKETS - 1); }
        void Add(int32_t newID, int32_t oldID) { m_Buckets[Bucket(newID)].push_back(SRenumberEntry{newID, oldID}); }
        /// The old id of `newID`, or -1.
        int32_t FindOld(int32_t newID) const;
        ksl::vector<SRenumberEntry> m_Buckets[RENUMBER_BUCKETS];
    };

    /// Builds the level for the game library's level object (may be null),
    /// with the default pack runtime.
    explicit CLevel(ILevel* levelObject);
    /// The same with the pack operations given (tests, tools); null takes
    /// the default.
    CLevel(ILevel* levelObject, ILevelPackRuntime* packs);
    ~CLevel() override;
    CLevel(const CLevel&) = delete;
    CLevel& operator=(const CLevel&) = delete;

    const CRTTI* GetRTTI() const override;
    const CRTTI* GetEngineRTTI() const override;
    static const CRTTI* GetStaticRTTI();
    static void SetStaticRTTI(CRTTI* rtti);
    /// The description of CLevel with its reflected fields (registration).
    static CRTTI* CreateRTTI(const CRTTI* base);

    /// Takes the level out of the game and destroys its objects and
    /// services; the destructor frees the rest.
    virtual void DestroyObject();
    void DestroyEngineSide() override;

    ILevel* GetLevelObject() const { return m_LevelObject; }
    /// The game-side level goes first (it calls this from its destructor).
    void ForgetLevelObject() { m_LevelObject = nullptr; }
    /// "LEVEL: [class](id)" with `classFirst`, else "LEVEL: (id)[class]".
    ksl::string GetDebugName(bool classFirst) const override;

    // ---- names and files ----
    /// Stores the rooted path; the name is its file name without extension.
    virtual void SetLevelPath(const char* path);
    virtual void SetLevelFolder(const char* path);
    const char* GetLevelPath() const { return m_LevelPath; }
    const char* GetLevelFolder() const { return m_LevelFolder; }
    const char* GetLevelName() const { return m_LevelName.c_str(); }
    /// The level path with the extension ".scr"; empty without a path.
    virtual ksl::string GetLevelScriptPath() const;
    /// "<folder>\<name><suffix>" with the suffix formatted from `format`;
    /// empty (logged) when a part does not fit.
    virtual ksl::string BuildLevelFilePath(const char* format, ...) const
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    // ---- packs ----
    /// Records a pack of the level (kept once).
    void AddPack(CResourceDataPack* pack);
    /// Evicts and unloads the level's packs, last first; the renderer drops
    /// its per-level state.
    void ReleasePacks();
    const ksl::vector<CResourceDataPack*>& GetPacks() const { return m_Packs; }
    /// The cross-level pack names the game library sets.
    static void SetGlobalPackNames(const ksl::vector<ksl::string>& names);
    static const ksl::vector<ksl::string>& GetGlobalPackNames();
    static const ksl::vector<CResourceDataPack*>& GetGlobalPacks();
    /// Unloads every cross-level global pack and empties the global list.
    static void ReleaseGlobalPacks(ILevelPackRuntime* runtime);
    /// Unloads the global packs no longer named.
    static void ReleaseStaleGlobalPacks(ILevelPackRuntime* runtime);
    static void AddGlobalPack(CResourceDataPack* pack);

    // ---- objects ----
    /// The next object id; -1 (logged) once the ids are used up. Safe from
    /// any thread.
    int32_t TakeNextObjectID();
    int32_t GetNextObjectID() const { return m_NextObjectID.load(); }
    void SetNextIDValue(int32_t id) { m_NextObjectID.store(id > 0 ? id : 1); }
    int32_t TakeAcquiredObjectID() { return m_AcquiredIdCounter++; }
    int32_t TakeLocalID() { return int32_t(m_LocalIdCounter++); }
    uint32_t GetLocalIdCounter() const { return m_LocalIdCounter; }

    /// Whether the game is reading this level's file now (the id map serves).
    bool IsBeingLoaded() const;
    /// Id map: insert after equal ids / remove exactly that pair; only while
    /// the level is being loaded.
    void RegisterObjectID(CGSObject* object);
    void UnregisterObjectID(CGSObject* object);
    /// Empties the id map (the load ends).
    void ClearIdMap();
    /// The first live object of the id, only while the level is being loaded.
    CGSObject* FindEngineObjectByID(int32_t id) const;
    /// The same answered as its game object (pointer resolution).
    IGSObject* FindObjectByID(int32_t id) const override;
    /// The id map, then the factory's live objects of this level.
    virtual CGSObject* FindObject(int32_t id) const;
    /// Objects whose stored data had to be repaired when they were loaded
    /// (each once); forgetting an object takes it out again.
    void AddInvalidDataObject(CGSObject* object);
    void RemoveInvalidDataObject(CGSObject* object);
    const ksl::vector<CGSObject*>& GetInvalidDataObjects() const { return m_InvalidDataObjects; }

    virtual void AddGameObject(CGSObject* object, bool fromFile);
    virtual bool RemoveGameObject(CGSObject* object);
    /// The object goes: out of the list and the loading lists.
    void ForgetGameObject(CGSObject* object, bool alsoLoaded);
    const ksl::vector<CGSObject*>& GetGameObjects() const { return m_GameObjects; }
    /// Objects created while the file is read / read from the file.
    void AddLoadedObject(CGSObject* object);
    void AddFileObject(CGSObject* object) { m_FileObjects.push_back(object); }
    const ksl::vector<CGSObject*>& GetLoadedObjects() const { return m_LoadedObjects; }
    const ksl::vector<CGSObject*>& GetFileObjects() const { return m_FileObjects; }
    /// Gives the grid's objects (`gridObjects`, in order) and then the listed
    /// ones new ids from 1; the level's own id becomes 0.
    virtual void RenumberObjects(SRenumberMap* map);
    void RenumberObjects(SRenumberMap* map, const ksl::vector<CGSObject*>& gridObjects);
    virtual bool WriteLocalIdCounter(fs::ifile* file);
    virtual bool ReadLocalIdCounter(fs::ifile* file);

    // ---- object groups saved as images ----
    void GSSerializerSave(int32_t platform, const ksl::vector<CGSObject*>& objects, const char* path);
    CGSSerializer* GSSerializerLoad(const char* path, ksl::vector<CGSObject*>* created);
    void GSSerializerReleaseObjects(CGSSerializer* serializer);
    const ksl::vector<CGSSerializer*>& GetSerializers() const { return m_Serializers; }

    // ---- engine variables ----
    void BindEngineVariables();
    void ReleaseEngineVariables();
    CVar* GetVarHandle(ELevelVar::TYPE index) const { return m_Vars[index]; }
    virtual CVarSet* GetVarSet();
    virtual void SetVisibilityRanges(const SVisibilityRanges& ranges);
    virtual SVisibilityRanges GetVisibilityRanges();
    const SVisibilityRanges& GetFrameVisibilityRanges();
    virtual float GetObjectsVisibilityRange();
    virtual float GetObjectsVisibilityRangeUnclamped();
    float GetTerrainVisibilityRange();
    float GetDecalsVisibilityRange();
    void SetVisibilityRangeScale(float scale) { m_RangeScale = scale; }
    void SetVisibilityRangeClamp(float clamp) { m_RangeClamp = clamp; }
    virtual void SetShadowsEnabled(bool on);
    /// Whether a box of `size` at squared distance `distSq` from a camera is
    /// too small on screen (flag bit 22 of `modelFlags`: never).
    static bool IsBoxCulledBySize(uint64_t modelFlags, float size, float distSq, bool orthographic, float nearPlane,
                                  float viewHeight, float cullSize, float distThreshold);
    float GetMeshCullSize();
    float GetMeshCullDistThreshold();

    // ---- wind ----
    void UpdateWind();
    void SetWindPower(float power);
    /// The wind record of the caller's thread context.
    const SLevelWind& GetWind() const { return m_FrameData.Get().m_Wind; }
    float GetWindPower() const { return GetWind().m_Fields[SLevelWind::POWER]; }
    float GetRainStrength() const { return GetWind().m_Fields[SLevelWind::RAIN]; }

    // ---- ocean ----
    virtual bool IsOceanEnabled();
    virtual float GetOceanLevel(const vec3& position, bool withWaves);
    float ComputeOceanLevel(const vec3& position, bool withWaves);
    float GetMaxOceanLevel();

    // ---- saving the variables ----
    /// Every registered variable's value in this level's set, by type group.
    virtual void SaveVariables(ksl::vector<uint8_t>& chunk);
    /// Reads what SaveVariables wrote; stops at the end of `size` bytes and
    /// skips unknown or mistyped names. False when the data was cut.
    virtual bool LoadVariables(const uint8_t* data, uint32_t size);

    virtual float GetWorldTopHeight();
    /// Map compilation brackets, forwarded to the game-side level.
    virtual void PreCompileMap();
    virtual void PostCompileMap();

    // ---- state ----
    CLevelTimer& GetTimer() { return m_Timer; }
    float GetLevelTimeSeconds() const { return m_Timer.GetCurrentSeconds(); }
    const SLevelFrameData& GetFrameData() const { return m_FrameData.Get(); }
    bool IsMainLevel() const { return m_MainLevel; }
    void SetMainLevel(bool on) { m_MainLevel = on; }
    float GetLevelUnImportanceFactor() const { return m_UnImportanceFactor; }
    void SetLevelUnImportanceFactor(float f) { m_UnImportanceFactor = f; }
    std::recursive_mutex& GetLock() const { return m_Lock; }

    /// The time-handler manager (null until its owner gives one).
    CTimeHandlerManager* GetTimeHandlerManager() const { return m_TimeHandlers; }
    void SetTimeHandlerManager(CTimeHandlerManager* manager) { m_TimeHandlers = manager; }

    // ---- services of the level's game objects ----
    /// Whether `level` is a level built and not yet destroyed (objects of
    /// tests and tools may carry other level pointers).
    static bool IsLiveLevel(const CLevel* level);
    /// Installs the game objects' level access and the tools' level
    /// resolver; done by the first level built.
    static void InstallGameObjectAccess();
    /// The UI objects' delayed calls of this level.
    gui::CCallMethodManager* GetCallMethodManager() const { return m_CallMethods; }
    /// The forced step of the level's objects; negative when none.
    float GetTimeDeltaOverride() const { return m_TimeDeltaOverride; }
    void SetTimeDeltaOverride(float dt) { m_TimeDeltaOverride = dt; }
    /// The object's id changed from `oldID`: its id-map entry follows.
    void ReindexObjectID(CGSObject* object, int32_t oldID);
    /// The level update's passes over its objects: due delayed calls (then
    /// the UI calls advanced by `dt`), and the per-frame hooks.
    void RunObjectCallMethods(float dt);
    void RunObjectFrameHooks(bool editor);
    void RunObjectPreAnimHooks();
    void RunObjectPostAnimHooks();
    void RunObjectPostUpdateHooks(bool editor);

    // Reflected fields.
    float m_fNetPhysicsFixedStep = 0.02f;
    ksl::string m_tempGrassScriptPath;
    ksl::string m_tempTinyObjectsScriptPath;

protected:
    void Construct(ILevel* levelObject, ILevelPackRuntime* packs);
    void LoadLevelVariableScript();
    void UnloadLevelVariableScript();
    void CopyRenderSettingsToVariables();
    void LoadPacks();
    void LoadLevelPack(const char* name, uint32_t flags);
    float ReadFloat(ELevelVar::TYPE index, float fallback);
    int32_t ReadInt(ELevelVar::TYPE index, int32_t fallback);
    vec3 ReadVec3(ELevelVar::TYPE index, const vec3& fallback);

    ILevel* m_LevelObject = nullptr;
    ILevelPackRuntime* m_PackRuntime = nullptr;
    char m_LevelPath[PATH_SIZE] = {};
    char m_LevelFolder[FOLDER_SIZE] = {};
    ksl::string m_LevelName;

    std::atomic<int32_t> m_NextObjectID{1};
    int32_t m_AcquiredIdCounter = FIRST_ACQUIRED_ID;
    uint32_t m_LocalIdCounter = 0;
    bool m_MainLevel = false;
    float m_UnImportanceFactor = 1.0f;
    bool m_Destroyed = false;

    CThreadContextData<SLevelFrameData, 1> m_FrameData;
    CThreadContextData<SLevelRenderData, 2> m_RenderData;

    /// The level lock: the id map and the editor highlights.
    mutable std::recursive_mutex m_Lock;
    /// Short-lived render entries.
    std::mutex m_RenderEntriesLock;

    ksl::vector<CGSObject*> m_GameObjects;
    ksl::vector<CGSObject*> m_LoadedObjects;
    ksl::vector<CGSObject*> m_FileObjects;
    CLevelTimer m_Timer{1};
    std::multimap<int32_t, CGSObject*> m_IdMap;
    ksl::vector<CResourceDataPack*> m_Packs;
    ksl::vector<CGSSerializer*> m_Serializers;

    CVar* m_Vars[ELevelVar::COUNT] = {};
    CVarSet* m_VarSet = nullptr;
    float m_RangeScale = 1.0f;
    float m_RangeClamp = 1e20f;
    uint8_t m_WindDebug = 0;

    // Services of other areas (nullable).
    CTimeHandlerManager* m_TimeHandlers = nullptr;
    CLightMgr* m_LightMgr = nullptr;
    CMovieManager* m_MovieManager = nullptr;
    CUIManager* m_UIManager = nullptr;
    COcclusionManager* m_OcclusionManager = nullptr;

    // The game objects' services this level owns.
    void CreateObjectServices();
    void ReleaseObjectServices();
    CTimeHandlerManager* m_OwnedTimeHandlers = nullptr;
    gui::CCallMethodManager* m_CallMethods = nullptr;
    float m_TimeDeltaOverride = -1.0f;
    ksl::vector<CGSObject*> m_InvalidDataObjects;
};
