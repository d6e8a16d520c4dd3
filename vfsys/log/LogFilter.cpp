// The log filter: maps a label to the sinks of the line writer, and counts
// errors and warnings on the way.
#include "LogInternal.h"
#include "vfsys/Log.h"

#include "ksl/vector.h"

#include <atomic>
#include <shared_mutex>

namespace {

struct SRule {
    uint32_t mask;
    uint32_t value;
    uint32_t action;
};

constexpr uint32_t kERRR = Log::Label("ERRR");
constexpr uint32_t kEXIT = Log::Label("EXIT");
constexpr uint32_t kFATL = Log::Label("FATL");
constexpr uint32_t kWARN = Log::Label("WARN");
constexpr uint32_t kINFO = Log::Label("INFO");
constexpr uint32_t kDXGI = Log::Label("DXGI");
constexpr uint32_t kDEBG = Log::Label("DEBG");
constexpr uint32_t kVERB = Log::Label("VERB");
constexpr uint32_t kVERE = Log::Label("VERE");

std::atomic<uint32_t> g_Mode{CLFilterMode::NORMAL};
std::atomic<uint32_t> g_Errors{0};
std::atomic<uint32_t> g_Warnings{0};

// The rules are read on every filtered line and changed at start-up or by the
// host at any time; a change may move the table, so readers share a lock.
struct SRuleTable {
    std::shared_mutex mutex;
    ksl::vector<SRule> rules{EMem::ENGINE};
};

SRuleTable& Rules() noexcept
{
    static SRuleTable s_Table;
    return s_Table;
}

bool IsVerboseLabel(uint32_t label) noexcept
{
    if (label == kVERB || label == kVERE)
        return true;
    const uint32_t digit = label & 0xFFu;
    return (label >> 8) == Log::Label("VER") && digit >= '0' && digit <= '9';
}

void AddRule(uint32_t mask, uint32_t value, uint32_t action) noexcept
{
    SRuleTable& table = Rules();
    std::unique_lock<std::shared_mutex> lock(table.mutex);
    table.rules.push_back(SRule{mask, value, action});
}

} // namespace

CLFilterAction::ENUM _CLFilter(uint32_t label) noexcept
{
    if (label == kERRR || label == kEXIT || label == kFATL)
        g_Errors.fetch_add(1, std::memory_order_relaxed);
    else if (label == kWARN)
        g_Warnings.fetch_add(1, std::memory_order_relaxed);

    const uint32_t mode = g_Mode.load(std::memory_order_relaxed);
    switch (mode) {
    case CLFilterMode::CONSOLE_ONLY: return CLFilterAction::CONSOLE;
    case CLFilterMode::FILE_ONLY: return CLFilterAction::LOGFILE;
    case CLFilterMode::SILENT: return CLFilterAction::NONE;
    default: break;
    }

    // The configuration's rules must be in place before the first decision.
    Log::Detail::RunStartupIfNeeded();

    uint32_t result = 0;
    if (label == kINFO || label == kDXGI || label == kERRR || label == kEXIT || label == kFATL) {
        result = CLFilterAction::ALL;
    }
    else if (label == kDEBG || label == kWARN) {
        result = Log::IsVerbose() ? CLFilterAction::ALL : CLFilterAction::CONSOLE;
    }
    else {
        result = IsVerboseLabel(label) ? CLFilterAction::CONSOLE : CLFilterAction::NONE;
        SRuleTable& table = Rules();
        std::shared_lock<std::shared_mutex> lock(table.mutex);
        for (const SRule& rule : table.rules)
            if ((label & rule.mask) == rule.value)
                result |= rule.action;
    }

    if (mode == CLFilterMode::NO_FILE)
        result &= ~static_cast<uint32_t>(CLFilterAction::LOGFILE);
    return static_cast<CLFilterAction::ENUM>(result);
}

CLFilterMode::ENUM _CLFilterGetMode() noexcept
{
    return static_cast<CLFilterMode::ENUM>(g_Mode.load(std::memory_order_relaxed));
}

void _CLFilterSetMode(CLFilterMode::ENUM mode) noexcept { g_Mode.store(mode, std::memory_order_relaxed); }

void _CLFilterClear() noexcept
{
    SRuleTable& table = Rules();
    std::unique_lock<std::shared_mutex> lock(table.mutex);
    table.rules.clear(); // keeps the storage
}

void _CLFilterAdd(const char* pattern, CLFilterAction::ENUM action) noexcept
{
    if (pattern == nullptr || pattern[0] == '\0')
        return;
    uint32_t chars = 0;
    uint32_t mask = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
        uint32_t c = 0;
        uint32_t m = 0;
        if (!ended && pattern[i] == '\0')
            ended = true;
        if (!ended) {
            c = static_cast<unsigned char>(pattern[i]);
            m = pattern[i] == '?' ? 0u : 0xFFu;
        }
        chars = (chars << 8) | c;
        mask = (mask << 8) | m;
    }
    uint32_t value = chars & mask;
    // Trailing free positions (missing characters or '?') are dropped, so a
    // two-character pattern matches two-character labels.
    while (mask != 0 && (mask & 0xFFu) == 0) {
        mask >>= 8;
        value >>= 8;
    }
    AddRule(mask, value, action);
}

void _CLFilterAdd(uint32_t label, uint32_t mask, CLFilterAction::ENUM action) noexcept { AddRule(mask, label, action); }

CLFilterAction::ENUM _CLFilterUpdate(uint32_t label, CLFilterAction::ENUM action) noexcept
{
    SRuleTable& table = Rules();
    std::unique_lock<std::shared_mutex> lock(table.mutex);
    for (SRule& rule : table.rules) {
        if (rule.value == label) {
            const uint32_t old = rule.action;
            rule.action = action;
            return static_cast<CLFilterAction::ENUM>(old);
        }
    }
    return CLFilterAction::NONE;
}

void CrashGetStats(uint32_t& errors, uint32_t& warnings) noexcept
{
    errors = g_Errors.load(std::memory_order_relaxed);
    warnings = g_Warnings.load(std::memory_order_relaxed);
}
