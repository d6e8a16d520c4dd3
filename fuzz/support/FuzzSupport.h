#pragma once
// What the fuzz programs share: a log that swallows its lines (the loaders
// log every damaged input, and printing would slow the search down), a file
// system started once per process on a temporary root folder for the loaders
// that read through it, and a way to put the input there as a file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FsRoot.h"
#include "vfsys/Log.h"
#include "vfsys/fs/WholeFile.h"

namespace fuzz {

inline void DropLine(Log::ELevel::TYPE, const char*, const char*) {}
inline void ShowLine(Log::ELevel::TYPE, const char*, const char* text) { std::fputs(text, stderr); }

/// Keeps the log working (its formatting of damaged names and texts is part
/// of what is searched) while nothing reaches the console. FUZZ_LOG=1 in the
/// environment shows the lines on stderr instead, to see why an input was
/// refused.
inline void QuietLog()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    const char* show = std::getenv("FUZZ_LOG");
    _CLFilterSetMode(CLFilterMode::CONSOLE_ONLY);
    if (show != nullptr && show[0] == '1') {
        Log::Settings::Instance().SetLevel(Log::ELevel::VERB);
        LogSetPrintCallback(&ShowLine);
    }
    else {
        LogSetPrintCallback(&DropLine);
    }
    CrashSetPrintCallback(&DropLine);
    CrashDisableOutToConsole();
    CrashShowMessageBox(false);
}

/// The file system, started on first use; at exit it is shut down and its
/// folder removed.
inline fstest::CFsRoot& Root()
{
    static fstest::CFsRoot s_Root;
    static const bool s_Started = []() {
        QuietLog();
        if (!s_Root.Start()) {
            std::fprintf(stderr, "fuzz: the file system does not start\n");
            std::abort();
        }
        return true;
    }();
    (void)s_Started;
    return s_Root;
}

/// Writes the bytes as `name` through the file system (so that its sources
/// know the file at once); the loaders then open it by that name. Aborts
/// when the write fails, since every later run would test nothing.
inline void PutFile(const char* name, const uint8_t* data, size_t size)
{
    Root();
    static const uint8_t s_None = 0;
    if (!fs::save_binary_file(size != 0 ? data : &s_None, size, name)) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", name);
        std::abort();
    }
}

/// Reads little-endian 32 bits; 0 past the end.
inline uint32_t ReadU32(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
}

} // namespace fuzz
