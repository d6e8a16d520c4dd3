#pragma once
// The registry of render variables: five descriptor lists (int, float,
// string, vec3, vec4), each sorted by the unsigned name hash with no two
// equal hashes; the variable sets (only ever the default set "default");
// the variable-script records and the four frame scripts.
//
// Threads: one recursive lock guards the lists, the sets and the script
// records. Value reads and writes through a known descriptor take no lock.
#include "enginecore/Export.h"
#include "enginecore/math/Vec3.h"
#include "enginecore/math/Vec4.h"
#include "enginecore/render/vars/RenderScript.h"
#include "enginecore/render/vars/Var.h"

#include "ksl/list.h"
#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>
#include <mutex>

class CVarSet;
struct CTCPARSE_KEYWORD;

class ENGINE_API CVarMgr {
public:
    static constexpr uint32_t PATH_SIZE = 260;
    static constexpr uint32_t FRAME_SCRIPT_COUNT = 4;

    /// One loaded variable script.
    struct SScriptRecord {
        char m_Path[PATH_SIZE];
        uint32_t m_LoadCount;
        uint32_t m_LoadOrder;
    };

    using VarList = ksl::vector<CVar*>;

    /// Empty lists and the default set "default".
    CVarMgr();
    /// Deletes every descriptor that is not PRIVATE, the frame scripts' items
    /// and the sets.
    virtual ~CVarMgr();
    CVarMgr(const CVarMgr&) = delete;
    CVarMgr& operator=(const CVarMgr&) = delete;

    /// Loads frame script `index` (0 to 3) from `path`.
    virtual void LoadFrameScript(uint32_t index, const char* path);
    /// Frame script `index`, or null past the last.
    virtual CRenderScript* GetFrameScript(uint32_t index);
    /// The first set; null (logged) when there is none.
    virtual CVarSet* GetDefaultVarSet();

    /// h = h * 41 + c over the bytes, upper-case ASCII taken as lower case,
    /// bytes as signed chars.
    static uint32_t HashName(const char* name);

    // ---- registry
    bool RegisterVar(CVar* var);
    void UnregisterVar(CVar* var);
    /// The variable of that name in the list of `type`; with `addRef` one more
    /// reference.
    CVar* FindVar(const char* name, uint16_t type, bool addRef);
    /// The same over the lists float, int, string, vec3, vec4.
    CVar* FindAnyVar(const char* name, bool addRef);
    /// The list of a type (1 to 5), or null.
    VarList* GetList(uint16_t type);

    // ---- values by name
    ksl::string GetVarAsText(const char* name, CVarSet* set);
    /// Into `set`, or into every set when null.
    bool SetVarFromText(const char* name, const char* text, CVarSet* set);
    bool SetInt(const char* name, int32_t value, CVarSet* set);
    bool SetFloat(const char* name, float value, CVarSet* set);
    bool SetString(const char* name, const char* value, CVarSet* set);
    bool SetVec3(const char* name, const vec3& value, CVarSet* set);
    bool SetVec4(const char* name, const vec4& value, CVarSet* set);
    /// Every set, no lock: for per-frame writers.
    void SetIntInAllSets(CVarInt* var, int32_t value);
    void SetFloatInAllSets(CVarFloat* var, float value);

    // ---- sets
    /// The default set whenever one exists (levels share it).
    CVarSet* CreateVarSet(const char* name, const char* baseName);
    ksl::list<CVarSet*>& GetSets() { return m_Sets; }

    // ---- acquire and release by the engine
    CVarFloat* AcquireFloatVar(const char* name);
    CVarVec3* AcquireSunDirVar(const vec3& value);
    CVarVec4* AcquireSunColorVar(const vec4& value);
    /// Drops one reference of the variable of that name in the list of
    /// `type`; at zero it is unregistered and deleted.
    bool RemoveVar(const char* name, uint16_t type);
    bool RemoveFiltering16bppVar() { return RemoveVar("FILTERING_16BPP", EVarType::INT); }

    // ---- variable scripts
    bool LoadScripted(CVarSet* set, const char* path);
    /// Null: the script last loaded.
    bool UnloadScripted(const char* path);
    bool ReloadScripted(CVarSet* set, const char* path);
    bool ReloadAllScripted();
    bool RemoveScriptRecord(const char* normalisedPath);
    /// The load count of a script (0 when it is not loaded).
    uint32_t GetScriptLoadCount(const char* path);
    const char* GetCurrentScriptPath() const { return m_CurrentScriptPath; }

    std::recursive_mutex& GetLock() { return m_Lock; }

private:
    template <class Kind, class Value>
    Kind* AcquirePlain(const char* name, const Value& value);
    template <class Kind, class Value>
    bool SetPlain(const char* name, const Value& value, CVarSet* set);
    template <class Kind, class Value>
    void LoadScriptedValue(const char* name, const Value& value, CVarSet* set);
    void LoadScriptedText(const char* name, const char* value, CVarSet* set);
    template <class Kind, class Value>
    void ReloadScriptedValue(const char* name, const Value& value, CVarSet* set);
    void ApplyStatement(CTCPARSE_KEYWORD* statement, CVarSet* set, bool reload);
    int32_t FindScriptRecord(const char* path, uint32_t* insertAt) const;

    ksl::vector<SScriptRecord> m_Scripts{EMem::ENGINE};
    char m_CurrentScriptPath[PATH_SIZE] = {};
    VarList m_Lists[5];
    ksl::list<CVarSet*> m_Sets;
    CRenderScript m_FrameScripts[FRAME_SCRIPT_COUNT];
    std::recursive_mutex m_Lock;
};

/// The process-wide manager; null until renderer start-up, tool start-up or
/// the first registration creates it.
ENGINE_API extern CVarMgr* g_VarMgr;
