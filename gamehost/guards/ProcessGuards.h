#pragma once
// Guards that can stop start-up before the game exists (a second instance,
// a nearly full drive) and the crash-dump callback the executable installs.
// Their texts can be replaced per installation through the registry.
#include "startup/StartupOptions.h"

#include "vfsys/Crash.h"

#include <cstddef>
#include <cstdint>

namespace gamehost {

/// The installation key of every registry value the executable reads.
constexpr const char* REGISTRY_KEY = "SOFTWARE\\Varnholt\\Gloamfall";
constexpr const char* INSTANCE_MUTEX_NAME = "Global\\VantorEngine4KVMutex";
constexpr uint64_t FREE_SPACE_MIN_MB = 200;

/// True when start-up may go on: "-ami" anywhere in the command line, or no
/// other process holds the instance lock. Otherwise a message box and false.
bool CheckSingleInstance(const char* commandLine);

/// Bytes free to the caller on the volume of a folder; false when the query
/// fails. Replaceable for tests.
typedef bool (*FreeSpaceQuery)(const char* folder, uint64_t& bytes);
void SetFreeSpaceQuery(FreeSpaceQuery query);

/// True when start-up may go on: the folder's volume has at least 200 MB
/// free, the query failed, or the user chose Cancel in the warning box.
bool CheckFreeDiskSpace(const char* folder);

/// Whether `format` may format the warning: its conversions are exactly one
/// "%s" followed by one "%d" ("%%" aside), nothing else.
bool IsWarningFormatSafe(const char* format);

/// The warning text for `folder` and the megabytes still missing.
void FormatFreeSpaceWarning(const char* registryFormat, const char* folder, int32_t missingMb, char* out, size_t size);

/// The dump switches of the command line (set once during start-up).
SDumpSettings& DumpSettings();

/// The file system's dump function while the game runs: writes the dump
/// through the file system's writer and lets the crash go on.
EDumpResult::TYPE CrashDumpCallback(uint32_t code, SCrashPointers* pointers);

} // namespace gamehost
