#pragma once
// IFactory: the factory's face for the game library, which creates and
// destroys its objects through it. Objects cross it as game-library objects.
#include "enginecore/Export.h"

#include <cstdint>

class CRTTI;
class IGSObject;
class ILevel;

class ENGINE_API IFactory {
public:
    virtual ~IFactory();
    virtual IGSObject* CreateObjectByName(const char* name, IGSObject* creator, bool runCreation, uint8_t group,
                                          int64_t replicationId, bool assignId) = 0;
    virtual IGSObject* CreateObject(const CRTTI* cls, IGSObject* creator, bool runCreation, uint8_t group,
                                    int64_t replicationId, bool assignId) = 0;
    /// Null is ignored.
    virtual void DestroyObject(IGSObject* object) = 0;
    virtual int32_t GetObjectsCount() const = 0;
    virtual IGSObject* GetFirstObject() const = 0;
    virtual IGSObject* FindObjectByID(ILevel* level, int32_t id) const = 0;
    virtual void* Reserved() const = 0;
    virtual void DeletePendingObjects() = 0;
};
