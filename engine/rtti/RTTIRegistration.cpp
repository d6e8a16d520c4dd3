// Start-up of the reflection layer: the registry and the root description.
#include "enginecore/rtti/RTTIRegistration.h"

#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIManager.h"
#include "enginecore/rtti/RTTIObject.h"

namespace {
constexpr int32_t ROOT_CLASS_ID = 2;
}

void RTTIRegisterRootClass()
{
    GetRTTIManager();
    if (CRTTIObject::GetRootRTTI() != nullptr)
        return;
    CRTTIObject::SetRootRTTI(new CRTTI("CRTTIObject", ROOT_CLASS_ID, nullptr, nullptr, nullptr, nullptr, false, false,
                                    static_cast<int32_t>(sizeof(CRTTIObject)), EMem::RTTI_OBJECT));
}

void RTTIUnregisterRootClass()
{
    delete CRTTIObject::GetRootRTTI();
    CRTTIObject::SetRootRTTI(nullptr);
}
