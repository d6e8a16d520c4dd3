// The build-version text, from this library's compilation date and time.
#include "vfsys/StringUtil.h"

#include <cstdio>

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// 1 to 12 from the month's three letters at the start of `date`; 0 when none
/// matches. The compiler writes the English abbreviations whatever the
/// locale.
int MonthFromDate(const char* date)
{
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m) {
        int i = 0;
        while (i < 3 && date[i] != '\0' && LowerAscii(date[i]) == LowerAscii(kMonths[m][i]))
            ++i;
        if (i == 3)
            return m + 1;
    }
    return 0;
}

struct SBuildVersion {
    char text[32];
    SBuildVersion()
    {
        const char* date = __DATE__; // "Apr 22 2016"
        const char* time = __TIME__; // "11:56:12"
        int day = 0, year = 0, hours = 0, minutes = 0;
        std::sscanf(date + 3, "%d %d", &day, &year);
        std::sscanf(time, "%d:%d", &hours, &minutes);
        const int month = MonthFromDate(date);
        std::snprintf(text, sizeof(text), "%i.%i.%04i.%04i", 6, year, month * 100 + day, hours * 100 + minutes);
    }
};

} // namespace

const char* GetBuildVersion()
{
    static const SBuildVersion s_Version;
    return s_Version.text;
}
