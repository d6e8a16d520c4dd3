// Services table: live objects by class and name, the class registry, small
// geometry helpers, name hashes and the game library's callback objects.
#include "enginecore/factory/Factory.h"
#include "enginecore/factory/IFactory.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/math/Mtx34.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIManager.h"
#include "enginecore/services/Tools.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace {

std::atomic<TToolsLevelResolver> g_LevelResolver{nullptr};

constexpr uint32_t OBJECT_VECTOR_MIN_CAPACITY = 256;

struct SObjectFilter {
    ILevel* m_Level = nullptr;
    const CRTTI* m_Class = nullptr;
    bool m_ExactClass = false;
    const char* m_Name = nullptr; // null: any name
};

bool Matches(IGSObject* object, CGSObject* engine, const SObjectFilter& filter)
{
    if (filter.m_Level != nullptr) {
        // Until the level code resolves its facades, no object belongs to a given level.
        TToolsLevelResolver resolve = g_LevelResolver.load();
        if (resolve == nullptr || engine->GetLevel() == nullptr || engine->GetLevel() != resolve(filter.m_Level))
            return false;
    }
    if (filter.m_Class != nullptr) {
        const CRTTI* cls = object->GetRTTI();
        if (filter.m_ExactClass ? cls != filter.m_Class : (cls == nullptr || !cls->FromClass(filter.m_Class)))
            return false;
    }
    if (filter.m_Name != nullptr) {
        const char* name = engine->GetName();
        if (std::strcmp(name != nullptr ? name : "", filter.m_Name) != 0)
            return false;
    }
    return true;
}

// Walks the factory's live objects in list order; `visit` returns false to stop.
template <class Visit>
void WalkObjects(const SObjectFilter& filter, Visit visit)
{
    IFactory* factory = GetIFactory();
    IGSObject* object = factory != nullptr ? factory->GetFirstObject() : nullptr;
    while (object != nullptr) {
        CGSObject* engine = object->GetEngineObject();
        if (engine == nullptr)
            break;
        if (Matches(object, engine, filter) && !visit(object))
            return;
        CGSObject* next = engine->m_FactoryNext;
        object = next != nullptr ? next->GetGameObject() : nullptr;
    }
}

IGSObject* FindFirst(const SObjectFilter& filter)
{
    IGSObject* found = nullptr;
    WalkObjects(filter, [&](IGSObject* object) {
        found = object;
        return false;
    });
    return found;
}

} // namespace

void SetToolsLevelResolver(TToolsLevelResolver resolver) { g_LevelResolver.store(resolver); }

float ITools::GetAxisDistance(const vec3& axis, const vec3& from, const vec3& to)
{
    return (axis.x * to.x + axis.y * to.y + axis.z * to.z) - (axis.x * from.x + axis.y * from.y + axis.z * from.z);
}

vec3 ITools::RotateVectorAroundAxis(vec3& out, const vec3& v, float angleDeg, const vec3& axis)
{
    vec3 a = axis;
    const float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    if (length > 1e-6f)
        a = vec3(a.x / length, a.y / length, a.z / length);
    mtx34 rotation;
    rotation.set_rotation(angleDeg, a); // degrees, as every angle of the math routines
    out = rotation.transform_vector(v);
    return out;
}

bool ITools::GetObjects(ksl::vector<IGSObject*>& out, ILevel* level, CRTTI* cls, bool exactClass)
{
    out.clear();
    if (out.capacity() < OBJECT_VECTOR_MIN_CAPACITY)
        out.reserve(OBJECT_VECTOR_MIN_CAPACITY);
    SObjectFilter filter{level, cls, exactClass, nullptr};
    WalkObjects(filter, [&](IGSObject* object) {
        out.push_back(object);
        return true;
    });
    return true;
}

void ITools::GetObjectsByName(ksl::vector<IGSObject*>& out, const ksl::string_base<char>& name, CRTTI* cls,
                              bool exactClass, ILevel* level)
{
    out.clear();
    if (out.capacity() < OBJECT_VECTOR_MIN_CAPACITY)
        out.reserve(OBJECT_VECTOR_MIN_CAPACITY);
    SObjectFilter filter{level, cls, exactClass, name.c_str()};
    WalkObjects(filter, [&](IGSObject* object) {
        out.push_back(object);
        return true;
    });
}

IGSObject* ITools::FindObjectByName(const ksl::string_base<char>& name, CRTTI* cls, bool exactClass, ILevel* level)
{
    return FindFirst(SObjectFilter{level, cls, exactClass, name.c_str()});
}

IGSObject* ITools::FindObjectByNameAndClass(const ksl::string_base<char>& name, CRTTI* cls)
{
    if (cls == nullptr)
        return nullptr;
    return FindFirst(SObjectFilter{nullptr, cls, true, name.c_str()});
}

IGSObject* ITools::FindObjectByNameAndClassName(const ksl::string_base<char>& name,
                                                const ksl::string_base<char>& className)
{
    CRTTIManager* registry = GetRTTIManager();
    const CRTTI* cls = registry != nullptr ? registry->FindClass(className.c_str()) : nullptr;
    return FindObjectByNameAndClass(name, const_cast<CRTTI*>(cls));
}

IGSObject* ITools::FindEditableObjectByName(const ksl::string_base<char>& name, CRTTI* cls, bool exactClass,
                                            ILevel* level)
{
    // Objects hidden from look-ups exist only inside the editor, which this engine does not run.
    return FindObjectByName(name, cls, exactClass, level);
}

void ITools::WriteNoCollisionHullReport()
{
    // No test for a missing hull exists in this engine: the report is written empty.
    fs::file report;
    if (!report.open("NoCollisionHull.txt", EFSMode::WRITE, FFSOpenFlags::CREATE)) {
        LOG_LINE(Log::ELevel::ERRR, "CLOG", "ERROR cannot write 'NoCollisionHull.txt' file\n");
        return;
    }
    report.close();
}

bool ITools::GetDerivedClasses(ksl::list<const CRTTI*>& out, const ksl::string_base<char>& className)
{
    out.clear();
    CRTTIManager* registry = GetRTTIManager();
    const CRTTI* cls = registry != nullptr ? registry->FindScriptClass(className.c_str()) : nullptr;
    if (cls == nullptr)
        return false;
    registry->GetDerivedScriptClasses(cls, out);
    return true;
}

int32_t ITools::GetClassId(const ksl::string_base<char>& className)
{
    CRTTIManager* registry = GetRTTIManager();
    const CRTTI* cls = registry != nullptr ? registry->FindClass(className.c_str()) : nullptr;
    return cls != nullptr ? cls->GetClassID() : 0;
}

uint32_t ITools::HashName(const char* name)
{
    uint32_t h = 0x100001;
    if (name != nullptr)
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p)
            h = (h * 33u) ^ *p;
    return h;
}

void ITools::InvokeCallbackFirst(IToolsCallback* callback, intptr_t a)
{
    if (callback != nullptr)
        callback->OnFirst(true, callback, a);
}

void ITools::InvokeCallbackSecond(IToolsCallback* callback, intptr_t a)
{
    if (callback != nullptr)
        callback->OnSecond(0, callback, a);
}

void ITools::InvokeCallbackThird(IToolsCallback* callback, intptr_t a)
{
    if (callback != nullptr)
        callback->OnThird(0, callback, a);
}

void ITools::InvokeCallbackFourth(IToolsCallback* callback)
{
    if (callback != nullptr)
        callback->OnFourth(0, 0, callback);
}

void ITools::InvokeCallbackFifth(IToolsCallback* callback, intptr_t a)
{
    if (callback != nullptr)
        callback->OnFifth(0, callback, a);
}

bool ITools::AreSizesEqual(const uint16_t* record)
{
    return record != nullptr && record[0] == record[2] && record[1] == record[3];
}
