// Stack guard for evaluations that cross call frames (EvalGuard.h).
#include "enginecore/expr/EvalGuard.h"

#include "vfsys/Log.h"

#include <cstdint>

#include <pthread.h>

namespace parser {

namespace {

/// A log call formats into two 64 KiB buffers on the stack.
constexpr size_t LOG_STACK = 160 * 1024;

struct SThreadStack {
    uintptr_t m_Low = 0; ///< lowest usable address; 0 until measured
    bool m_Measured = false;
    const eval_guard* m_Outer = nullptr;
    bool m_Tripped = false; ///< the evaluation under m_Outer was stopped
    uint32_t m_Owed = 0;    ///< stopped evaluations not logged yet
};

thread_local SThreadStack t_Stack;

uintptr_t here() { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }

SThreadStack& stack()
{
    SThreadStack& s = t_Stack;
    if (!s.m_Measured) {
        s.m_Measured = true;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* base = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &base, &size) == 0)
                s.m_Low = reinterpret_cast<uintptr_t>(base);
            pthread_attr_destroy(&attr);
        }
        // Without bounds (a platform that cannot tell) nothing is stopped.
    }
    return s;
}

size_t left(const SThreadStack& s, uintptr_t at)
{
    return s.m_Low != 0 && at > s.m_Low ? size_t(at - s.m_Low) : SIZE_MAX;
}

void flush(SThreadStack& s, uintptr_t at)
{
    if (s.m_Owed == 0 || left(s, at) < LOG_STACK)
        return;
    const uint32_t owed = s.m_Owed;
    s.m_Owed = 0;
    LOG_FUNC(Log::ELevel::ERRR, "Parser", "parser::eval_guard",
             "evaluation stopped: nested subtree calls left less than %zu KiB of stack; value zero (%u time(s))\n",
             EVAL_STACK_MARGIN / 1024, owed);
}

} // namespace

eval_guard::eval_guard()
{
    SThreadStack& s = stack();
    const uintptr_t at = here();
    if (s.m_Outer == nullptr) {
        s.m_Outer = this;
        s.m_Tripped = false;
        m_Outer = true;
        flush(s, at);
    }
    if (s.m_Tripped) {
        m_Stopped = true;
    }
    else if (left(s, at) < EVAL_STACK_MARGIN) {
        s.m_Tripped = true;
        ++s.m_Owed;
        m_Stopped = true;
    }
}

eval_guard::~eval_guard()
{
    if (!m_Outer)
        return;
    SThreadStack& s = t_Stack;
    s.m_Outer = nullptr;
    flush(s, here());
}

bool eval_guard::outermost_stopped() const { return m_Outer && t_Stack.m_Tripped; }

void flush_eval_error()
{
    SThreadStack& s = stack();
    flush(s, here());
}

size_t eval_stack_left() { return left(stack(), here()); }

} // namespace parser
