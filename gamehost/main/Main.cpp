// Process entry point: the command line is the program's words after its
// name, joined with blanks; the whole run is RunGameHost.
#include "main/GameHost.h"

#include "vfsys/Log.h"

#include <string>

int main(int argc, char** argv)
{
    // The host's log lines go to standard output as well as to the log file.
    CrashInitOutToConsole();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (!commandLine.empty())
            commandLine += ' ';
        commandLine += argv[i];
    }
    return gamehost::RunGameHost(commandLine.c_str());
}
