// The game objects' name rule and its registration with the validator.
#include "enginecore/gamescript/GSObjectValidation.h"

#include "enginecore/gamescript/GSObject.h"
#include "enginecore/services/BaseValidator.h"

#include <cstring>

const char* const GSOBJECT_NAME_RULE = "Invalid object name (leading or trailing spaces)";
const char* const GSOBJECT_NAME_CONDITION =
    "!obj.ToCGSObject()->m_Name.empty() && (obj.ToCGSObject()->m_Name[0] == ' ' || "
    "obj.ToCGSObject()->m_Name[obj.ToCGSObject()->m_Name.length()-1] == ' ')";

void GSObjectRegisterValidation(IBaseValidator& validator)
{
    // The condition is evaluated here; the validator keeps only the issue kind.
    validator.RegisterIssue(GSOBJECT_NAME_RULE, EValidationSeverity::WARNING, nullptr);
}

bool GSObjectHasBadName(const CGSObject& object)
{
    const char* name = object.GetName();
    const size_t n = name != nullptr ? std::strlen(name) : 0;
    return n > 0 && (name[0] == ' ' || name[n - 1] == ' ');
}

bool GSObjectValidateName(const CGSObject& object, IBaseValidator& validator)
{
    if (!GSObjectHasBadName(object))
        return false;
    CValidationIssueTemplate* issue = validator.GetIssue(GSOBJECT_NAME_RULE);
    if (issue == nullptr)
        return false;
    validator.Add(issue, object.GetScriptRTTIObject(), GSOBJECT_NAME_CONDITION, "");
    return true;
}
