// Registration of the level's class description.
#include "enginecore/level/LevelRegistration.h"

#include "enginecore/gamescript/GSObject.h"
#include "enginecore/level/Level.h"
#include "enginecore/rtti/RTTI.h"

void LevelRegisterClasses()
{
    if (CLevel::GetStaticRTTI() != nullptr || CGSObject::GetStaticRTTI() == nullptr)
        return;
    CLevel::SetStaticRTTI(CLevel::CreateRTTI(CGSObject::GetStaticRTTI()));
}

void LevelUnregisterClasses()
{
    delete CLevel::GetStaticRTTI();
    CLevel::SetStaticRTTI(nullptr);
}
