#pragma once
// The pair behind every game object: IGSObject, the base of the game
// library's objects, and CGSObject, its engine-side partner. Reflection only
// needs what pointer fields and object walks ask of them (ids, the pairing,
// private ownership); the game-object layer fills in the rest and overrides
// these answers. An object without a partner answers the neutral value.
#include "enginecore/Export.h"
#include "enginecore/rtti/RTTIObject.h"

#include <cstdint>

class CGSObject;

class ENGINE_API IGSObject : public CRTTIObject {
public:
    /// The engine-side partner; null while the object has none.
    virtual CGSObject* GetEngineObject() const;
    /// The partner's id; -1 without a partner.
    virtual int32_t GetID() const;
    /// Whether the partner has a private owner; false without a partner.
    virtual bool IsPrivate() const;
};

class ENGINE_API CGSObject : public CRTTIObject {
public:
    /// The object's id, unique within its level; -1 until one is given.
    virtual int32_t GetID() const;
    /// The paired game object; null while unpaired.
    virtual IGSObject* GetGameObject() const;
    /// Whether another object owns this one privately.
    virtual bool HasPrivateOwner() const;
};
