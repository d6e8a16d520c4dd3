// The filter: fixed labels, rules from patterns, modes, the verbose switch
// and the error/warning counters.
#include "vfsys/Log.h"
#include "vfsys/LogState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Log::Label;

class LogFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Let the log start-up put its rules in place now, so that it does
        // not replace the test's rules at the first decision.
        _CLFilter(Label("INFO"));
        Restore();
    }
    void TearDown() override { Restore(); }
    static void Restore()
    {
        _CLFilterClear();
        _CLFilterSetMode(CLFilterMode::NORMAL);
        Log::SetVerbose(false);
    }
};

struct SRuleDef {
    const char* pattern;
    uint32_t action;
};

} // namespace

TEST_F(LogFilter, RulesFromPatterns)
{
    struct Case {
        const char* name;
        std::vector<SRuleDef> rules;
        uint32_t label;
        uint32_t expected;
    } cases[] = {
        {"empty table: a verbose level label goes to the console", {}, Label("VER3"), 1},
        {"empty table: VERB and VERE too", {}, Label("VERE"), 1},
        {"empty table: other labels go nowhere", {}, Label("CLOG"), 0},
        {"VE?3 adds the file", {{"VE?3", 2}}, Label("VER3"), 3},
        {"VER? is VER on the low bytes: no match for VER3", {{"VER?", 2}}, Label("VER3"), 1},
        {"VER? matches a label ending in VER", {{"VER?", 2}}, Label("XVER"), 2},
        {"AB matches the two-character label", {{"AB", 3}}, Label("AB"), 3},
        {"AB matches nothing longer", {{"AB", 3}}, Label("ABCD"), 0},
        {"?B matches any label whose last character is B", {{"?B", 2}}, Label("ZZZB"), 2},
        {"ER?? keeps ER on the low bytes", {{"ER??", 1}}, Label("XXER"), 1},
        {"ER?? does not match ERRX", {{"ER??", 1}}, Label("ERRX"), 0},
        {"CL?? is CL on the low bytes: no match for CLOG", {{"CL??", 1}}, Label("CLOG"), 0},
        {"every matching rule adds its action (whole labels)", {{"CLOG", 1}, {"C?OG", 2}}, Label("CLOG"), 3},
        {"rules never reach WARN", {{"WARN", 2}}, Label("WARN"), 1},
        {"rules never reach ERRR", {{"ERRR", 0}}, Label("ERRR"), 3},
        {"INFO, DXGI, EXIT, FATL go everywhere", {}, Label("DXGI"), 3},
        {"DEBG goes to the console", {}, Label("DEBG"), 1},
        {"a longer pattern uses its first four characters", {{"LLOGX", 1}}, Label("LLOG"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _CLFilterClear();
        for (const SRuleDef& rule : c.rules)
            _CLFilterAdd(rule.pattern, static_cast<CLFilterAction::ENUM>(rule.action));
        EXPECT_EQ(static_cast<uint32_t>(_CLFilter(c.label)), c.expected);
    }
}

TEST_F(LogFilter, EmptyOrNullPatternAddsNothing)
{
    _CLFilterAdd(static_cast<const char*>(nullptr), CLFilterAction::ALL);
    _CLFilterAdd("", CLFilterAction::ALL);
    _CLFilterAdd("????", CLFilterAction::LOGFILE); // mask 0: matches every label
    EXPECT_EQ(_CLFilter(Label("ABCD")), CLFilterAction::LOGFILE);
    _CLFilterClear();
    EXPECT_EQ(_CLFilter(Label("ABCD")), CLFilterAction::NONE);
}

TEST_F(LogFilter, LabelMaskRulesAndUpdate)
{
    _CLFilterAdd(Label("LLOG"), 0xFFFFFFFFu, CLFilterAction::CONSOLE);
    _CLFilterAdd(Label("NE"), 0xFFFFu, CLFilterAction::LOGFILE);
    EXPECT_EQ(_CLFilter(Label("LLOG")), CLFilterAction::CONSOLE);
    EXPECT_EQ(_CLFilter(Label("XXNE")), CLFilterAction::LOGFILE);

    EXPECT_EQ(_CLFilterUpdate(Label("LLOG"), CLFilterAction::ALL), CLFilterAction::CONSOLE);
    EXPECT_EQ(_CLFilter(Label("LLOG")), CLFilterAction::ALL);
    // No rule has the value: nothing changes, nothing is added.
    EXPECT_EQ(_CLFilterUpdate(Label("XXNE"), CLFilterAction::ALL), CLFilterAction::NONE);
    EXPECT_EQ(_CLFilter(Label("XXNE")), CLFilterAction::LOGFILE);
}

TEST_F(LogFilter, VerboseSwitchSendsWarningsAndDebugToTheFile)
{
    _CLFilterAdd("WARN", CLFilterAction::NONE);
    EXPECT_EQ(_CLFilter(Label("WARN")), CLFilterAction::CONSOLE);
    EXPECT_EQ(_CLFilter(Label("DEBG")), CLFilterAction::CONSOLE);
    Log::SetVerbose(true);
    EXPECT_EQ(_CLFilter(Label("WARN")), CLFilterAction::ALL);
    EXPECT_EQ(_CLFilter(Label("DEBG")), CLFilterAction::ALL);
}

TEST_F(LogFilter, ModesAndCounters)
{
    _CLFilterAdd("CLOG", CLFilterAction::ALL);
    struct Case {
        uint32_t mode;
        uint32_t label;
        uint32_t expected;
        uint32_t errors;
        uint32_t warnings;
    } cases[] = {
        {CLFilterMode::NORMAL, Label("ERRR"), 3, 1, 0},    {CLFilterMode::NO_FILE, Label("ERRR"), 1, 1, 0},
        {CLFilterMode::NO_FILE, Label("CLOG"), 1, 0, 0},   {CLFilterMode::SILENT, Label("ERRR"), 0, 1, 0},
        {CLFilterMode::SILENT, Label("FATL"), 0, 1, 0},    {CLFilterMode::CONSOLE_ONLY, Label("EXIT"), 1, 1, 0},
        {CLFilterMode::FILE_ONLY, Label("WARN"), 2, 0, 1}, {CLFilterMode::FILE_ONLY, Label("INFO"), 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(c.label);
        _CLFilterSetMode(static_cast<CLFilterMode::ENUM>(c.mode));
        EXPECT_EQ(static_cast<uint32_t>(_CLFilterGetMode()), c.mode);
        uint32_t errors0 = 0, warnings0 = 0, errors1 = 0, warnings1 = 0;
        CrashGetStats(errors0, warnings0);
        EXPECT_EQ(static_cast<uint32_t>(_CLFilter(c.label)), c.expected);
        CrashGetStats(errors1, warnings1);
        EXPECT_EQ(errors1 - errors0, c.errors);
        EXPECT_EQ(warnings1 - warnings0, c.warnings);
    }
}

TEST_F(LogFilter, FilterRunsTheStartupBeforeDeciding)
{
    // The start-up puts the configuration's rules in place first.
    const Log::EState::TYPE previousState = Log::GetState();
    Log::SetState(Log::EState::NOT_STARTED);
    const Log::StartupFn previousStartup = Log::SetStartup([] {
        _CLFilterClear();
        _CLFilterAdd("NET?", CLFilterAction::LOGFILE);
        Log::SetState(Log::EState::RUNNING);
    });
    EXPECT_EQ(_CLFilter(Label("NET")), CLFilterAction::LOGFILE);
    Log::SetStartup(previousStartup);
    Log::SetState(previousState);
}
