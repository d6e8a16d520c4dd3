#pragma once
// The list of rendering techniques read from "techniques.ini": a technique's
// id is its position in the file (0 to 63; 255 means no technique). Each
// technique also offers the int expression value "Histogram_<name>": how
// many items the queue now executing holds for that technique.
#include "enginecore/Export.h"
#include "enginecore/expr/Variable.h"

#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

/// Item count of one technique's list in the executing render queue.
class ENGINE_API CHistogramVar : public parser::extern_eval<int> {
public:
    CHistogramVar(const char* techniqueName, int32_t techniqueId);
    /// `target` is the render context; without one, or outside a queue's
    /// execution, `out` is left as it was.
    void evaluate(void* target, int* out, int32_t arg, void* user) override;

    ksl::string_base<char> m_Name;
    int32_t m_TechniqueId;
};

class ENGINE_API CTechniquesIni {
public:
    static constexpr uint32_t MAX_TECHNIQUES = 64;
    static constexpr uint8_t UNKNOWN_TECHNIQUE = 255;
    static constexpr const char* FILE_NAME = "techniques.ini";

    CTechniquesIni() = default;
    CTechniquesIni(const CTechniquesIni&) = delete;
    CTechniquesIni& operator=(const CTechniquesIni&) = delete;
    ~CTechniquesIni();

    /// Reads the file once (a second call does nothing). A missing file gives
    /// no techniques. More than 64 ends the process.
    bool Create();
    /// Id of the first technique of that exact name; 255 (logged) when none.
    uint8_t GetTechniqueID(const char* name) const;
    /// The histogram value of that exact name, or null.
    CHistogramVar* FindHistogramVar(const char* name);

    uint32_t GetCount() const { return m_Names.size(); }
    const char* GetName(uint32_t id) const { return id < m_Names.size() ? m_Names[id].c_str() : nullptr; }

    ksl::vector<ksl::string> m_Names{EMem::ENGINE};
    ksl::vector<CHistogramVar*> m_HistogramVars{EMem::ENGINE};
};
