#pragma once
// Invariant checks: only for what a bug in our own code can break, never for
// bytes read from a file, a packet or the command line. Active when
// KSL_ENABLE_ASSERTS is set (Debug builds and tests); the report goes to the
// handler vfsys installs (the log's assertion path).
#include "ksl/config.h"

namespace ksl {
/// Reports a failed invariant; returns when the handler chooses to continue.
KSL_RUNTIME_API void assert_failed(const char* expr, const char* file, int line);
} // namespace ksl

#if defined(KSL_ENABLE_ASSERTS) && KSL_ENABLE_ASSERTS
#define KSL_ASSERT(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            ::ksl::assert_failed(#cond, __FILE__, __LINE__);                                                           \
    } while (0)
#else
#define KSL_ASSERT(cond)                                                                                               \
    do {                                                                                                               \
        (void)sizeof(cond);                                                                                            \
    } while (0)
#endif
