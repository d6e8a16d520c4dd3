// Seconds to SMPTE-style time codes.
#include "enginecore/kernel/time/Smpte.h"

#include "vfsys/Log.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Truncation toward zero with the value clamped into int range first (a huge
// or NaN time would otherwise be an undefined conversion).
int32_t to_int(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483520;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int32_t>(v);
}

} // namespace

void TimeToSMTPE(char* dest, float seconds, int32_t fps)
{
    if (dest == nullptr) {
        _CLogLabel("CLOG", __FILE__, __LINE__, "[TimeToSMTPE] pointer to destination string == NULL\n");
        return;
    }
    int32_t hours = 0, minutes = 0, secs = 0, frames = 0;
    if (fps <= 0) {
        _CLogLabel("CLOG", __FILE__, __LINE__, "[TimeToSMTPE] frames per second == %d\n", static_cast<int>(fps));
    }
    else {
        float t = seconds;
        hours = to_int(t * 0.00027777778f);
        t = t - static_cast<float>(hours) * 3600.0f;
        minutes = to_int(t * 0.016666668f);
        t = t - static_cast<float>(minutes) * 60.0f;
        secs = to_int(t);
        frames = to_int(static_cast<float>(fps) * (t - static_cast<float>(secs)));
    }
    std::snprintf(dest, SMPTE_TEXT_SIZE, "%d:%d:%d:%dF", static_cast<int>(hours), static_cast<int>(minutes),
                  static_cast<int>(secs), static_cast<int>(frames));
}
