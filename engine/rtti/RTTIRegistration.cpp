// Start-up of the reflection layer: the registry and the root description.
#include "enginecore/rtti/RTTIRegistration.h"

#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIManager.h"
#include "enginecore/rtti/RTTIObject.h"

namespace {

constexpr int32_t ROOT_CLASS_ID = 2;

/// The root description creates bare objects.
class CRootRTTI : public CRTTI {
public:
    CRootRTTI()
        : CRTTI("CRTTIObject", ROOT_CLASS_ID, &CRTTIObject::RegisterRTTI, nullptr, nullptr, nullptr, false, false,
                static_cast<int32_t>(sizeof(CRTTIObject)), EMem::RTTI_OBJECT)
    {
    }
    CRTTIObject* CreateInstance() const override { return new CRTTIObject(); }
    IObject* CreateObject() const override { return new CRTTIObject(); }
};

} // namespace

void RTTIRegisterRootClass()
{
    GetRTTIManager();
    if (CRTTIObject::GetRootRTTI() != nullptr)
        return;
    CRTTIObject::SetRootRTTI(new CRootRTTI());
}

void RTTIUnregisterRootClass()
{
    delete CRTTIObject::GetRootRTTI();
    CRTTIObject::SetRootRTTI(nullptr);
}
