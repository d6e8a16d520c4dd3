#pragma once
// The start-up settings that the executable reads from its command line
// before the file system exists: work folder, game name, prefix, the
// configuration file name and the dump switches.
#include "startup/CommandLineWords.h"

#include <cstdint>
#include <string>

namespace gamehost {

struct SStartupOptions {
    /// Every path value must fit a 260-byte buffer with its NUL.
    static constexpr size_t PATH_MAX_CHARS = 259;

    std::string m_ExeFolder;
    std::string m_WorkFolder;
    std::string m_GameName = "QN";
    std::string m_Prefix;
    bool m_HasPrefix = false;
    std::string m_ConfigFile = "game.ini";
    bool m_DumpRtti = false;
    /// "-game_dir=" was given; m_GameDirBad: its value is empty or too long.
    bool m_GameDir = false;
    bool m_GameDirBad = false;
};

/// The dump switches the crash callback reads.
struct SDumpSettings {
    bool m_UseDumpWriter = true;
    bool m_FullDump = false;
};

/// Reads the executable's words. `commandLine` is the whole text (for the
/// "anywhere" options), `words` its split form (module path first),
/// `currentFolder` the process's folder, both folders with their final "/".
void ParseStartupOptions(const char* commandLine, const SCommandLineWords& words, const std::string& exeFolder,
                         const std::string& currentFolder, SStartupOptions& options, SDumpSettings& dump);

/// The write folder and the file-system source flags for it.
struct SWriteFolder {
    std::string m_Folder;
    uint32_t m_SourceFlags = 1;
};

/// An absolute `name` is used as it stands; a relative one goes under the
/// Documents folder (`documents` null when there is none); otherwise the
/// work folder, the game name and "/out", with the extra source flag 4.
SWriteFolder ChooseWriteFolder(const std::string& name, const char* documents, const std::string& workFolder,
                               const std::string& gameName);

} // namespace gamehost
