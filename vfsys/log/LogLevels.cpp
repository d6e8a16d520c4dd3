// Level names and the labels of the older calling style.
#include "vfsys/Log.h"

namespace Log {
namespace {
constexpr const char* kLevelNames[] = {
    "NONE", "FATL", "ERRR", "INFO", "WARN", "DEBG", "VERB", "VER1",
    "VER2", "VER3", "VER4", "VER5", "VER6", "VER7", "VER8", "VERE",
};
constexpr uint32_t kLevelCount = sizeof(kLevelNames) / sizeof(kLevelNames[0]);
} // namespace

const char* LevelName(ELevel::TYPE level) noexcept
{
    return static_cast<uint32_t>(level) < kLevelCount ? kLevelNames[level] : "";
}

uint32_t LevelLabel(ELevel::TYPE level) noexcept
{
    return static_cast<uint32_t>(level) < kLevelCount ? Label(kLevelNames[level]) : 0u;
}

} // namespace Log

Log::ELevel::TYPE _CLogLevelFromId(uint32_t label) noexcept
{
    using namespace Log;
    switch (label) {
    case Label("ERRR"): return ELevel::ERRR;
    case Label("EXIT"): return ELevel::FATL;
    case Label("INFO"): return ELevel::INFO;
    case Label("LLOG"): return ELevel::VERB;
    case Label("WARN"): return ELevel::WARN;
    default: return ELevel::DEBG;
    }
}
