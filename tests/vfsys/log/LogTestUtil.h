#pragma once
// Collects what the line writer hands to its two print callbacks, and
// helpers to compare it byte for byte: the time in each header is replaced
// by "{hh:mm:ss.mmm}" once its shape has been checked.
#include "LogCapture.h"
#include "vfsys/Log.h"

#include <cctype>
#include <string>

namespace testutil {

/// Width of the widest head the tests produce: "{hh:mm:ss.mmm} LEVL: [" +
/// 16 category characters + "] ". ResetLog() raises the writer to it.
constexpr size_t kHeadWidth = 40;

/// Takes both print callbacks and leaves the filter as the test set it.
class LogCapture : public testsupport::CLogCapture {
public:
    LogCapture() : CLogCapture(testsupport::FLogCapture::CRASH_SIDE) {}

    static std::string& Console() { return Text(); }
};

/// Closes any open line and makes the next call a new entry, writing to no
/// sink; raises the widest head to kHeadWidth.
inline void ResetLog()
{
    _CLog(Log::ELevel::INFO, "ResetResetResetR", nullptr, 0, CLFilterAction::NONE, CLLineMode::NEW_ENTRY, "\n");
}

/// Replaces every well-formed "{dd:dd:dd.ddd}" by "{hh:mm:ss.mmm}".
inline std::string Normalise(const std::string& text)
{
    static const char kShape[] = "{dd:dd:dd.ddd}";
    std::string out = text;
    for (size_t at = out.find('{'); at != std::string::npos; at = out.find('{', at + 1)) {
        if (at + 14 > out.size())
            break;
        bool ok = true;
        for (size_t i = 0; i < 14 && ok; ++i)
            ok = kShape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(out[at + i])) != 0
                                  : out[at + i] == kShape[i];
        if (ok)
            out.replace(at, 14, "{hh:mm:ss.mmm}");
    }
    return out;
}

/// The expected head of a line: time, level name, category, padded.
inline std::string Head(const std::string& level, const std::string& category, size_t width = kHeadWidth)
{
    std::string head = "{hh:mm:ss.mmm} " + level + ": [" + category + "] ";
    if (head.size() < width)
        head.append(width - head.size(), ' ');
    return head;
}

} // namespace testutil
