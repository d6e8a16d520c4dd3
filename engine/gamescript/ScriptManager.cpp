// The script manager interface's out-of-line destructor.
#include "enginecore/gamescript/ScriptManager.h"

IScriptManager::~IScriptManager() = default;
