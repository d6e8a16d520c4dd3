// A failed invariant goes through the log's assertion path: its report is
// written as a fatal "EXIT" line, which reaches every sink, shows the
// "CrashExit..." box where one can be shown, and ends the process with -1.
// The engine's assertion handler (continue, ignore, debug) replaces this
// default once it is installed.
#include "ksl/assert.h"

#include "vfsys/AssertReport.h"
#include "vfsys/Log.h"

namespace ksl {
void assert_failed(const char* expr, const char* file, int line)
{
    smart_assert_data data;
    data.condition = expr;
    data.file = file;
    data.line = line;
    const string report = BuildAssertionReport(data);
    _CLog(Log::ELevel::FATL, "EXIT", file, line, CLFilterAction::ALL, CLLineMode::NEW_ENTRY, "%s", report.c_str());
}
} // namespace ksl
