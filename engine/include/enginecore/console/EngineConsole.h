#pragma once
// The engine console's core: the table of console commands, the statistics
// groups with the registry of listed variables and the statistics lock, the
// frozen-statistics state, and the execution of one console line.
//
// There is one console per process, from library start-up to unload: created by the
// engine's registration (EngineRegisterAll) and published through
// GetEngineConsole(); every variable and group operation works on that one
// and answers as "nothing listed" while there is none.
//
// While open, the console edits an input line from queued keys (history,
// hints of matching names, the clipboard), selects debug panels (F1, F2) and
// passes keys to the active one. It opens and closes with the keyboard's
// console key (scan code 41). Its files live under "out/" of the write
// folder: the history, the display settings and the recorded commands.
//
// Threads: ExecuteLine, command registration and the group functions may be
// called from any thread; the lists they change are guarded by the
// statistics lock (recursive, as a critical section is). Keys, the line,
// the history and the panels belong to the main thread (the frame's update).
#include "enginecore/Export.h"

#include "ksl/pair.h"
#include "ksl/set.h"
#include "ksl/string.h"
#include "ksl/vector.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class IVariable;
class CVariableGroup;
class CEngineConsolePanel;
class CEngineGuiFloatingList;

/// One key as the keyboard reports it: set-1 scan code (extended keys +
/// 128), the ASCII character it produces (or 0), down or up.
struct SConsoleKey {
    uint32_t m_ScanCode = 0;
    uint8_t m_Character = 0;
    uint8_t m_Pressed = 0;
};

/// A named list of console lines from the recorded-commands file.
struct SRecordedCommand {
    using ksl_relocatable = void;
    ksl::string m_Name;
    ksl::vector<ksl::string> m_Lines{EMem::ENGINE};
};

/// The display settings and the sound monitor's options of the settings file.
struct SConsoleSettings {
    int32_t m_Display[5] = {0, 2, 2, 10, 1};
    int32_t m_SoundOptions[2] = {0, 0};
    int32_t m_SoundShownMask = 5271;
    ksl::string m_SoundTexts[3];
};

/// Gives the clipboard's text, or false when it offers none.
typedef bool (*ConsoleClipboardReader)(ksl::string& text);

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

    /// Destroys every group, frees the command table and the hint list
    /// (game shut-down).
    void Shutdown();

    static constexpr int32_t LINE_CAPACITY = 256;
    static constexpr uint32_t SCAN_CONSOLE_KEY = 41;

    /// Needs the renderer's debug font; without one nothing happens. Reads
    /// the three files and creates the hint list.
    void Initialize();
    bool IsInitialized() const { return m_Initialized; }

    /// Queues a key for ProcessKeys; returns its index in the queue.
    uint32_t PushKey(uint32_t scanCode, uint8_t character, bool pressed);
    /// Handles every queued key in order and empties the queue.
    void ProcessKeys();
    /// Handles one key at once.
    void HandleKeyDirect(uint32_t scanCode, uint8_t character, bool pressed);
    void Open();
    /// Closes an open console: the active panel is deactivated but stays
    /// selected, and the profiler's open measurements are forgotten.
    void Close();
    bool IsClosed() const { return m_Closed; }
    void SetSystemConsoleFlag(bool on) { m_SystemConsole = on; }
    bool GetSystemConsoleFlag() const { return m_SystemConsole; }

    /// Panels: registration order, one active.
    void RegisterPanel(CEngineConsolePanel* panel);
    void UnregisterPanel(CEngineConsolePanel* panel);
    void SelectPanel(int32_t index);
    void SelectPanelByName(const char* name);
    CEngineConsolePanel* GetActivePanel() const { return m_ActivePanel; }
    const ksl::vector<CEngineConsolePanel*>& GetPanels() const { return m_Panels; }
    void SetPendingPanelVisibility(uint8_t value) { m_PendingPanelVisibility = value; }
    void ApplyPendingPanelVisibility();
    bool IsPanelHidden() const { return m_PanelHidden; }
    /// Re-lays out the active panel at scale 1 (the frame, while open).
    void UpdatePanel();
    /// The render hook: pass kind 3 draws the active panel, 4 the hint list.
    int32_t SetupDynRendering(int32_t passKind);

    int32_t GetTextRows() const { return m_TextRows; }
    /// Rows of the text area; its height follows the debug font.
    void SetTextRows(int32_t rows);
    float GetTextAreaHeight() const { return m_TextAreaHeight; }

    /// Collects variable names (group by group), then command names, that
    /// start with the first `length` characters of `prefix` (case ignored).
    void CollectNames(const char* prefix, uint32_t length, ksl::vector<const char*>& out);
    /// Names matching a typed line, best first, with their match costs.
    void RankNames(const char* line, ksl::vector<ksl::pair<const char*, float>>& out);
    /// The match cost of a pattern (lower case, no underscores) against a
    /// name; `wordKey` receives the name's last word number minus the words
    /// used plus 1. Negative for a name without letters.
    static float MatchCost(const char* pattern, const char* name, int32_t& wordKey);

    const char* GetLine() const { return m_Line; }
    int32_t GetLineLength() const { return m_LineLength; }
    int32_t GetCursor() const { return m_Cursor; }
    /// Replaces the input line (cut at 255 characters).
    void SetLine(const char* text);
    const ksl::vector<char*>& GetHistory() const { return m_History; }
    int32_t GetHistoryPosition() const { return m_HistoryPosition; }
    CEngineGuiFloatingList* GetHintList() const { return m_HintList; }
    void SetClipboardReader(ConsoleClipboardReader reader) { m_Clipboard = reader; }

    /// The files, by virtual name (absent: defaults, nothing reported).
    void ReadHistory(const char* name);
    void ReadSettings(const char* name);
    void ReadRecordedCommands(const char* name);
    /// Writes through a temporary file renamed over the old one.
    bool SaveSettings(const char* name) const;
    bool SaveRecordedCommands(const char* name) const;
    const SConsoleSettings& GetSettings() const { return m_Settings; }
    const ksl::vector<SRecordedCommand>& GetRecordedCommands() const { return m_Recorded; }
    /// Typed lines are appended to this command while set.
    void SetRecordingTarget(SRecordedCommand* target) { m_RecordingTarget = target; }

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
    void HandleKey(const SConsoleKey& key);
    void EditLine(const SConsoleKey& key);
    void AddHistory();
    void HistoryBack();
    void HistoryForward();
    void UpdateHints();
    bool AcceptHint();
    void HideHints();
    void ReanchorHints();
    void Paste();
    void SelectNeighbourPanel(int32_t step);
    void FreeHistory();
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

    bool m_SavedPanelHidden = true;
    bool m_PanelHidden = true;
    bool m_SystemConsole = false;
    uint8_t m_PendingPanelVisibility = 255;
    bool m_Initialized = false;
    bool m_Closed = true;
    ksl::vector<SConsoleKey> m_Keys{EMem::ENGINE};
    char m_Line[LINE_CAPACITY] = {};
    int32_t m_LineLength = 0;
    int32_t m_Cursor = 0;
    int32_t m_TextRows = 18;
    float m_TextAreaHeight = 0.0f;
    int32_t m_LastKey = -1;
    uint8_t m_LastCharacter = 0;
    bool m_Ctrl = false;
    bool m_Alt = false; ///< stands in for the system's Alt state
    ksl::vector<char*> m_History{EMem::ENGINE};
    int32_t m_HistoryPosition = 0;
    ksl::string m_SavedLine;
    ksl::vector<SRecordedCommand> m_Recorded{EMem::ENGINE};
    ksl::string m_RecordedPath;
    SRecordedCommand* m_RecordingTarget = nullptr;
    int32_t m_HintMode = 1;
    SConsoleSettings m_Settings;
    ksl::vector<CEngineConsolePanel*> m_Panels{EMem::ENGINE};
    CEngineConsolePanel* m_ActivePanel = nullptr;
    CEngineGuiFloatingList* m_HintList = nullptr;
    ConsoleClipboardReader m_Clipboard = nullptr;
};

/// The clipboard through SDL (its video subsystem must be up).
ENGINE_API bool ConsoleClipboardFromSdl(ksl::string& text);

/// The engine's console; null before EngineRegisterAll and after shut-down.
ENGINE_API CEngineConsole* GetEngineConsole();
/// Publishes (or with null withdraws) the engine's console.
ENGINE_API void SetEngineConsole(CEngineConsole* console);

/// Creates and publishes the console (registration order: before any
/// variable is initialised); the second call does nothing.
ENGINE_API void EngineConsoleCreate();
/// Shuts the published console down and deletes it.
ENGINE_API void EngineConsoleDestroy();
