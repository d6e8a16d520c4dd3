// The animation editor's browse methods: each lists the choices of a browse
// field ("m:DriverNameSearch$;") and is found by name on its class or, like
// DefaultSelectorSearch, through the base chain.
#include "EngineClassMakers.h"

#include "enginecore/rtti/RTTIMethod.h"

#include "vfsys/Log.h"

#include <iterator>
#include <new>

namespace {

struct SMethodRow {
    const char* m_Class;
    const char* m_Name;
    CRTTI1ArgMethod::TFunction m_Invoker; ///< null until the class exists
};

/// No object of a waiting class can exist (its description creates none),
/// so this only reports a call through a stale description.
void WaitingInvoker(CRTTIObject*, void*)
{
    LOG_LINE(Log::ELevel::WARN, "RTTI", "Browse method called on a class the editor does not provide yet\n");
}

// clang-format off
const SMethodRow kMethods[] = {
    {"CDriver", "DriverNameSearch", nullptr},
    {"CBaseNode", "ParentNodesSearch", nullptr},
    {"CProperty", "GraphVariablesSearch", nullptr},
    {"CCondition", "ConditionNameSearchRTTI", nullptr},
    {"CClipSequence", "SequenceNameSearch", nullptr},
    {"CVariableMapping", "GraphVariablesSearch", nullptr},
    {"CVariableMapping", "ParentGraphVariablesSearch", nullptr},
    {"CVariableMapping", "GlobalEnumSearch", nullptr},
    {"CVariableMapping", "EnumValueSearch", nullptr},
    {"CEventMapping", "GraphEventsSearch", nullptr},
    {"CEventMapping", "ParentGraphEventsSearch", nullptr},
    {"CFlagMapping", "GraphFlagsSearch", nullptr},
    {"CFlagMapping", "ParentGraphFlagsSearch", nullptr},
    {"CGraphInstanceNode", "GraphVariablesSearch", nullptr},
    {"CGraphVariable", "EnumValueSearch", nullptr},
    {"CExternalGraph", "GraphSearch", nullptr},
    {"CBaseRTTI", "DefaultSelectorSearch", nullptr},
    {"CParam", "AnimatorBoneNameSearch", nullptr},
    {"CVarValue", "EnumValueSearch", nullptr},
};
// clang-format on

constexpr size_t METHOD_COUNT = std::size(kMethods);

struct SMethodSlot {
    alignas(CRTTI1ArgMethod) unsigned char m_Storage[sizeof(CRTTI1ArgMethod)];
};

SMethodSlot g_MethodSlots[METHOD_COUNT];
CRTTI1ArgMethod* g_Methods[METHOD_COUNT];

} // namespace

void EngineMethodsRegister()
{
    for (size_t i = 0; i < METHOD_COUNT; ++i) {
        if (g_Methods[i] != nullptr)
            continue;
        const SMethodRow& row = kMethods[i];
        // The class's description must exist: its constructor empties the method list.
        CRTTI* owner = const_cast<CRTTI*>(EngineClassDescription(row.m_Class));
        if (owner == nullptr) {
            LOG_LINE(Log::ELevel::ERRR, "RTTI", "Method %s::%s registered before its class\n", row.m_Class, row.m_Name);
            continue;
        }
        g_Methods[i] = new (g_MethodSlots[i].m_Storage)
            CRTTI1ArgMethod(owner, row.m_Name, row.m_Invoker != nullptr ? row.m_Invoker : &WaitingInvoker);
    }
}

void EngineMethodsUnregister()
{
    for (size_t i = METHOD_COUNT; i-- > 0;) {
        if (g_Methods[i] != nullptr)
            g_Methods[i]->~CRTTI1ArgMethod();
        g_Methods[i] = nullptr;
    }
}
