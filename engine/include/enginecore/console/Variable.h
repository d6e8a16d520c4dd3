#pragma once
// Console variables: typed values with a name, which a developer can look at
// or change from the console, and which the statistics pages list.
//
// Every variable implements IVariable. CVariable owns its value (or borrows
// the owner's storage); CVariableAlias shows another variable under a second
// name. A variable joins the current statistics group when initialised
// (VariableGroup.h) and stays listed until it is unregistered. Static
// variables are reset when constructed and unregistered by their destructor;
// counted ones live from FindOrCreateStatVariable to the last
// ReleaseStatVariable.
//
// Threads: list and registry changes take the console's statistics lock;
// values are read and written without a lock by their owners.
#include "enginecore/Export.h"

#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

class CVariableGroup;
class CVariableAlias;
struct SVariableGraph;

/// Value type codes, shared by variables, command parameters and arguments.
namespace EVarType {
enum TYPE : int32_t {
    FLOAT = 1,
    INT = 2,
    STRING = 3,
    INT64 = 4,
};
} // namespace EVarType

/// How an int variable is displayed.
namespace EVarDisplay {
enum TYPE : int32_t {
    PLAIN = 0,
    MEMORY = 1, ///< bytes as "kB" / "MB" from 10240 on
};
} // namespace EVarDisplay

namespace EVarFlags {
enum FLAGS : uint32_t {
    BORROWED = 1u << 0,         ///< the value is the owner's storage: never freed, not set from the console
    RESET_EACH_FRAME = 1u << 1, ///< zeroed by the per-frame statistics reset
    CAPACITY_SHIFT = 2,         ///< bits 2 and up: characters of the owned string buffer
};
} // namespace EVarFlags

class ENGINE_API IVariable {
public:
    /// The name; "" for an alias without one.
    virtual const char* GetName() const = 0;
    /// Address of the value pointer; null for an unbound alias.
    virtual void** GetValueLocation() = 0;
    /// True for real variables; aliases answer false.
    virtual bool IsVariable() const = 0;
    virtual int32_t GetType() const = 0;
    virtual CVariableGroup* GetGroup() const = 0;
    virtual bool IsResetEachFrame() const = 0;
    virtual bool IsAlarm() const = 0;
    virtual void EnableGraph(bool on) = 0;
    virtual bool HasGraph() const = 0;
    virtual bool IsGraphRequested() const = 0;
    /// Writes "name: value" into `buffer` (at most capacity - 1 characters and
    /// a terminator); returns the characters written, 0 when nothing is shown.
    virtual uint32_t GetDisplayText(char16_t* buffer, uint32_t capacity) const = 0;

protected:
    ~IVariable() = default;
};

class ENGINE_API CVariable : public IVariable {
public:
    static constexpr uint32_t NAME_SIZE = 32;
    static constexpr uint32_t THRESHOLD_COUNT = 9;
    /// The threshold the alarm compares with.
    static constexpr uint32_t ALARM_THRESHOLD = 2;

    CVariable() { Reset(); }
    /// Copies every field; the copy borrows the value (so the storage is freed
    /// once, by the original) and has no graph of its own.
    CVariable(const CVariable& other);
    CVariable& operator=(const CVariable&) = delete;
    virtual ~CVariable();

    /// Back to the construction state (without freeing anything).
    void Reset();
    /// Gives the variable its name, type and value (read from `defaultText`)
    /// and lists it in the current statistics group; `show` also puts it on
    /// the group's page. Names and texts are cut to 31 characters.
    void Init(const char* name, int32_t type, const char* defaultText, bool show, bool resetEachFrame, bool graph);
    /// Makes the variable show the caller's float (the UI's mouse axis).
    void BindExternalFloat(float* storage);
    /// Frees the value, leaves the group and unbinds its aliases.
    void Unregister();
    /// String value; grows the owned buffer when it is too small.
    void SetString(const char* text);
    /// Sets the value from console text (nothing while statistics are frozen).
    void SetFromText(const char* text);

    // Typed access for owners. Reads of another type or of a missing value
    // give 0; writes of another type do nothing.
    int32_t GetInt() const;
    float GetFloat() const;
    int64_t GetInt64() const;
    const char* GetString() const;
    void SetInt(int32_t value);
    void SetFloat(float value);
    void SetInt64(int64_t value);

    void SetDisplayFormat(int32_t format) { m_DisplayFormat = format; }
    int32_t GetDisplayFormat() const { return m_DisplayFormat; }
    /// Threshold `index` (-1: none) and whether the alarm fires at or above it.
    void SetThreshold(uint32_t index, float value, bool atOrAbove);
    uint32_t GetFlags() const { return m_Flags; }
    /// Characters the owned string buffer holds (without the terminator).
    uint32_t GetStringCapacity() const { return m_Flags >> EVarFlags::CAPACITY_SHIFT; }
    int32_t GetRefCount() const { return m_RefCount; }
    const char* GetDefaultText() const { return m_DefaultText; }
    const ksl::vector<CVariableAlias*>& GetAliases() const { return m_Aliases; }
    SVariableGraph* GetGraph() const { return m_Graph; }
    /// Forgets the group without touching it (its console is going away).
    void DetachGroup() { m_Group = nullptr; }

    const char* GetName() const override { return m_Name; }
    void** GetValueLocation() override { return &m_Value; }
    bool IsVariable() const override { return true; }
    int32_t GetType() const override { return m_Type; }
    CVariableGroup* GetGroup() const override { return m_Group; }
    bool IsResetEachFrame() const override { return (m_Flags & EVarFlags::RESET_EACH_FRAME) != 0; }
    bool IsAlarm() const override;
    void EnableGraph(bool on) override;
    bool HasGraph() const override { return m_Graph != nullptr; }
    bool IsGraphRequested() const override { return m_GraphRequested; }
    uint32_t GetDisplayText(char16_t* buffer, uint32_t capacity) const override;

private:
    friend ENGINE_API CVariable* FindOrCreateStatVariable(int32_t, const char*, const char*, bool);
    friend ENGINE_API void ReleaseStatVariable(CVariable*);
    friend class CVariableAlias;

    void FreeValue();
    void Rename(const char* name);
    void SetStringCapacity(uint32_t characters);
    void JoinCurrentGroup(bool show);

    char m_Name[NAME_SIZE];
    char m_DefaultText[NAME_SIZE];
    int32_t m_Type;
    CVariableGroup* m_Group;
    void* m_Value;
    SVariableGraph* m_Graph;
    int32_t m_DisplayFormat;
    uint32_t m_Flags;
    int32_t m_RefCount; ///< -1: not counted
    ksl::vector<CVariableAlias*> m_Aliases{EMem::ENGINE};
    float m_Thresholds[THRESHOLD_COUNT];
    bool m_AlarmAtOrAbove;
    bool m_GraphRequested;
};

class ENGINE_API CVariableAlias : public IVariable {
public:
    CVariableAlias() = default;
    CVariableAlias(const CVariableAlias&) = delete;
    CVariableAlias& operator=(const CVariableAlias&) = delete;
    /// Unbinds (an alias must not stay listed in a group once gone).
    virtual ~CVariableAlias();

    /// Shows `target` under the alias name and lists the alias, with a graph,
    /// in the current group.
    void Bind(IVariable* target);
    /// Leaves the group and the target.
    void Unbind();
    /// The target was unregistered: keep nothing of it.
    void LoseTarget() { m_Target = nullptr; }
    /// Forgets the group without touching it (its console is going away).
    void DetachGroup() { m_Group = nullptr; }
    IVariable* GetTarget() const { return m_Target; }

    const char* GetName() const override { return m_Name != nullptr ? m_Name : ""; }
    void** GetValueLocation() override;
    bool IsVariable() const override { return false; }
    int32_t GetType() const override;
    CVariableGroup* GetGroup() const override;
    bool IsResetEachFrame() const override;
    bool IsAlarm() const override;
    void EnableGraph(bool on) override;
    bool HasGraph() const override { return m_Graph != nullptr; }
    bool IsGraphRequested() const override { return m_GraphRequested; }
    uint32_t GetDisplayText(char16_t* buffer, uint32_t capacity) const override;

private:
    void SetName(const char* name);

    char* m_Name = nullptr;
    IVariable* m_Target = nullptr;
    SVariableGraph* m_Graph = nullptr;
    bool m_GraphRequested = false;
    CVariableGroup* m_Group = nullptr; ///< the group it is listed in (Bind's current group)
};

/// The host editor's view of one variable.
class ENGINE_API CVariableEditor {
public:
    explicit CVariableEditor(CVariable* variable) : m_Variable(variable) {}
    virtual ~CVariableEditor() = default;
    /// An int variable's value; 0 for other types.
    virtual int32_t GetIntValue() const;
    /// A float variable's value; 0 for other types.
    virtual float GetFloatValue() const;
    /// A new copy of a string variable's text; empty for other types.
    virtual ksl::string_base<char>* GetTextValue() const;

    /// A new wrapper; the caller deletes it.
    static CVariableEditor* CreateVariable(CVariable* variable);
    /// The renderer's performance record; null while no renderer runs.
    static void* GetRPerf();

private:
    CVariable* m_Variable;
};

/// Sets the value at `location` from console text. Float: a decimal number;
/// int: with base prefixes (0x, 0); string: a copy; int64: a decimal number
/// (the old value stays when nothing reads). Storage is allocated when the
/// pointer is null. Nothing while statistics are frozen.
ENGINE_API void SetVariableFromText(int32_t type, void** location, const char* text);

/// First real variable of that exact name, over the groups in list order.
ENGINE_API IVariable* FindVariable(const char* name);
/// As FindVariable, within groups named exactly `group`.
ENGINE_API IVariable* FindVariableInGroup(const char* group, const char* name);
/// The variable of that group and name with one more holder, or a new counted
/// one (value 0, shown) in that group (created when missing). Null without a
/// console or for a null name.
ENGINE_API CVariable* FindOrCreateStatVariable(int32_t type, const char* group, const char* name, bool graph);
/// Drops one holder; the last one unregisters and frees the variable.
ENGINE_API void ReleaseStatVariable(CVariable* variable);
