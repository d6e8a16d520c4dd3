#pragma once
// The start-up validator as vfsys sees it. The engine creates the validator
// (a CValidator, which collects the problems found in scripts and data) and
// publishes it here; vfsys's own readers report to it without linking the
// engine, through the two operations the engine installs with the validator.
// While g_StartupValidator is null, nothing is recorded.
#include "vfsys/Export.h"

// g_StartupValidator itself: the validator every script error is also
// recorded in, null when there is none; held by the crash-dump library.
#include "crashdump/CrashDumpGlobals.h"

#include <cstdint>

class CValidator;
class CValidationIssueTemplate;
class CRTTIObject;

/// The validator's operations, installed by whoever creates it.
struct SValidatorOps {
    /// The issue kind of that name, registered on first use.
    CValidationIssueTemplate* (*RegisterIssue)(CValidator* validator, const char* name, int32_t severity,
                                               void* funcData);
    /// Records one issue of a kind.
    void (*Add)(CValidator* validator, CValidationIssueTemplate* kind, const CRTTIObject* object, const char* location,
                const char* text);
};

/// Installs the operations (null removes them; then nothing is recorded).
VFSYS_API void SetValidatorOps(const SValidatorOps* ops);

/// CValidator::RegisterIssue through the installed operations; null when none.
VFSYS_API CValidationIssueTemplate* ValidatorRegisterIssue(CValidator* validator, const char* name, int32_t severity,
                                                           void* funcData);
/// CValidator::Add through the installed operations; nothing when none.
VFSYS_API void ValidatorAdd(CValidator* validator, CValidationIssueTemplate* kind, const CRTTIObject* object,
                            const char* location, const char* text);
