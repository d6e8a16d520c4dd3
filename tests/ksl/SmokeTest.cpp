#include <gtest/gtest.h>
#include "ksl/assert.h"
TEST(Ksl, AssertCompiles) { KSL_ASSERT(1 + 1 == 2); }
