// The installed level access table; an empty one stands for "no level".
#include "enginecore/gamescript/GSLevelAccess.h"

#include <atomic>

namespace {
const SGSLevelAccess s_None{};
std::atomic<const SGSLevelAccess*> s_Access{nullptr};
} // namespace

void GSSetLevelAccess(const SGSLevelAccess* access) { s_Access.store(access, std::memory_order_release); }

const SGSLevelAccess& GSGetLevelAccess()
{
    const SGSLevelAccess* access = s_Access.load(std::memory_order_acquire);
    return access != nullptr ? *access : s_None;
}
