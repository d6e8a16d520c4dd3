// Walks over the objects that an object's pointer fields refer to: private
// objects, every reachable object, their destruction and the validator's
// query.
//
// Each walk runs an object's own part at most once per outermost call (a
// thread-local record of the objects already walked), so objects that refer
// to each other in a cycle end the walk instead of recursing for ever.
#include "FieldWalk.h"

#include "enginecore/gamescript/GSObject.h"
#include "enginecore/rtti/RTTIFieldPtr.h"
#include "enginecore/rtti/RTTIFieldRawPtr.h"
#include "enginecore/services/BaseValidator.h"

#include "vfsys/Log.h"

#include <set>

namespace {

/// The objects walked so far by the outermost call on this thread.
class CWalkScope {
public:
    explicit CWalkScope(std::set<const CRTTIObject*>*& current) : m_Current(current)
    {
        if (m_Current == nullptr) {
            m_Current = &m_Own;
            m_Outermost = true;
        }
    }
    ~CWalkScope()
    {
        if (m_Outermost)
            m_Current = nullptr;
    }
    CWalkScope(const CWalkScope&) = delete;
    CWalkScope& operator=(const CWalkScope&) = delete;

    /// False when the object was walked already in this call.
    bool Enter(const CRTTIObject* object) { return m_Current->insert(object).second; }

private:
    std::set<const CRTTIObject*>*& m_Current;
    std::set<const CRTTIObject*> m_Own;
    bool m_Outermost = false;
};

thread_local std::set<const CRTTIObject*>* t_PrivateWalk = nullptr;
thread_local std::set<const CRTTIObject*>* t_AllWalk = nullptr;

bool IsObject(const void* p) { return p != nullptr && !IsRTTIMarkerPointer(p); }

/// Calls `visit` with the value of a single-pointer field (either of two
/// type codes) or with each element of a container field.
template <class Single, class Container, class Element, class Visit>
void ForEachElement(const CRTTIObject& object, const CRTTIField* field, const ERTTIType::TYPE (&single)[2],
                    const ERTTIType::TYPE (&container)[2], Visit visit)
{
    const ERTTIType::TYPE type = field->GetType();
    if (type == single[0] || type == single[1]) {
        if (const auto* typed = dynamic_cast<const Single*>(field)) {
            Element value = nullptr;
            typed->Get(&object, value);
            visit(value);
        }
    }
    else if (type == container[0] || type == container[1]) {
        if (const auto* typed = dynamic_cast<const Container*>(field)) {
            typename Container::TVector value(EMem::RTTI);
            typed->Get(&object, value);
            for (Element element : value)
                visit(element);
        }
    }
}

/// Elements of game-object pointer fields (17, 18, 22).
template <class Visit>
void ForEachGameObject(const CRTTIObject& object, const CRTTIField* field, Visit visit)
{
    ForEachElement<CRTTIFieldPtr, CRTTIFieldPtrContainer, IGSObject*>(
        object, field, {ERTTIType::PTR, ERTTIType::PTR}, {ERTTIType::LIST_OF_PTRS, ERTTIType::VECTOR_OF_PTRS}, visit);
}

/// Elements of raw-pointer fields (23, 35, 24, 25).
template <class Visit>
void ForEachRawObject(const CRTTIObject& object, const CRTTIField* field, Visit visit)
{
    ForEachElement<CRTTIFieldRawPtr, CRTTIFieldRawPtrContainer, CRTTIObject*>(
        object, field, {ERTTIType::RAW_PTR, ERTTIType::RAW_PTR_SELECTOR},
        {ERTTIType::LIST_OF_RAW_PTRS, ERTTIType::VECTOR_OF_RAW_PTRS}, visit);
}

} // namespace

void CRTTIObject::GetPrivateObjects(ksl::list<IGSObject*>& objects, bool recursive, bool savedOnly)
{
    CWalkScope scope(t_PrivateWalk);
    if (!scope.Enter(this))
        return;
    rtti_detail::ForEachField(*this, [&](const CRTTI*, const CRTTIField* field) {
        if (savedOnly && !ShouldSaveField(field))
            return;
        ForEachGameObject(*this, field, [&](IGSObject* element) {
            if (!IsObject(element) || !element->IsPrivate())
                return;
            objects.push_back(element);
            if (recursive)
                element->GetPrivateObjects(objects, true, savedOnly);
        });
    });
}

void CRTTIObject::DestroyPrivateObjects()
{
    const SRTTIFactoryHooks& hooks = GetFactoryHooks();
    // Null for an element that is gone now; the element itself otherwise.
    auto settle = [&](IGSObject* element, const CRTTIField* field) -> IGSObject* {
        if (element == nullptr)
            return nullptr;
        if (IsRTTIMarkerPointer(element))
            return nullptr;
        if (!element->IsPrivate())
            return element;
        if (hooks.m_DestroyObject == nullptr) {
            LOG_FUNC(Log::ELevel::WARN, "RTTI", "CRTTIObject::DestroyPrivateObjects",
                     "field '%s': no object factory to destroy a private object; kept\n", field->GetName());
            return element;
        }
        hooks.m_DestroyObject(element);
        return nullptr;
    };
    rtti_detail::ForEachField(*this, [&](const CRTTI*, const CRTTIField* field) {
        const ERTTIType::TYPE type = field->GetType();
        if (type == ERTTIType::PTR) {
            const auto* typed = dynamic_cast<const CRTTIFieldPtr*>(field);
            IGSObject* value = nullptr;
            if (typed == nullptr)
                return;
            typed->Get(this, value);
            IGSObject* const settled = settle(value, field);
            if (settled != value)
                typed->Set(this, settled);
        }
        else if (type == ERTTIType::LIST_OF_PTRS || type == ERTTIType::VECTOR_OF_PTRS) {
            const auto* typed = dynamic_cast<const CRTTIFieldPtrContainer*>(field);
            if (typed == nullptr)
                return;
            CRTTIFieldPtrContainer::TVector value(EMem::RTTI);
            typed->Get(this, value);
            for (IGSObject*& element : value)
                element = settle(element, field);
            typed->Set(this, value);
        }
    });
}

IGSObject* CRTTIObject::GetSubstParentForPrivateObjects() { return nullptr; }

void CRTTIObject::GetAllObjects(ksl::set<CRTTIObject*>& objects, bool recursive)
{
    CWalkScope scope(t_AllWalk);
    if (!scope.Enter(this))
        return;
    auto add = [&](CRTTIObject* object) {
        if (IsObject(object) && objects.insert(object).second && recursive)
            object->GetAllObjects(objects, true);
    };
    rtti_detail::ForEachField(*this, [&](const CRTTI*, const CRTTIField* field) {
        ForEachGameObject(*this, field, [&](IGSObject* element) {
            if (IsObject(element))
                add(element->GetEngineObject());
        });
        ForEachRawObject(*this, field, add);
        if (recursive && field->GetType() == ERTTIType::OBJECT) {
            if (const auto* typed = dynamic_cast<const CRTTIFieldObject*>(field)) {
                CRTTIObject* embedded = nullptr;
                typed->Get(this, embedded);
                if (IsObject(embedded))
                    embedded->GetAllObjects(objects, true);
            }
        }
    });
}

void CRTTIObject::GetAllObjects(ksl::vector<IGSObject*>& objects, bool recursive)
{
    ksl::set<CRTTIObject*> all(EMem::RTTI);
    GetAllObjects(all, recursive);
    constexpr int32_t GAME_OBJECT_ENGINE_CLASS = 1;
    for (CRTTIObject* member : all) {
        if (member == nullptr) {
            objects.push_back(nullptr);
            continue;
        }
        const CRTTI* engine = member->GetEngineRTTI();
        if (engine == nullptr)
            continue;
        const CRTTI* cls = engine->GetNativeClass() != nullptr ? engine->GetNativeClass() : engine;
        if (!cls->FromClass(GAME_OBJECT_ENGINE_CLASS) && !cls->FromEngineClass(GAME_OBJECT_ENGINE_CLASS))
            continue;
        if (const auto* partner = dynamic_cast<const CGSObject*>(member))
            objects.push_back(partner->GetGameObject());
    }
}

void CRTTIObject::Query(IBaseValidator& validator, ksl::vector<CRTTIObject*>& objects)
{
    auto append = [&](CRTTIObject* object) {
        if (objects.size() == objects.capacity())
            objects.reserve(objects.size() + 10000);
        objects.push_back(object);
    };
    rtti_detail::ForEachField(*this, [&](const CRTTI* cls, const CRTTIField* field) {
        const ERTTIType::TYPE type = field->GetType();
        const bool container = type == ERTTIType::LIST_OF_PTRS || type == ERTTIType::VECTOR_OF_PTRS;
        ForEachGameObject(*this, field, [&](IGSObject* element) {
            if (IsObject(element)) {
                append(element->GetEngineObject());
                return;
            }
            if (!container || element != nullptr)
                return;
            ksl::string text(cls->GetClassNameA());
            text += ".";
            text += field->GetName();
            validator.Add(validator.GetIssue(ksl::string("Null object in container field")), nullptr,
                          ksl::string("!obj"), text);
        });
    });
}
