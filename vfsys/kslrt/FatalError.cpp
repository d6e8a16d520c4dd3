// The containers' only way out when they cannot go on: an allocation that
// failed or a count that does not fit 32 bits. They have no error result, so
// using the missing memory would corrupt the process; it ends instead, with
// a message that says why. The log installs its EXIT path as the handler;
// before that (or if the handler returns) the message goes to stderr.
#include "ksl/heap.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace ksl {
namespace {
std::atomic<fatal_handler> g_FatalHandler{nullptr};
} // namespace

fatal_handler set_fatal_handler(fatal_handler handler) { return g_FatalHandler.exchange(handler); }

void fatal_error(const char* message)
{
    if (fatal_handler handler = g_FatalHandler.load())
        handler(message);
    // write(2) rather than stdio: the heap may be exhausted or corrupt.
    const char prefix[] = "FATAL: ";
    ssize_t r = ::write(STDERR_FILENO, prefix, sizeof(prefix) - 1);
    r = ::write(STDERR_FILENO, message, std::strlen(message));
    r = ::write(STDERR_FILENO, "\n", 1);
    (void)r;
    _exit(-1);
}

void alloc_failed(size_t bytes)
{
    char message[96];
    std::snprintf(message, sizeof(message), "out of memory: allocation of %zu bytes failed", bytes);
    fatal_error(message);
}

void length_overflow(uint64_t requested)
{
    char message[96];
    std::snprintf(message, sizeof(message), "container size %" PRIu64 " exceeds the 32-bit limit", requested);
    fatal_error(message);
}

} // namespace ksl
