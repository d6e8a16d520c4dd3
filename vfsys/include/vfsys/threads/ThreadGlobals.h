#pragma once
// The process-wide thread objects that several deliverables share. vfsys only
// holds them: the engine creates the thread-group and thread-context managers
// and stores their addresses here; the file system, the engine and the game
// library all read them.
#include "vfsys/Export.h"
#include "vfsys/threads/ThreadLocal.h"

class CThreadGroupManager;
class CThreadContextManager;

/// The calling thread's thread-group index (0 to 3; -1 after it left its
/// group). A thread that never set it reads the default 0, the group of the
/// main thread. sp_thread::run_thread hands the creator's value to the new
/// thread.
VFSYS_API extern ThreadLocal<int> g_ThreadGroupIndex;

/// The thread-group manager, set by the engine while it exists; null otherwise.
VFSYS_API extern CThreadGroupManager* g_ThreadGroupManager;

/// The thread-context manager, set by the engine while it exists; null otherwise.
VFSYS_API extern CThreadContextManager* g_ThreadContextManager;
