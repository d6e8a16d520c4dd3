// Start-up of the reflection layer: the registry and the root description.
#include "enginecore/rtti/RTTIRegistration.h"

#include "enginecore/rtti/RTTIKinds.h"
#include "enginecore/rtti/RTTIManager.h"
#include "enginecore/rtti/RTTIObject.h"

namespace {

constexpr int32_t ROOT_CLASS_ID = 2;

} // namespace

void RTTIRegisterRootClass()
{
    GetRTTIManager();
    if (CRTTIObject::GetRootRTTI() != nullptr)
        return;
    // A native description: it makes reflected objects, never bare IObjects.
    CRTTIObject::SetRootRTTI(new CRTTINative<CRTTIObject>(
        "CRTTIObject", ROOT_CLASS_ID, &CRTTIObject::RegisterRTTI, nullptr, nullptr, nullptr, false, false,
        static_cast<int32_t>(sizeof(CRTTIObject)), EMem::RTTI_OBJECT));
}

void RTTIUnregisterRootClass()
{
    delete CRTTIObject::GetRootRTTI();
    CRTTIObject::SetRootRTTI(nullptr);
}
