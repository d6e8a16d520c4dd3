#pragma once
// The validator in its least form: it records the issues that scripts and
// data readers report (kind, location, text). Issue kinds are found by name;
// the first registration of a name fixes its severity. The start-up
// validator (g_StartupValidator, vfsys/StartupValidator.h) is one of these,
// created by ValidatorCreateStartup. Not synchronised: issues are added from
// the start-up thread.
#include "enginecore/Export.h"

#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

class CRTTIObject;
struct CValidateFuncData;

namespace EValidationSeverity {
/// 0 is the most severe.
enum TYPE : int32_t {
};
} // namespace EValidationSeverity

class CValidationIssueTemplate {
public:
    ksl::string m_Name;
    EValidationSeverity::TYPE m_Severity = EValidationSeverity::TYPE(0);
};

struct SValidationIssueRecord {
    using ksl_relocatable = void; // pointers and ksl strings move bytewise
    CValidationIssueTemplate* m_Template = nullptr;
    const CRTTIObject* m_Object = nullptr;
    ksl::string m_Location;
    ksl::string m_Text;
};

class ENGINE_API CValidator {
public:
    CValidator() = default;
    ~CValidator();

    /// The issue kind of that name, created on first use.
    CValidationIssueTemplate* RegisterIssue(const ksl::string& name, EValidationSeverity::TYPE severity,
                                            CValidateFuncData* funcData);
    /// Records one issue of a kind (null texts are empty).
    void Add(CValidationIssueTemplate* kind, const CRTTIObject* object, const char* location, const char* text);

    uint32_t GetIssueCount() const { return m_Issues.size(); }
    const SValidationIssueRecord& GetIssue(uint32_t index) const { return m_Issues[index]; }

    CValidator(const CValidator&) = delete;
    CValidator& operator=(const CValidator&) = delete;

private:
    ksl::vector<CValidationIssueTemplate*> m_Templates;
    ksl::vector<SValidationIssueRecord> m_Issues;
};

/// Creates the start-up validator, publishes it in g_StartupValidator and lets
/// vfsys's readers report to it.
ENGINE_API void ValidatorCreateStartup();
/// Unpublishes and destroys the start-up validator.
ENGINE_API void ValidatorDestroyStartup();
