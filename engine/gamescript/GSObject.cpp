// Neutral answers of the game-object pair (the game-object layer overrides them).
#include "enginecore/gamescript/GSObject.h"

CGSObject* IGSObject::GetEngineObject() const { return nullptr; }

int32_t IGSObject::GetID() const
{
    const CGSObject* partner = GetEngineObject();
    return partner != nullptr ? partner->GetID() : -1;
}

bool IGSObject::IsPrivate() const
{
    const CGSObject* partner = GetEngineObject();
    return partner != nullptr && partner->HasPrivateOwner();
}

int32_t CGSObject::GetID() const { return -1; }
IGSObject* CGSObject::GetGameObject() const { return nullptr; }
bool CGSObject::HasPrivateOwner() const { return false; }
