#pragma once
// The engine console's core: the table of console commands, the statistics
// groups with the registry of listed variables and the statistics lock, the
// frozen-statistics state, and the execution of one console line.
//
// There is one console per process, from library start-up to unload: created by the
// engine's registration (EngineRegisterAll) and published through
// GetEngineConsole(); every variable and group operation works on that one
// and answers as "nothing listed" while there is none. Its input line,
// history, panels and drawing join this class when they are built.
//
// Threads: ExecuteLine, command registration and the group functions may be
// called from any thread; the lists they change are guarded by the
// statistics lock (recursive, as a critical section is).
#include "enginecore/Export.h"

#include "ksl/pair.h"
#include "ksl/set.h"
#include "ksl/vector.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class IVariable;
class CVariableGroup;

/// One parameter of a command, or one argument handed to its handler.
struct SConsoleParam {
    static constexpr uint32_t TEXT_SIZE = 256;
    int32_t m_Type = 0; ///< EVarType
    char m_Text[TEXT_SIZE] = {};
    const char* m_Name = nullptr; ///< null in arguments
};

/// A command's handler; 1 means wrong use (its usage text is shown).
typedef int32_t (*ConsoleCommandHandler)(const ksl::vector<SConsoleParam>& args);

struct SConsoleCommand {
    static constexpr uint32_t NAME_SIZE = 128;
    ksl::vector<SConsoleParam> m_Params{EMem::ENGINE};
    uint32_t m_RequiredCount = 0;
    char m_Name[NAME_SIZE] = {};
    ConsoleCommandHandler m_Handler = nullptr;
    const char* m_Info = nullptr; ///< owned copy, or null
};

/// Where the console's notes go (usage texts, rejected lines, assigned
/// values). By default they are discarded.
typedef void (*ConsoleTraceHook)(const char* text);

class ENGINE_API CEngineConsole {
public:
    /// Creates the groups "Console" (id 0, current) and "Default display".
    CEngineConsole();
    virtual ~CEngineConsole();
    CEngineConsole(const CEngineConsole&) = delete;
    CEngineConsole& operator=(const CEngineConsole&) = delete;

    /// Executes one line (modified in place): a command with its arguments,
    /// or a variable's name with an optional new value. False when the first
    /// word names nothing, the variable is borrowed, a command gets more
    /// arguments than it has parameters, or the line is empty.
    virtual bool ExecuteLine(char* line);

    /// Appends a command. `params` name each parameter's type and name
    /// (names are kept as pointers: give static texts); at least
    /// `requiredCount` arguments must be given. False (logged) for an empty
    /// or over-long name, a null handler or a required count above the
    /// parameter count.
    bool RegisterCommand(const char* name, ConsoleCommandHandler handler, const SConsoleParam* params,
                         uint32_t paramCount, uint32_t requiredCount, const char* info);
    const SConsoleCommand* FindCommand(const char* name) const;

    /// The usage text of a command or variable of that exact name; empty when
    /// neither exists. `out` holds at least `capacity` bytes.
    void GetUsage(const char* name, char* out, uint32_t capacity) const;

    /// Destroys every group and frees the command table (game shut-down).
    void Shutdown();

    /// While frozen, variables keep their values and statistics stand still.
    bool IsFrozen() const { return m_Frozen.load(std::memory_order_acquire); }
    void SetFrozen(bool frozen) { m_Frozen.store(frozen, std::memory_order_release); }
    /// Freezes at the next per-frame statistics reset.
    void RequestFreeze() { m_FreezeRequested.store(true, std::memory_order_release); }
    bool TakeFreezeRequest() { return m_FreezeRequested.exchange(false, std::memory_order_acq_rel); }

    void SetTraceHook(ConsoleTraceHook hook) { m_TraceHook = hook; }
    /// Hands a note to the trace hook.
    void Trace(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    /// PushVariableGroup on this console.
    ksl::pair<CVariableGroup*, CVariableGroup*> PushGroup(const char* name, int32_t defaultDisplay);
    /// First group of that name, letter case ignored.
    CVariableGroup* FindGroup(const char* name) const;

    std::recursive_mutex& GetStatisticsLock() { return m_StatisticsLock; }
    ksl::vector<CVariableGroup*>& GetGroups() { return m_Groups; }
    CVariableGroup* GetCurrentGroup() const { return m_CurrentGroup; }
    void SetCurrentGroup(CVariableGroup* group) { m_CurrentGroup = group; }
    int32_t TakeNextGroupId() { return m_NextGroupId++; }
    ksl::set<IVariable*>& GetRegistry() { return m_Registry; }

    /// The name index of listed real variables, so that a lookup by name does
    /// not walk every group. The caller holds the statistics lock.
    void IndexVariable(IVariable* variable);
    void UnindexVariable(IVariable* variable);
    /// The first real variable of that name in group-list order; the caller
    /// holds the statistics lock.
    IVariable* LookUpVariable(const char* name) const;

private:
    void ExecuteCommand(const SConsoleCommand& command, char** tokens, uint32_t tokenCount, bool& result);
    void FreeCommands();

    std::atomic<bool> m_Frozen{false};
    std::atomic<bool> m_FreezeRequested{false};
    ksl::vector<SConsoleCommand*> m_Commands{EMem::ENGINE};
    ksl::set<IVariable*> m_Registry{EMem::ENGINE};
    std::unordered_map<std::string, ksl::vector<IVariable*>> m_NameIndex;
    ksl::vector<CVariableGroup*> m_Groups{EMem::ENGINE};
    CVariableGroup* m_CurrentGroup = nullptr;
    int32_t m_NextGroupId = 1;
    ConsoleTraceHook m_TraceHook = nullptr;
    std::recursive_mutex m_StatisticsLock;
};

/// The engine's console; null before EngineRegisterAll and after shut-down.
ENGINE_API CEngineConsole* GetEngineConsole();
/// Publishes (or with null withdraws) the engine's console.
ENGINE_API void SetEngineConsole(CEngineConsole* console);

/// Creates and publishes the console (registration order: before any
/// variable is initialised); the second call does nothing.
ENGINE_API void EngineConsoleCreate();
/// Shuts the published console down and deletes it.
ENGINE_API void EngineConsoleDestroy();
