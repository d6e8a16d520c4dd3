#pragma once
// The engine half of every placeable object of a level: its place in the
// world (a scene node with local and world matrices), its hierarchy of
// attached objects, its control flags, render bits and collision flags, and
// the two per-thread-context copies of its frame data.
//
// Frame data: threads in contexts 0 and 1 (main thread, simulation job) read
// the simulation copy, every other context the render copy. Every write lands
// in the simulation copy once the node is registered, and only the sync of
// thread contexts carries it over to the render side.
#include "enginecore/Export.h"
#include "enginecore/ctrlobj/COFlags.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/kernel/ThreadContextData.h"
#include "enginecore/math/Extents.h"
#include "enginecore/math/Plane.h"
#include "enginecore/scene/SceneNode.h"
#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

class CControlObject;
class CCtrlObjGrid;
namespace fs {
class ifile;
}

/// A link to a child read from a file, kept until every object of the
/// level exists: the child's id and the mesh node it hangs on (empty: the
/// object itself).
struct SChildLinkRecord {
    using ksl_relocatable = void;
    int32_t m_ChildID = -1;
    ksl::string m_NodeName;
};

/// What the game library implements for a placeable object, so the engine
/// side can report moves, detaching and logic visibility. Hooks are empty.
class ENGINE_API IControlObject {
public:
    virtual ~IControlObject();
    virtual void OnObjectMoved(uint32_t kind);
    virtual void OnDetached();
    virtual void OnHiddenByLogic(bool hidden);

    static uint32_t GetDefaultCOFlags() { return COFlags::DEFAULT_SET; }

    CControlObject* GetControlEngineObject() const { return m_ControlEngineObject; }
    void SetControlEngineObject(CControlObject* object) { m_ControlEngineObject = object; }

private:
    CControlObject* m_ControlEngineObject = nullptr;
};

/// Render-word bits of SCOFrameData.
namespace FCORender {
enum FLAGS : uint32_t {
    SCENE = 0x1,
    SHADOWS = 0x2,
    ALL_PASSES = 0xF,
    EXTENTS = 0x10,
    RENDER_BITS = 0xFFFF,
    LOD_SET = 0x10000,
    WORLD_EXTENTS_VALID = 0x20000,
    /// The upper bits the context copy carries over.
    SYNCED_UPPER = LOD_SET | WORLD_EXTENTS_VALID,
};
} // namespace FCORender

struct SCOFrameData {
    CControlObject* m_Parent = nullptr;
    CControlObject* m_FirstChild = nullptr;
    CControlObject* m_PrevSibling = nullptr;
    CControlObject* m_NextSibling = nullptr;
    extents m_WorldExtents;
    uint32_t m_Flags = COFlags::DEFAULT_SET;
    uint32_t m_RenderWord = FCORender::ALL_PASSES;
};

class ENGINE_API CControlObject : public CGSObject {
public:
    static constexpr int32_t CLASS_ID = 0x4000;
    static constexpr int32_t LOD_OBJECT_CLASS_ID = 16390;
    /// Engine-object flag: log the teardown steps.
    static constexpr uint64_t LOG_TEARDOWN = 0x10;

    /// State bits.
    static constexpr uint8_t STATE_IN_FRUSTUM = 0x1;
    static constexpr uint8_t STATE_KEEP_CHILD_LINKS = 0x2;
    static constexpr uint8_t STATE_REAPPLY_PHYSICS = 0x4;

    /// Paired with `gameObject`, whose control interface (when it has one)
    /// learns this object.
    explicit CControlObject(IGSObject* gameObject = nullptr);
    ~CControlObject() override;

    /// Stores the game object and its control interface.
    virtual void BindGameObject(IGSObject* gameObject);
    IControlObject* GetControlInterface() const { return m_Control; }

    /// Moves the object to `level` (null: none); the animation times follow
    /// the level's clock. An object still in a hierarchy is warned about.
    void SetLevel(CLevel* level, int32_t id) override;
    /// Releases what the object holds in its level, then the base teardown.
    void DestroyEngineSide() override;
    /// The steps of the teardown before the base's.
    virtual void Teardown();
    /// Takes the placement and flags of another control object; false (and
    /// nothing changed) when `source` is none.
    virtual bool CopyFrom(const CGSObject* source);
    /// The class's own size and the bytes the object's dynamic parts use.
    virtual void CalcMemoryUsage(uint32_t& objectSize, uint32_t& dynamicBytes) const;

    // ---- frame data ----
    /// The copy of the calling thread's context.
    const SCOFrameData& GetFrameData() const;
    const SCOFrameData& GetSimulationFrameData() const { return m_SimData; }
    const SCOFrameData& GetRenderFrameData() const { return m_RenderData; }
    /// The simulation copy, after registering the frame-data node.
    SCOFrameData& EditFrameData();
    /// The node's copy operation: simulation copy over the render copy.
    void CopyFrameData();

    // ---- flags ----
    using CGSObject::SetFlags;
    /// Replaces the control flags (the grid, when the object is in one, is
    /// told about the new set).
    virtual void SetFlags(uint32_t flags);
    uint32_t GetCOFlags() const { return GetFrameData().m_Flags; }
    virtual uint32_t GetDefaultCOFlags() const { return COFlags::DEFAULT_SET; }
    /// Sets `bits` in the whole subtree; with `onlyIfMissing` nothing happens
    /// when this object already has all of them.
    void SetFlagsInSubtree(uint32_t bits, bool onlyIfMissing);
    /// Clears `bits` in the whole subtree; with `onlyIfPresent` nothing
    /// happens when this object has none of them.
    void ClearFlagsInSubtree(uint32_t bits, bool onlyIfPresent);
    virtual void SetRenderable(bool renderable);
    virtual void EnableRendering(bool on);
    virtual void EnableRenderingScene(bool on);
    virtual void EnableRenderingShadows(bool on);
    virtual void ShowExtents(bool on);
    virtual void ShowOnlyExtents(bool on);
    uint32_t GetRenderBits() const { return GetFrameData().m_RenderWord & FCORender::RENDER_BITS; }
    /// Which of a level-of-detail parent's two child sets the object is in;
    /// the setter passes the value down the subtree.
    virtual void SetLodSetFlag(bool on);
    /// Whether SetLodSetFlag passes on to the children (a level-of-detail
    /// object keeps its bit to itself).
    virtual bool PassesLodSetFlagDown() const { return true; }
    /// Whether the object is a level-of-detail object (its children do not
    /// inherit GRID_RENDERABLE from it).
    virtual bool IsLodObject() const { return IsOfEngineClass(LOD_OBJECT_CLASS_ID); }
    bool GetLodSetFlag() const { return (GetFrameData().m_RenderWord & FCORender::LOD_SET) != 0; }
    virtual void SetCollType(uint32_t type);
    uint32_t GetCollisionFlags() const { return m_CollisionFlags; }
    void SetCollisionFlags(uint32_t flags) { m_CollisionFlags = flags; }

    // ---- placement ----
    const mtx34& GetLocalXform() const { return m_Node->GetLocal(); }
    const mtx34& GetWorldXform() const { return m_Node->GetWorld(); }
    mtx34 GetInvWorldXform() const { return m_Node->GetInvWorld(); }
    vec3 GetWorldPosition() const { return m_Node->GetWorld().get_translation(); }
    vec3 GetLocalPosition() const { return m_Node->GetLocal().get_translation(); }
    vec3 GetWorldForwardAxis() const { return m_Node->GetWorld().get_axis(2); }
    vec3 GetLocalScale() const;
    CSceneNode* GetSceneNode() const { return m_Node; }
    void SetLocalXform(const mtx34& local);
    void SetWorldXform(const mtx34& world);
    /// Sets the world matrix and derives the local one, without notifying.
    void SetWorldXformNoPropagate(const mtx34& world);
    void SetLocalPosition(const vec3& position);
    void SetWorldPosition(const vec3& position);
    /// Points the local (world) forward axis along `dir`; ignored when `dir`
    /// is nearly zero.
    void SetLocalDir(const vec3& dir);
    void SetWorldDir(const vec3& dir);
    void SetWorldPositionAndDir(const vec3& position, const vec3& dir);
    /// Kind bit 0: the matrix moved; mode bit 0: tell the children, bit 1:
    /// tell the parent.
    virtual void NotifyMatrixChanged(uint32_t kind, uint32_t mode);
    virtual void OnChildMatrixChanged(uint32_t kind);

    // ---- hierarchy ----
    CControlObject* GetParent() const { return GetFrameData().m_Parent; }
    virtual void CollectChildren(ksl::vector<CControlObject*>& out) const;
    /// Attaches `child` as this object's first child; false when that would
    /// make a cycle.
    virtual bool AttachChild(CControlObject* child, bool keepWorld);
    virtual void DetachChild(CControlObject* child, bool keepWorld);
    virtual void DetachFromParent(bool keepWorld);
    virtual void OnParentChanged(CControlObject* parent);
    virtual void OnChildAttached(CControlObject* child);
    virtual void OnChildDetached(CControlObject* child);

    // ---- extents and importance ----
    /// The local box: the box every object without an editor mesh shares.
    virtual const extents& GetExtentsLocal() const;
    virtual void SetExtentsLocal(const extents& box);
    /// Marks the cached world box stale.
    virtual void RecalcExtents();
    /// The world box of the calling context, recomputed when stale.
    const extents& GetExtentsInWorld();
    /// Starts an importance pass: out of every frustum, far and unimportant.
    void BeginImportancePass();
    /// One camera's contribution: `planes` are its six frustum planes,
    /// `projection` its projection factor; `size` below 0 takes the object
    /// size; with `outsideUnimportant` an object out of view counts as 1.
    void ImportanceStep(const vec3& camera, float projection, const plane* planes, float weight, float size,
                        bool outsideUnimportant);
    float GetUnimportance() const { return m_Unimportance; }
    float GetCameraDistance() const { return m_CameraDistance; }
    void SetUnimportanceParams(float factorInside, float factorOutside, float thresholdInside, float thresholdOutside);

    // ---- persistence ----
    /// Chunk ids of the control object's part of an object record.
    static constexpr uint16_t CHUNK_MATRIX_OLD = 4;
    static constexpr uint16_t CHUNK_CHILD_LINKS = 137;
    static constexpr uint16_t CHUNK_FLAGS = 190;
    static constexpr uint16_t CHUNK_MATRIX = 223;
    static constexpr uint16_t CHUNK_LOD_SET = 314;
    bool LoadChunk(fs::ifile* file, uint16_t id, int32_t length) override;
    void SaveChunks(fs::ifile* file) override;
    /// Finds a loaded object by id (null: none).
    using TFindObject = CGSObject* (*)(void* context, int32_t id);
    /// Attaches the children the loaded child links name, in the saved
    /// order; the records go afterwards unless the keep bit is set.
    void RestoreChildLinks(TFindObject find, void* context);
    const ksl::vector<SChildLinkRecord>* GetChildLinkRecords() const { return m_ChildLinks; }
    void SetKeepChildLinks(bool keep);

    // ---- misc fields ----
    float GetLastAnimUpdateTime() const { return m_LastAnimUpdateTime; }
    float GetLastAnimApplyTime() const { return m_LastAnimApplyTime; }
    float GetObjectSize() const { return m_ObjectSize; }
    uint8_t GetStateBits() const { return m_StateBits; }
    CCtrlObjGrid* GetGrid() const { return m_Grid; }
    int32_t GetInteractionIndex() const { return m_InteractionIndex; }


protected:
    /// Whether `object` is a control object (or of a class derived from it).
    static bool IsControlObject(const CGSObject* object);
    bool IsOfEngineClass(int32_t id) const;
    /// Pushes this object's world matrix down to its descendants.
    void ResolveSubtree();
    /// The object after `object` in a depth-first walk of this object's
    /// subtree (children in list order); null at the end. Needs no stack, so
    /// chains of any depth cost nothing extra.
    CControlObject* NextInSubtree(const CControlObject* object) const;
    /// Logs one teardown step when the object asked for it.
    void LogTeardownStep(const char* text) const;

private:
    class CFrameDataNode : public CThreadContextDataNode<1> {
    public:
        explicit CFrameDataNode(CControlObject* owner) : m_Owner(owner) {}
        void SyncContextData(uint32_t) override { m_Owner->CopyFrameData(); }

    private:
        CControlObject* m_Owner;
    };

    IControlObject* m_Control = nullptr;
    CSceneNode m_Transform;
    CSceneNode* m_Node = &m_Transform;
    float m_LastAnimUpdateTime = 0.0f;
    float m_LastAnimApplyTime = 0.0f;
    // Physics, sounds and effects are reached through services later
    // subsystems provide; these stay empty until they do.
    void* m_PhysicsConfig = nullptr;
    void* m_PlodRecord = nullptr;
    ksl::vector<void*>* m_ExtraPhysicsConfigs = nullptr;
    uint32_t m_CollisionFlags = 0;
    int32_t m_InteractionIndex = -1;
    int32_t m_InteractionRepresentative = -1;
    ksl::vector<void*>* m_Sounds = nullptr;
    uint8_t m_SoundsNeedReposition = 0;
    CFrameDataNode m_FrameNode{this};
    SCOFrameData m_SimData;
    SCOFrameData m_RenderData;
    int32_t m_GridCell = -1;
    int32_t m_GridItem = 0;
    int32_t m_GridLayer = 0;
    CCtrlObjGrid* m_Grid = nullptr;
    uint32_t m_PendingGridUpdate = 0;
    uint32_t m_LastVisibleFrame = 0;
    uint32_t m_CollisionGroupBits = 1;
    uint32_t m_CollisionFilterBits = 0xFFFFFFFFu;
    uint32_t m_PhysicsGeometryCategory = 0;
    float m_UnimportanceFactor[2] = {0.0075f, 0.0075f};
    float m_UnimportanceThreshold[2] = {20.0f, 20.0f};
    float m_ObjectSize = 1.0f;
    float m_CameraDistance = 0.0f;
    float m_Unimportance = 0.0f;
    uint8_t m_StateBits = STATE_IN_FRUSTUM;
    ksl::vector<SChildLinkRecord>* m_ChildLinks = nullptr;
    ksl::vector<void*>* m_EffectLinks = nullptr;
};
