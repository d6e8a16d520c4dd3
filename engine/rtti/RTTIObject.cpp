// The root of reflected objects: the part class descriptions rely on.
#include "enginecore/rtti/RTTIObject.h"

#include "enginecore/rtti/RTTI.h"

CRTTI* CRTTIObject::m_RTTI = nullptr;

void IObject::ClassWriterSave(IClassWriter*) const {}

IObject::~IObject() = default;

const CRTTI* CRTTIObject::GetRTTI() const { return m_RTTI; }
const CRTTI* CRTTIObject::GetEngineRTTI() const { return m_RTTI; }
CRTTIObject* CRTTIObject::GetEngineRTTIObject() { return this; }
const CRTTIObject* CRTTIObject::GetEngineRTTIObject() const { return this; }
CRTTIObject* CRTTIObject::GetScriptRTTIObject() { return this; }
const CRTTIObject* CRTTIObject::GetScriptRTTIObject() const { return this; }
bool CRTTIObject::ShouldSaveField(const CRTTIField*) const { return true; }
bool CRTTIObject::OnFieldChanged(const CRTTIField*) { return false; }
IDynamicRTTIObject* CRTTIObject::GetDynamicRTTIObject() { return nullptr; }
const IDynamicRTTIObject* CRTTIObject::GetDynamicRTTIObject() const { return nullptr; }

bool CRTTIObject::FromClass(const CRTTI* cls) const
{
    const CRTTI* own = GetRTTI();
    return own != nullptr && own->FromClass(cls);
}

bool CRTTIObject::FromClass(const char* name) const
{
    const CRTTI* own = GetRTTI();
    return own != nullptr && own->FromClass(name);
}

bool CRTTIObject::FromClass(int32_t classId) const
{
    const CRTTI* own = GetRTTI();
    return own != nullptr && own->FromClass(classId);
}
