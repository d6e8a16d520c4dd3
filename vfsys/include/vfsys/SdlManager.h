#pragma once
// The process's one SDL device manager, shared by the executable and the
// engine: null until the first user creates it (SDL::GetOrCreate), deleted
// by the executable at the very end of shut-down (SDL::Destroy).
#include "vfsys/Export.h"

class SDL;

extern VFSYS_API SDL* g_SdlManager;
