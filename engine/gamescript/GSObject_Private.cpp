// Private ownership of game objects, its resolution after loading, and the
// debug names that identify objects in logs.
#include "enginecore/factory/GSObject2IntMap.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/gamescript/GSObjectVector.h"
#include "enginecore/rtti/RTTI.h"
#include "vfsys/Log.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {
std::atomic<CGSObject2IntMap*> s_OwnerIds{nullptr};

const char* ClassNameOf(const CGSObject* object)
{
    const CRTTI* cls = object->GetRTTI();
    return cls != nullptr ? cls->GetClassNameA() : "";
}
} // namespace

bool CGSObject::SetPrivateOwner(CGSObject* owner)
{
    // Owner chains are walked by saving and destruction: a cycle would never end.
    for (const CGSObject* o = owner; o != nullptr; o = o->m_PrivateOwner) {
        if (o == this) {
            LOG_LINE(Log::ELevel::WARN, "Game", "[CGSObject::SetPrivateOwner] %s cannot be owned by %s: cycle\n",
                     GetDebugName(true).c_str(), owner->GetDebugName(true).c_str());
            return false;
        }
    }
    m_PrivateOwner = owner;
    return true;
}

void CGSObject::SetOwnerIdMap(CGSObject2IntMap* map) { s_OwnerIds.store(map); }
CGSObject2IntMap* CGSObject::GetOwnerIdMap() { return s_OwnerIds.load(); }

bool CGSObject::ResolvePrivateOwner(const ksl::vector<CGSObject*>& objects)
{
    CGSObject2IntMap* map = GetOwnerIdMap();
    int32_t ownerId = 0;
    if (map == nullptr || !map->Get(this, ownerId))
        return true;
    map->Erase(this);
    for (CGSObject* candidate : objects) {
        if (candidate != nullptr && candidate->GetID() == ownerId)
            return SetPrivateOwner(candidate);
    }
    return false;
}

bool CGSObject::ResolvePrivateOwnerSorted(const ksl::vector<CGSObject*>& objects)
{
    CGSObject2IntMap* map = GetOwnerIdMap();
    int32_t ownerId = 0;
    if (map == nullptr || !map->Get(this, ownerId))
        return true;
    map->Erase(this);
    CGSObject* owner = FindObjectById(objects, ownerId);
    return owner != nullptr && SetPrivateOwner(owner);
}

ksl::string CGSObject::GetDebugName(bool classFirst) const
{
    char text[1024];
    const char* name = m_Name != nullptr ? m_Name : "";
    // snprintf cuts a long text to the buffer, terminator included.
    if (classFirst)
        std::snprintf(text, sizeof(text), "[%s]%s(%d)", ClassNameOf(this), name, m_ID);
    else
        std::snprintf(text, sizeof(text), "%s(%d)[%s]", name, m_ID, ClassNameOf(this));
    return ksl::string(text);
}

void IGSObject::MakePrivate(IGSObject* owner)
{
    CGSObject* engine = m_EngineObject;
    if (engine == nullptr)
        return;
    CGSObject* ownerEngine = owner != nullptr ? owner->GetEngineObject() : nullptr;
    if (!engine->SetPrivateOwner(ownerEngine))
        return;
    const char* name = engine->GetName();
    if (ownerEngine != nullptr && name != nullptr && std::strcmp(name, "GameNativeCode") == 0)
        engine->SetName(ClassNameOf(engine));
}

IGSObject* IGSObject::GetPrivateOwner() const
{
    const CGSObject* owner = m_EngineObject != nullptr ? m_EngineObject->GetPrivateOwner() : nullptr;
    return owner != nullptr ? owner->GetGameObject() : nullptr;
}

bool IGSObject::IsOwnerOf(const IGSObject* other) const
{
    const CGSObject* otherEngine = other != nullptr ? other->GetEngineObject() : nullptr;
    return m_EngineObject != nullptr && otherEngine != nullptr && otherEngine->GetPrivateOwner() == m_EngineObject;
}
