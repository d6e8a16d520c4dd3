#include "enginecore/game/GameOptions.h"

#include "vfsys/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

bool PrefixNoCase(const ksl::string& word, const char* prefix)
{
    return strncasecmp(word.c_str(), prefix, std::strlen(prefix)) == 0;
}

bool ExactNoCase(const ksl::string& word, const char* option) { return strcasecmp(word.c_str(), option) == 0; }

bool Prefix(const ksl::string& word, const char* prefix)
{
    return std::strncmp(word.c_str(), prefix, std::strlen(prefix)) == 0;
}

bool Exact(const ksl::string& word, const char* option) { return std::strcmp(word.c_str(), option) == 0; }

bool ContainsNoCase(const char* text, const char* word)
{
    const size_t n = std::strlen(word);
    for (const char* p = text; p != nullptr && *p != '\0'; ++p)
        if (strncasecmp(p, word, n) == 0)
            return true;
    return false;
}

/// The rest of the word after `prefix`, refused when longer than `limit`.
bool TakeValue(const ksl::string& word, const char* prefix, uint32_t limit, ksl::string& out)
{
    const char* value = word.c_str() + std::strlen(prefix);
    if (std::strlen(value) > limit) {
        LOG_LINE(Log::ELevel::WARN, "CLOG", "WARNING: value of option '%s' is longer than %u characters, ignored\n",
                 prefix, unsigned(limit));
        return false;
    }
    out = value;
    return true;
}

/// A whole unsigned decimal word; false for anything else.
bool ReadU64(const ksl::string& word, uint64_t& out)
{
    const char* text = word.c_str();
    if (*text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0')
        return false;
    out = value;
    return true;
}

void ScanA(const ksl::vector<ksl::string>& words, SGameOptions& out)
{
    for (const ksl::string& word : words)
        if (PrefixNoCase(word, "--wd"))
            out.m_SetWorkingFolder = false;
}

void ScanB(const ksl::vector<ksl::string>& words, SGameOptions& out)
{
    for (size_t i = 0; i < words.size(); ++i) {
        const ksl::string& w = words[i];
        if (PrefixNoCase(w, "/video="))
            TakeValue(w, "/video=", GAME_OPTION_PATH_MAX, out.m_VideoPath);
        else if (PrefixNoCase(w, "/profile="))
            TakeValue(w, "/profile=", GAME_OPTION_PROFILE_MAX, out.m_Profile);
        else if (PrefixNoCase(w, "/resetsteam"))
            out.m_ResetSteam = true;
        else if (PrefixNoCase(w, "/deletesteamsaves"))
            out.m_DeleteSteamSaves = true;
        else if (ExactNoCase(w, "/keep_resources"))
            out.m_KeepResources = true;
        else if (ExactNoCase(w, "/3dtv"))
            out.m_StereoTV = true;
        else if (ExactNoCase(w, "/oculus"))
            out.m_Oculus = true;
        else if (ExactNoCase(w, "/disable_oculus"))
            out.m_DisableOculus = true;
        else if (ExactNoCase(w, "--dont_drop_connection"))
            out.m_DontDropConnection = true;
        else if (Exact(w, "+connect_lobby")) {
            if (i + 1 < words.size()) {
                uint64_t id = 0;
                if (ReadU64(words[i + 1], id))
                    out.m_ConnectLobby = id;
                ++i;
            }
        }
        else if (ExactNoCase(w, "/nolightfx"))
            out.m_LightFxDisabled = true;
    }
}

void ScanC(const ksl::vector<ksl::string>& words, SGameOptions& out)
{
    for (size_t i = 1; i < words.size(); ++i) {
        if (Exact(words[i], "-benchmark"))
            out.m_Benchmark = true;
        else if (Prefix(words[i], "-nopopups"))
            out.m_NoPopups = true;
    }
}

void ScanD(const ksl::vector<ksl::string>& words, SGameOptions& out)
{
    for (size_t i = 1; i < words.size(); ++i)
        if (Exact(words[i], "-sysdbgconsole"))
            out.m_SysDbgConsole = true;
}

void ScanE(const ksl::vector<ksl::string>& words, SGameOptions& out)
{
    static const char* const CONTROLLERS[] = {"-controller_Xbox360", "-controller_XboxOne", "-controller_DualShock3",
                                              "-controller_DualShock4", "-controller_PSVita"};
    for (size_t i = 1; i < words.size(); ++i) {
        const ksl::string& w = words[i];
        for (int32_t c = 0; c < 5; ++c)
            if (Exact(w, CONTROLLERS[c])) {
                out.m_ForceShowControllerId = c + 1;
                return;
            }
        if (Prefix(w, "-texStreamMemMB") && i + 1 < words.size()) {
            int size = -1;
            if (std::sscanf(words[i + 1].c_str(), "%d", &size) == 1 && size >= 0)
                out.m_TexStreamMemMB = size;
            ++i;
        }
    }
}

} // namespace

void ScanGameOptions(const ksl::vector<ksl::string>& words, const char* processCommandLine, bool editor,
                     bool dedicatedServer, SGameOptions& out)
{
    if (!editor) {
        ScanA(words, out);
        ScanB(words, out);
    }
    ScanC(words, out);
    if (dedicatedServer)
        ScanD(words, out);
    ScanE(words, out);
    const char* line = processCommandLine != nullptr ? processCommandLine : "";
    out.m_NoRender = ContainsNoCase(line, "/norender");
    out.m_NoSound = ContainsNoCase(line, "/nosound");
}
