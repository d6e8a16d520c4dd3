// Building the engine class descriptions group by group.
#include "EngineClassMakers.h"

#include "enginecore/rtti/RTTIManager.h"

#include "vfsys/Log.h"

#include <new>
#include <string_view>
#include <unordered_map>

namespace {

constexpr int32_t MAX_ROWS = 192;
constexpr int32_t MAX_GROUPS = 16;

struct SSlot {
    alignas(CRTTI) unsigned char m_Storage[sizeof(CRTTI)];
};

/// Room for every description, so a row's address is known before it is built.
SSlot g_Slots[MAX_ROWS];
CRTTI* g_Built[MAX_ROWS];
bool g_Constructed[MAX_ROWS];
bool g_GroupDone[MAX_GROUPS];

const std::unordered_map<std::string_view, int32_t>& RowIndex()
{
    static const std::unordered_map<std::string_view, int32_t> index = [] {
        std::unordered_map<std::string_view, int32_t> map;
        const SEngineClassTables& tables = EngineClassTables();
        map.reserve(static_cast<size_t>(tables.m_Count));
        for (int32_t i = 0; i < tables.m_Count; ++i)
            map.emplace(tables.m_Rows[i].m_Name, i);
        return map;
    }();
    return index;
}

int32_t FindRow(const char* name)
{
    if (name == nullptr)
        return -1;
    const auto& index = RowIndex();
    auto it = index.find(name);
    return it != index.end() ? it->second : -1;
}

/// The description a row stands for: the built one, its owner's, or the
/// slot it will be built in.
const CRTTI* Reference(const char* name)
{
    if (name == nullptr)
        return nullptr;
    int32_t row = FindRow(name);
    if (row < 0) {
        LOG_LINE(Log::ELevel::ERRR, "RTTI", "Engine class table names an unknown class \"%s\"\n", name);
        return nullptr;
    }
    if (g_Built[row] != nullptr)
        return g_Built[row];
    const SEngineClassRow& target = EngineClassTables().m_Rows[row];
    if (target.m_Owner != nullptr)
        return target.m_Owner();
    return reinterpret_cast<const CRTTI*>(g_Slots[row].m_Storage);
}

/// Moves an owner's description to this place in the registry, so the
/// table order still decides which class a shared id finds.
void Reenter(const SEngineClassRow& row, int32_t index)
{
    const CRTTI* description = row.m_Owner();
    if (description == nullptr) {
        LOG_LINE(Log::ELevel::ERRR, "RTTI", "Class \"%s\" is not built by its owner before the engine tables\n",
                 row.m_Name);
        return;
    }
    g_Built[index] = const_cast<CRTTI*>(description);
    CRTTIManager* manager = GetRTTIManager();
    manager->UnregisterEngineClass(description);
    manager->RegisterEngineClass(description);
}

void BuildRow(int32_t index)
{
    const SEngineClassRow& row = EngineClassTables().m_Rows[index];
    if (row.m_Owner != nullptr) {
        Reenter(row, index);
        return;
    }
    const CRTTI* base = Reference(row.m_Base);
    const CRTTI* engineClass = Reference(row.m_EngineClass);
    void* storage = g_Slots[index].m_Storage;
    if (row.m_Maker == nullptr)
        // Waiting for its owner: no fields, no creation.
        g_Built[index] = new (storage) CRTTI(row.m_Name, row.m_Id, nullptr, base, engineClass, nullptr, row.m_Interface,
                                             false, 0, row.m_MemCategory);
    else
        g_Built[index] = row.m_Maker(row, storage, base, engineClass);
    g_Constructed[index] = g_Built[index] != nullptr;
}

void RegisterGroup(int32_t group)
{
    const SEngineClassTables& tables = EngineClassTables();
    if (tables.m_Count > MAX_ROWS || tables.m_GroupCount > MAX_GROUPS) {
        LOG_LINE(Log::ELevel::ERRR, "RTTI", "Engine class tables exceed their storage (%d rows)\n", tables.m_Count);
        return;
    }
    if (group >= tables.m_GroupCount || g_GroupDone[group])
        return;
    g_GroupDone[group] = true;
    int32_t begin = group == 0 ? 0 : tables.m_GroupEnds[group - 1];
    for (int32_t i = begin; i < tables.m_GroupEnds[group]; ++i)
        BuildRow(i);
}

} // namespace

void EngineClassesRegisterObjectBases() { RegisterGroup(0); }
void EngineClassesRegisterAnimationEditor() { RegisterGroup(1); }
void EngineClassesRegisterControlObjects() { RegisterGroup(2); }
void EngineClassesRegisterEditorObjects() { RegisterGroup(3); }
void EngineClassesRegisterFilms() { RegisterGroup(4); }
void EngineClassesRegisterGameAndLevel() { RegisterGroup(5); }
void EngineClassesRegisterWorldGeometry() { RegisterGroup(6); }
void EngineClassesRegisterUIScriptInterfaces() { RegisterGroup(7); }
void EngineClassesRegisterUIEngineClasses() { RegisterGroup(8); }

void EngineClassesUnregister()
{
    const SEngineClassTables& tables = EngineClassTables();
    for (int32_t i = tables.m_Count - 1; i >= 0; --i) {
        if (g_Constructed[i])
            g_Built[i]->~CRTTI();
        g_Built[i] = nullptr;
        g_Constructed[i] = false;
    }
    for (bool& done : g_GroupDone)
        done = false;
}

const SEngineClassRow* EngineClassRows(int32_t& count)
{
    const SEngineClassTables& tables = EngineClassTables();
    count = tables.m_Count;
    return tables.m_Rows;
}

const CRTTI* EngineClassDescription(const char* name)
{
    int32_t row = FindRow(name);
    return row >= 0 ? g_Built[row] : nullptr;
}
