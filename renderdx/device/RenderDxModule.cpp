// The back end's device, resources and its exported creation functions are
// built here as the renderer comes up; the module already loads and links
// against the engine and the file system it will use.
#include "enginecore/EngineRegistration.h"
#include "vfsys/Export.h"
