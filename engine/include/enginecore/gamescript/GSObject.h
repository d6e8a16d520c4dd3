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

#include <cstdint>

class CGSObject;
class CLevel;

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
};
} // namespace FGSObject

class ENGINE_API CGSObject : public CSerializableObject {
public:
    static constexpr int32_t CLASS_ID = 1;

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
    void SetGameObject(IGSObject* object) { m_GameObject = object; }

    /// Called by the factory right after linking; empty for most classes.
    virtual void OnCreator(CGSObject* creator);
    /// Destruction start: marks it started and runs the game object's
    /// destroy hook (the editor one with `editorHooks`).
    void DestroyStart(bool editorHooks);
    /// Engine-side teardown after the hooks (removal from level and
    /// handlers once those exist).
    virtual void DestroyEngineSide();

    /// Level and id: with `assignId` the object gets the next id. The level
    /// hands ids out once levels exist; until then the factory's counter does.
    void SetLevel(CLevel* level, int32_t id);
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

protected:
    IGSObject* m_GameObject = nullptr;
    const CRTTI* m_Class = nullptr;
    uint64_t m_Flags = 0;
    CLevel* m_Level = nullptr;
    int32_t m_ID = -1;
    char* m_Name = nullptr;
};
