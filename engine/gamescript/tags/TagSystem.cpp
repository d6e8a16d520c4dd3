// Which objects carry which tags: two multimaps kept in step.
#include "enginecore/gamescript/TagSystem.h"

#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIObject.h"

namespace {

/// The object's class or one of its ancestors is `cls`; a game class
/// without a base hands over to the engine class of the object's class.
bool PassesClass(const CRTTIObject* object, const CRTTI* cls)
{
    if (cls == nullptr)
        return true;
    const CRTTI* start = object->GetRTTI();
    for (const CRTTI* c = start; c != nullptr; c = c->GetBaseClass(start))
        if (c == cls)
            return true;
    return false;
}

} // namespace

CTagSystem::~CTagSystem() = default;

bool CTagSystem::AddTag(CRTTIObject* object, const CTag& tag)
{
    if (!tag.IsValid())
        return false;
    std::lock_guard<std::mutex> lock(m_Lock);
    auto range = m_TagsByObject.equal_range(object);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == tag)
            return true;
    m_ObjectsByTag.emplace(tag, object);
    m_TagsByObject.emplace(object, tag);
    return true;
}

bool CTagSystem::RemoveTag(CRTTIObject* object, const CTag& tag)
{
    if (!tag.IsValid())
        return false;
    std::lock_guard<std::mutex> lock(m_Lock);
    auto byTag = m_ObjectsByTag.equal_range(tag);
    for (auto it = byTag.first; it != byTag.second; ++it)
        if (it->second == object) {
            m_ObjectsByTag.erase(it);
            break;
        }
    auto byObject = m_TagsByObject.equal_range(object);
    for (auto it = byObject.first; it != byObject.second; ++it)
        if (it->second == tag) {
            m_TagsByObject.erase(it);
            break;
        }
    return true;
}

void CTagSystem::RemoveAllTags(CRTTIObject* object)
{
    ksl::vector<CTag> tags;
    GetTags(object, tags);
    for (const CTag& tag : tags)
        RemoveTag(object, tag);
}

bool CTagSystem::GetObjectsWithTag(const CTag& tag, ksl::vector<CRTTIObject*>& objects, const CRTTI* cls,
                                   const CRTTI* interfaceClass)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    bool found = false;
    auto range = m_ObjectsByTag.equal_range(tag);
    for (auto it = range.first; it != range.second; ++it) {
        CRTTIObject* object = it->second;
        if ((cls != nullptr || interfaceClass != nullptr) && (object == nullptr || object->GetRTTI() == nullptr))
            continue;
        if (!PassesClass(object, cls))
            continue;
        if (interfaceClass != nullptr && !object->GetRTTI()->IsImplementingInterface(interfaceClass))
            continue;
        objects.push_back(object);
        found = true;
    }
    return found;
}

bool CTagSystem::GetTags(CRTTIObject* object, ksl::vector<CTag>& tags)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    bool found = false;
    auto range = m_TagsByObject.equal_range(object);
    for (auto it = range.first; it != range.second; ++it) {
        tags.push_back(it->second);
        found = true;
    }
    return found;
}
