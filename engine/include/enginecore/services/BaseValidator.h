#pragma once
// IBaseValidator: the engine's data validator as class descriptions and
// reflected objects see it: issue kinds are registered by name and reported
// against objects. The validator itself belongs to the engine services; this
// is the part of its interface that reflection calls.
#include "ksl/string.h"

#include <cstdint>

class CRTTIObject;
class CValidationIssueTemplate;
class CValidateFuncData;

namespace EValidationSeverity {
enum TYPE : int32_t {
    INFO = 0,
    WARNING = 1,
    ERROR_ = 2,
};
} // namespace EValidationSeverity

class IBaseValidator {
public:
    virtual ~IBaseValidator() = default;
    /// The issue kind of that name; null when none was registered.
    virtual CValidationIssueTemplate* GetIssue(const ksl::string& name) = 0;
    /// Declares (or extends) an issue kind.
    virtual CValidationIssueTemplate* RegisterIssue(const ksl::string& name, EValidationSeverity::TYPE severity,
                                                    CValidateFuncData* data) = 0;
    /// Reports one occurrence against an object (which may be null).
    virtual void Add(CValidationIssueTemplate* issue, const CRTTIObject* object, const ksl::string& text,
                     const ksl::string& detail) = 0;
};
