// Descriptions of the engine's game-object chain.
#include "enginecore/gameobject/GameObjectRegistration.h"

#include "enginecore/game/Game.h"
#include "enginecore/gameobject/GameObject.h"
#include "enginecore/gameobject/SerializableObject.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/gamescript/GSObjectValidation.h"
#include "enginecore/rtti/RTTI.h"

void GameObjectRegisterClasses()
{
    if (CGameObject::GetStaticRTTI() != nullptr)
        return;
    CRTTI* gameObject = new CRTTI("CGameObject", CGameObject::CLASS_ID, nullptr, CRTTIObject::GetRootRTTI(), nullptr,
                                  nullptr, false, false, 16, EMem::RTTI);
    CGameObject::SetStaticRTTI(gameObject);
    CRTTI* serializable = new CRTTI("CSerializableObject", CSerializableObject::CLASS_ID, nullptr, gameObject, nullptr,
                                    nullptr, false, false, 24, EMem::RTTI);
    CSerializableObject::SetStaticRTTI(serializable);
    CRTTI* gsObject = new CRTTI("CGSObject", CGSObject::CLASS_ID, nullptr, serializable, nullptr, nullptr, false, false,
                                static_cast<int32_t>(sizeof(CGSObject)), EMem::RTTI);
    CGSObject::SetStaticRTTI(gsObject);
    gsObject->SetValidatorRegistration(&GSObjectRegisterValidation);
    CRTTI* game = new CRTTI("CGame", CGame::CLASS_ID, nullptr, gsObject, nullptr, nullptr, false, false,
                            static_cast<int32_t>(sizeof(CGame)), EMem::RTTI);
    CGame::SetStaticRTTI(game);
}

void GameObjectUnregisterClasses()
{
    // Derived descriptions first: each unregisters itself.
    delete CGame::GetStaticRTTI();
    CGame::SetStaticRTTI(nullptr);
    delete CGSObject::GetStaticRTTI();
    CGSObject::SetStaticRTTI(nullptr);
    delete CSerializableObject::GetStaticRTTI();
    CSerializableObject::SetStaticRTTI(nullptr);
    delete CGameObject::GetStaticRTTI();
    CGameObject::SetStaticRTTI(nullptr);
}
