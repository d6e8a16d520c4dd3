// Number formatting into the per-thread number text buffer.
#include "enginecore/kernel/format/NumberText.h"

#include <cstdio>

namespace {
// One buffer per thread: a single process-wide buffer would be a data race as
// soon as two threads format at once.
thread_local char t_NumberText[NUMBER_TEXT_SIZE];
} // namespace

char* GetNumberTextBuffer() { return t_NumberText; }

const char* int_to_text(int32_t value)
{
    std::snprintf(t_NumberText, NUMBER_TEXT_SIZE, "%i", static_cast<int>(value));
    return t_NumberText;
}

const char* float_to_text(float value, int32_t precision)
{
    std::snprintf(t_NumberText, NUMBER_TEXT_SIZE, "%.*f", static_cast<int>(precision), static_cast<double>(value));
    return t_NumberText;
}
