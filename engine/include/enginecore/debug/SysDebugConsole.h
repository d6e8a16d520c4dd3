#pragma once
// The terminal console: on a dedicated server, a run without a window from a
// terminal, or with "-sysdbgconsole", a reader thread takes the lines typed
// on standard input and queues them; the game thread runs the queue once per
// simulation step. Lines that begin with "." go to the engine console, other
// lines to the game-script console; lines that begin with "/" stay queued,
// except "/sysdbg", which switches to the statistics display (the shown
// variables of the statistics groups, printed once a second) until an empty
// line switches back. End of input stops the reader, never the game.
//
// Threads: the reader thread fills the queue under the lock; the game thread
// takes it under the same lock. The queue is bounded: lines typed while it
// is full are dropped with a logged warning.
#include "enginecore/Export.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

/// Runs one line in the game-script console; absent until that exists.
typedef void (*GameScriptConsoleHook)(const char* line);

class ENGINE_API CSysDebugConsole {
public:
    static constexpr uint32_t QUEUE_LIMIT = 256;
    static constexpr uint32_t LINE_LIMIT = 255;
    static constexpr int32_t STATISTICS_INTERVAL_MS = 1000;

    /// Reads lines from `inputFd`, writes the statistics display to
    /// `outputFd`. With `debugMode` it starts in the statistics display.
    CSysDebugConsole(int inputFd, int outputFd, bool debugMode);
    /// Stops and joins the reader and frees the queued lines.
    ~CSysDebugConsole();
    CSysDebugConsole(const CSysDebugConsole&) = delete;
    CSysDebugConsole& operator=(const CSysDebugConsole&) = delete;

    bool Start();
    /// The game thread, once per simulation step: runs the queued lines
    /// (nothing in the statistics display).
    void ExecuteQueuedLines();
    void SetMode(bool debugMode);
    bool IsDebugMode() const { return m_DebugMode.load(std::memory_order_acquire); }
    bool IsReading() const { return m_Reading.load(std::memory_order_acquire); }
    uint32_t GetQueuedCount();
    /// Queues one typed line as the reader does (the terminal's newline
    /// already removed).
    void TakeLine(std::string line);
    /// Writes the statistics display once.
    void PrintStatistics();

    static void SetGameScriptConsole(GameScriptConsoleHook hook);

private:
    void ReaderLoop();

    int m_Input;
    int m_Output;
    std::atomic<bool> m_Quit{false};
    std::atomic<bool> m_DebugMode;
    std::atomic<bool> m_Reading{false};
    std::thread m_Reader;
    std::mutex m_Lock;
    std::deque<std::string> m_Queue;
};

/// Whether start-up opens the terminal console: a dedicated server, no
/// window with standard input a terminal, or "-sysdbgconsole".
ENGINE_API bool SysDebugConsoleWanted(bool dedicatedServer, bool hasWindow, bool inputIsTerminal,
                                      const char* commandLine);
/// Start-up: creates and starts the process's terminal console on standard
/// input and output when wanted; the second call does nothing.
ENGINE_API void SysDebugConsoleStart(bool dedicatedServer, bool hasWindow);
/// Once per simulation step; nothing without a terminal console.
ENGINE_API void SysDebugConsoleExecute();
ENGINE_API void SysDebugConsoleStop();
ENGINE_API CSysDebugConsole* GetSysDebugConsole();
