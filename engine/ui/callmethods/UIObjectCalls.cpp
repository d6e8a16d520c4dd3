// gui::IObject's delayed-call operations: through the manager of its level.
#include "enginecore/gamescript/GSLevelAccess.h"
#include "enginecore/ui/CallMethodManager.h"
#include "enginecore/ui/UIObject.h"

namespace gui {

namespace {
CCallMethodManager* ManagerOf(const IObject* object)
{
    const CObject* state = object->GetUIState();
    const SGSLevelAccess& access = GSGetLevelAccess();
    if (state == nullptr || state->GetLevel() == nullptr || access.GetCallMethodManager == nullptr)
        return nullptr;
    return access.GetCallMethodManager(state->GetLevel());
}
} // namespace

IObject::~IObject() = default;

void IObject::CallMethodIn(const CRTTIVoidMethod* method, float delay)
{
    if (CCallMethodManager* manager = ManagerOf(this))
        manager->Schedule(this, method, delay, false, 0.0f);
}

void IObject::CallMethodEvery(const CRTTIVoidMethod* method, float interval, float offset)
{
    if (CCallMethodManager* manager = ManagerOf(this))
        manager->Schedule(this, method, interval + offset, true, interval);
}

void IObject::FreezeCallMethod(const CRTTIVoidMethod* method)
{
    if (CCallMethodManager* manager = ManagerOf(this))
        manager->FreezeCallMethod(this, method);
}

void IObject::UnfreezeCallMethod(const CRTTIVoidMethod* method)
{
    if (CCallMethodManager* manager = ManagerOf(this))
        manager->UnfreezeCallMethod(this, method);
}

} // namespace gui
