// Default report of a failed invariant until the log's assertion handler is
// installed: the process cannot go on safely, so it stops.
#include "ksl/assert.h"

#include <cstdio>
#include <cstdlib>

namespace ksl {
void assert_failed(const char* expr, const char* file, int line)
{
    std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", expr, file, line);
    std::abort();
}
} // namespace ksl
