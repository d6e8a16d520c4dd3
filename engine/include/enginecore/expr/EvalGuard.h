#pragma once
// Stack guard for evaluations that cross call frames.
//
// A parameter is its caller's argument expression, evaluated lazily in the
// caller's frame, so the stack an evaluation needs grows with every nested
// subtree call even though each expression is bounded by the parser. Every
// such crossing takes an eval_guard: it measures the room left on the
// calling thread's stack (the thread's real bounds, asked once per thread)
// and, when less than a safe margin remains, the evaluation stops: every
// crossing from then on gives the type's zero value, and so does the
// outermost one, whatever the values below it were.
//
// The error is logged once per stopped evaluation. A log call needs more
// stack than the margin, so the line is written where the stack is shallow:
// when the outermost crossing ends with room enough, else by the next
// guard or flush_eval_error() that has it.
#include "enginecore/Export.h"

#include <cstddef>

namespace parser {

class ENGINE_API eval_guard {
public:
    eval_guard();
    ~eval_guard();
    eval_guard(const eval_guard&) = delete;
    eval_guard& operator=(const eval_guard&) = delete;

    /// True when this crossing must not evaluate: give the zero value.
    bool stopped() const { return m_Stopped; }
    /// True for the outermost crossing of an evaluation that was stopped
    /// anywhere below it (ask after evaluating): its result is the zero value.
    bool outermost_stopped() const;

private:
    bool m_Outer = false;
    bool m_Stopped = false;
};

/// Room the guard keeps free below a crossing, in bytes: enough for the
/// deepest expression the parser admits to evaluate and unwind.
constexpr size_t EVAL_STACK_MARGIN = 128 * 1024;

/// Writes the owed log line of a stopped evaluation when the stack has room
/// for it now; the iterators call it after every evaluation they start.
ENGINE_API void flush_eval_error();

/// Bytes of stack left below the caller on this thread (for tests).
ENGINE_API size_t eval_stack_left();

} // namespace parser
