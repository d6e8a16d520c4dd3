#pragma once
// The log's start-up state, as the line writer and the filter see it. The log
// start-up (command line, configuration, log file) installs its hooks here;
// until it does, lines reach the console sinks and the print callbacks only.
#include "vfsys/Export.h"

#include <cstddef>
#include <cstdint>

namespace Log {

namespace EState {
enum TYPE : uint32_t {
    NOT_STARTED = 0,
    CONFIGURED = 1, ///< command line and configuration read
    OPENING = 2,    ///< opening the log file (stays here when that failed)
    RUNNING = 3,
    CLOSED = 4,
};
} // namespace EState

VFSYS_API EState::TYPE GetState() noexcept;
VFSYS_API void SetState(EState::TYPE state) noexcept;

/// The start-up that the writer (for a file-side line) and the filter run
/// while the state is not RUNNING. It runs under the writer's lock and may
/// itself log; it is not re-entered on the same thread. Returns the previous
/// one.
typedef void (*StartupFn)();
VFSYS_API StartupFn SetStartup(StartupFn startup) noexcept;

/// Receives the bytes of every file-side line while a log file is open;
/// null when there is none.
typedef void (*FileSinkFn)(const char* data, size_t size);
VFSYS_API void SetFileSink(FileSinkFn sink) noexcept;

/// The verbose switch ("verbose" on the command line): 'WARN' and 'DEBG'
/// lines then go to the file too.
VFSYS_API bool IsVerbose() noexcept;
VFSYS_API void SetVerbose(bool verbose) noexcept;

} // namespace Log
