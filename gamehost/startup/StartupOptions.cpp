// The executable's command-line words and the write folder.
#include "startup/StartupOptions.h"

#include "vfsys/Log.h"
#include "vfsys/fs/FileNames.h"

#include <cstring>
#include <strings.h>

namespace gamehost {
namespace {
bool StartsWith(const char* word, const char* prefix) { return std::strncmp(word, prefix, std::strlen(prefix)) == 0; }

bool SameWord(const char* word, const char* other) { return ::strcasecmp(word, other) == 0; }

/// Copies a path value that must fit its 260-byte buffer; an over-long one
/// is refused with a warning and the old value kept.
void TakeValue(const char* option, const char* value, std::string& out, bool* taken)
{
    if (std::strlen(value) > SStartupOptions::PATH_MAX_CHARS) {
        LOG_LINE(Log::ELevel::WARN, "Game", "Value of '%s' is longer than %u characters, ignored\n", option,
                 unsigned(SStartupOptions::PATH_MAX_CHARS));
        return;
    }
    out = value;
    if (taken != nullptr)
        *taken = true;
}
} // namespace

void ParseStartupOptions(const char* commandLine, const SCommandLineWords& words, const std::string& exeFolder,
                         const std::string& currentFolder, SStartupOptions& options, SDumpSettings& dump)
{
    const char* text = commandLine != nullptr ? commandLine : "";
    options.m_ExeFolder = exeFolder;
    options.m_WorkFolder = std::strstr(text, "--wd") != nullptr ? currentFolder : exeFolder;

    if (const char* gameDir = std::strstr(text, "-game_dir=")) {
        options.m_GameDir = true;
        const char* value = gameDir + 10;
        size_t length = 0;
        while (value[length] != '\0' && value[length] != ' ')
            ++length;
        std::string folder(value, length);
        if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
            folder += '/';
        // An empty value names no folder: it must not become the root.
        options.m_GameDirBad = folder.empty() || folder.size() > SStartupOptions::PATH_MAX_CHARS;
        options.m_WorkFolder = folder;
    }

    for (int32_t i = 0; i < words.m_Count; ++i) {
        const char* word = words.m_Words[i];
        if (StartsWith(word, "ini="))
            options.m_ConfigFile = word + 4;
        else if (StartsWith(word, "gn="))
            TakeValue("gn=", word + 3, options.m_GameName, nullptr);
        else if (StartsWith(word, "pre="))
            TakeValue("pre=", word + 4, options.m_Prefix, &options.m_HasPrefix);
        else if (SameWord(word, "/DumpRTTI"))
            options.m_DumpRtti = true;
        else if (SameWord(word, "/dump") || SameWord(word, "/verbose") || SameWord(word, "-safemode"))
            dump.m_UseDumpWriter = true;
        else if (SameWord(word, "/fulldump")) {
            dump.m_UseDumpWriter = true;
            dump.m_FullDump = true;
        }
    }
    if (options.m_GameName.empty())
        options.m_GameName = "Engine";
}

SWriteFolder ChooseWriteFolder(const std::string& name, const char* documents, const std::string& workFolder,
                               const std::string& gameName)
{
    SWriteFolder result;
    if (!name.empty() && fs::is_full_path(name.c_str())) {
        result.m_Folder = name;
        return result;
    }
    if (!name.empty() && documents != nullptr && documents[0] != '\0') {
        result.m_Folder = std::string(documents) + "/" + name;
        return result;
    }
    result.m_Folder = workFolder + gameName + "/out";
    result.m_SourceFlags |= 4;
    return result;
}

} // namespace gamehost
