// The name rule: registered once as a warning, reported for names with a
// leading or trailing blank only.
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/gamescript/GSObjectValidation.h"
#include "enginecore/services/BaseValidator.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

/// Keeps registered issue names and the reports.
class CRecordingValidator : public IBaseValidator {
public:
    CValidationIssueTemplate* GetIssue(const ksl::string& name) override
    {
        for (size_t i = 0; i < m_Issues.size(); ++i)
            if (m_Issues[i] == name.c_str())
                return reinterpret_cast<CValidationIssueTemplate*>(i + 1);
        return nullptr;
    }
    CValidationIssueTemplate* RegisterIssue(const ksl::string& name, EValidationSeverity::TYPE severity,
                                            CValidateFuncData*) override
    {
        m_Issues.push_back(name.c_str());
        m_Severities.push_back(severity);
        return GetIssue(name);
    }
    void Add(CValidationIssueTemplate*, const CRTTIObject* object, const ksl::string& text,
             const ksl::string& detail) override
    {
        m_Reports.push_back(object);
        m_Texts.push_back(text.c_str());
        m_Details.push_back(detail.c_str());
    }
    std::vector<std::string> m_Issues;
    std::vector<EValidationSeverity::TYPE> m_Severities;
    std::vector<const CRTTIObject*> m_Reports;
    std::vector<std::string> m_Texts;
    std::vector<std::string> m_Details;
};

TEST(GSObjectValidation, NameRule)
{
    CRecordingValidator validator;
    CGSObject object(nullptr);
    object.SetName(" x");
    EXPECT_FALSE(GSObjectValidateName(object, validator)) << "not registered: nothing reported";

    GSObjectRegisterValidation(validator);
    ASSERT_EQ(validator.m_Issues, std::vector<std::string>{GSOBJECT_NAME_RULE});
    EXPECT_EQ(validator.m_Severities[0], EValidationSeverity::WARNING);

    struct Case {
        const char* m_Name;
        bool m_Bad;
    };
    for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{" ", true}, Case{" lead", true},
                          Case{"trail ", true}, Case{"in side", false}, Case{"Crate", false}}) {
        object.SetName(c.m_Name);
        EXPECT_EQ(GSObjectHasBadName(object), c.m_Bad) << (c.m_Name != nullptr ? c.m_Name : "(none)");
        EXPECT_EQ(GSObjectValidateName(object, validator), c.m_Bad);
    }
    ASSERT_EQ(validator.m_Reports.size(), 3u);
    EXPECT_EQ(validator.m_Reports[0], object.GetScriptRTTIObject());
    EXPECT_EQ(validator.m_Texts[0], GSOBJECT_NAME_CONDITION);
    EXPECT_EQ(validator.m_Details[0], "");
}

} // namespace
