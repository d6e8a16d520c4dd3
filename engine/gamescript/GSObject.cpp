// The game-object pair: pairing, flags, level and id, and the neutral hooks.
#include "enginecore/gamescript/GSObject.h"

#include "enginecore/ctrlobj/TimeHandlerManager.h"
#include "enginecore/gamescript/GSLevelAccess.h"
#include "enginecore/rtti/RTTI.h"

#include <cstring>

namespace {
CRTTI* s_RTTI = nullptr;
}

IGSObject::~IGSObject() = default;

CGSObject* IGSObject::GetEngineObject() const { return m_EngineObject; }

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

void IGSObject::SetEngineObject(CGSObject* object) { m_EngineObject = object; }
void IGSObject::OnPreCreate(IGSObject*) {}
void IGSObject::OnCreate(IGSObject*) {}
void IGSObject::OnPostCreate(IGSObject*) {}
void IGSObject::OnCreateEditor(IGSObject*) {}
void IGSObject::OnPostCreateEditor(IGSObject*) {}
void IGSObject::OnDestroy() {}
void IGSObject::OnDestroyEditor() {}
void IGSObject::OnAudioPreReinitialize() {}
void IGSObject::OnAudioReinitialize() {}
void IGSObject::OnActivateOnModule() {}
void IGSObject::OnDeactivateOnModule() {}
void IGSObject::OnFrame() {}
void IGSObject::OnFrameEditor() {}
void IGSObject::OnPreAnimUpdate() {}
void IGSObject::OnPostAnimUpdate() {}
void IGSObject::OnPostUpdate() {}
void IGSObject::OnPostUpdateEditor() {}

CGSObject::CGSObject(IGSObject* gameObject) : m_GameObject(gameObject)
{
    if (gameObject != nullptr)
        gameObject->SetEngineObject(this);
}

CGSObject::~CGSObject()
{
    // Normally DestroyEngineSide has dropped the calls and left the level.
    if (m_Level != nullptr && !TestFlags(FGSObject::DESTROYED)) {
        if (auto forget = GSGetLevelAccess().ForgetObject)
            forget(m_Level, this);
    }
    if (m_TimeBackList != nullptr)
        CTimeHandlerManager::ForgetEngineObject(this);
    if (m_GameObject != nullptr && m_GameObject->GetEngineObject() == this)
        m_GameObject->SetEngineObject(nullptr);
    delete[] m_Name;
}

const CRTTI* CGSObject::GetRTTI() const { return m_Class != nullptr ? m_Class : s_RTTI; }
const CRTTI* CGSObject::GetEngineRTTI() const
{
    if (m_Class != nullptr && m_Class->GetNativeClass() != nullptr)
        return m_Class->GetNativeClass();
    return m_Class != nullptr ? m_Class : s_RTTI;
}

CRTTIObject* CGSObject::GetScriptRTTIObject()
{
    return m_GameObject != nullptr ? static_cast<CRTTIObject*>(m_GameObject) : this;
}
const CRTTIObject* CGSObject::GetScriptRTTIObject() const
{
    return m_GameObject != nullptr ? static_cast<const CRTTIObject*>(m_GameObject) : this;
}

int32_t CGSObject::GetID() const { return m_ID; }
IGSObject* CGSObject::GetGameObject() const { return m_GameObject; }
bool CGSObject::HasPrivateOwner() const { return m_PrivateOwner != nullptr; }
void CGSObject::OnCreator(CGSObject*) {}

void CGSObject::DestroyStart(bool editorHooks)
{
    SetFlags(FGSObject::DESTRUCTION_STARTED);
    if (m_GameObject == nullptr)
        return;
    if (editorHooks)
        m_GameObject->OnDestroyEditor();
    else
        m_GameObject->OnDestroy();
}

void CGSObject::SetLevel(CLevel* level, int32_t id)
{
    const SGSLevelAccess& access = GSGetLevelAccess();
    if (m_Level != nullptr && access.UnregisterObject != nullptr)
        access.UnregisterObject(m_Level, this);
    m_Level = level;
    m_ID = id;
    if (level != nullptr && access.RegisterObject != nullptr)
        access.RegisterObject(level, this);
}

void CGSObject::SetName(const char* name)
{
    char* copy = nullptr;
    if (name != nullptr) {
        const size_t n = std::strlen(name);
        copy = new char[n + 1];
        std::memcpy(copy, name, n + 1);
    }
    delete[] m_Name;
    m_Name = copy;
}

uint32_t CGSObject::CalcMemoryUsageBytes() const
{
    const size_t name = m_Name != nullptr ? std::strlen(m_Name) + 1 : 0;
    return static_cast<uint32_t>(sizeof(CGSObject) + name + m_PresetsData.size());
}

const CRTTI* CGSObject::GetStaticRTTI() { return s_RTTI; }
void CGSObject::SetStaticRTTI(CRTTI* rtti) { s_RTTI = rtti; }
