// Plain-text report of a failed assertion.
#include "vfsys/AssertReport.h"

#include "vfsys/StringUtil.h"

ksl::string BuildAssertionReport(const smart_assert_data& data)
{
    ksl::string report("Assertion failed!\n");
    if (!data.info.empty())
        report.append(ksl::format("Info: %s\n", data.info.c_str()));
    report.append(ksl::format("Condition: %s\n", data.condition.c_str()));
    report.append(
        ksl::format("Source: %s(%i) [%s]\n", data.file.c_str(), static_cast<int>(data.line), data.function.c_str()));
    if (!data.callstack.empty()) {
        if (data.callstack.find('\n') != ksl::string::npos)
            report.append(ksl::format("Call stack:\n%s", data.callstack.c_str()));
        else
            report.append(ksl::format("Call stack: %s\n", data.callstack.c_str()));
    }
    return report;
}
