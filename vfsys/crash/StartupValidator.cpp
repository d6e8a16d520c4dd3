// The operations through which vfsys reports to the start-up validator (see vfsys/StartupValidator.h).
#include "vfsys/StartupValidator.h"

#include <atomic>

namespace {
std::atomic<const SValidatorOps*> g_ValidatorOps{nullptr};
} // namespace

void SetValidatorOps(const SValidatorOps* ops) { g_ValidatorOps.store(ops, std::memory_order_release); }

CValidationIssueTemplate* ValidatorRegisterIssue(CValidator* validator, const char* name, int32_t severity,
                                                 void* funcData)
{
    const SValidatorOps* ops = g_ValidatorOps.load(std::memory_order_acquire);
    if (validator == nullptr || ops == nullptr || ops->RegisterIssue == nullptr)
        return nullptr;
    return ops->RegisterIssue(validator, name, severity, funcData);
}

void ValidatorAdd(CValidator* validator, CValidationIssueTemplate* kind, const CRTTIObject* object,
                  const char* location, const char* text)
{
    const SValidatorOps* ops = g_ValidatorOps.load(std::memory_order_acquire);
    if (validator == nullptr || ops == nullptr || ops->Add == nullptr)
        return;
    ops->Add(validator, kind, object, location, text);
}
