#pragma once
// The two pointers the crash-dump library holds for the rest of the process.
// The engine stores them at start-up and clears them at shut-down; the engine
// and the game library read them. Code that finds g_CQJobManager null runs
// its work on the calling thread; a null g_StartupValidator records nothing.
#if defined(_WIN32)
#if defined(CRASHDUMP_BUILD)
#define CRASHDUMP_API __declspec(dllexport)
#else
#define CRASHDUMP_API __declspec(dllimport)
#endif
#else
#define CRASHDUMP_API __attribute__((visibility("default")))
#endif

class CJobManager;
class CValidator;

/// The job manager, while the engine has one.
CRASHDUMP_API extern CJobManager* g_CQJobManager;
/// The validator that collects start-up script errors, while there is one.
CRASHDUMP_API extern CValidator* g_StartupValidator;
