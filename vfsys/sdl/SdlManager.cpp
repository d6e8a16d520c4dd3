// The shared pointer to the SDL device manager.
#include "vfsys/SdlManager.h"

SDL* g_SdlManager = nullptr;
