#pragma once
// The executable's whole run: start-up, message loop and shut-down.

namespace gamehost {

/// Runs the game for the command line (argv without the program name,
/// joined with blanks) and returns the process exit code.
int RunGameHost(const char* commandLine);

} // namespace gamehost
