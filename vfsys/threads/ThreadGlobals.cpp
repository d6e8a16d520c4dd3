// The shared thread objects that vfsys holds for the other deliverables, and
// the main thread's entry in the live-thread list, made when vfsys loads.
#include "vfsys/threads/ThreadGlobals.h"

#include "vfsys/threads/Thread.h"

ThreadLocal<int> g_ThreadGroupIndex(0);
CThreadGroupManager* g_ThreadGroupManager = nullptr;
CThreadContextManager* g_ThreadContextManager = nullptr;

namespace {
// The thread that loads vfsys is the main thread. The live list's lock and
// pointer are constant-initialised, so this may run before or after the other
// files' initialisers.
struct SMainThreadAtLoad {
    SMainThreadAtLoad() noexcept { sp_thread::RegisterMainThread(); }
};
const SMainThreadAtLoad s_MainThreadAtLoad;
} // namespace
