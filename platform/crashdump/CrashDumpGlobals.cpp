#include "crashdump/CrashDumpGlobals.h"

CJobManager* g_CQJobManager = nullptr;
CValidator* g_StartupValidator = nullptr;
