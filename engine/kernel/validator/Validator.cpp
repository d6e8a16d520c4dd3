// The validator in its least form (see enginecore/kernel/Validator.h).
#include "enginecore/kernel/Validator.h"

#include "vfsys/StartupValidator.h"

CValidator::~CValidator()
{
    for (CValidationIssueTemplate* kind : m_Templates)
        delete kind;
}

CValidationIssueTemplate* CValidator::RegisterIssue(const ksl::string& name, EValidationSeverity::TYPE severity,
                                                    CValidateFuncData* funcData)
{
    (void)funcData; // checks bound to a kind come with the full validator
    for (CValidationIssueTemplate* kind : m_Templates)
        if (kind->m_Name == name)
            return kind;
    CValidationIssueTemplate* kind = new CValidationIssueTemplate;
    kind->m_Name = name;
    kind->m_Severity = severity;
    m_Templates.push_back(kind);
    return kind;
}

void CValidator::Add(CValidationIssueTemplate* kind, const CRTTIObject* object, const char* location, const char* text)
{
    SValidationIssueRecord record;
    record.m_Template = kind;
    record.m_Object = object;
    record.m_Location = location;
    record.m_Text = text;
    m_Issues.push_back(record);
}

namespace {

CValidationIssueTemplate* OpsRegisterIssue(CValidator* validator, const char* name, int32_t severity, void* funcData)
{
    return validator->RegisterIssue(ksl::string(name), static_cast<EValidationSeverity::TYPE>(severity),
                                    static_cast<CValidateFuncData*>(funcData));
}

void OpsAdd(CValidator* validator, CValidationIssueTemplate* kind, const CRTTIObject* object, const char* location,
            const char* text)
{
    validator->Add(kind, object, location, text);
}

const SValidatorOps s_Ops = {&OpsRegisterIssue, &OpsAdd};

} // namespace

void ValidatorCreateStartup()
{
    if (g_StartupValidator != nullptr)
        return;
    SetValidatorOps(&s_Ops);
    g_StartupValidator = new CValidator;
}

void ValidatorDestroyStartup()
{
    CValidator* validator = g_StartupValidator;
    g_StartupValidator = nullptr;
    SetValidatorOps(nullptr);
    delete validator;
}
