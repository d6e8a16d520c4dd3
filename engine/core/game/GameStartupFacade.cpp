// What the executable asks of the game before and right after creating it:
// Steam (absent on this platform), the language ids and the values it hands
// over (root folder, locales, the mount helper).
#include "enginecore/game/Game.h"
#include "enginecore/game/IGame.h"
#include "enginecore/mount/DataAuthentication.h"
#include "enginecore/mount/MountHelper.h"

#include "vfsys/Log.h"
#include "vfsys/fs/WholeFile.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
char s_FallbackLocale[3] = {};
char s_FallbackSpeech[3] = {};

/// The first two characters of a small file, else "En".
const char* ReadTwoLetterId(const char* file, char (&out)[3])
{
    void* data = nullptr;
    uint64_t size = 0;
    std::strcpy(out, "En");
    if (fs::load_binary_file(&data, &size, file) && data != nullptr) {
        if (size >= 2) {
            const char* text = static_cast<const char*>(data);
            if (text[0] > ' ' && text[1] > ' ') {
                out[0] = text[0];
                out[1] = text[1];
            }
        }
    }
    std::free(data);
    return out;
}

bool CopyId(char* field, size_t size, const char* id)
{
    const char* text = id != nullptr ? id : "";
    if (std::strlen(text) >= size)
        return false;
    std::strcpy(field, text);
    return true;
}
} // namespace

bool IGame::SteamInitialize(const char*, int32_t)
{
    // No Steam client exists on this platform: the game runs without it.
    LOG_LINE(Log::ELevel::DEBG, "Game", "Steam is not available; the game runs without it\n");
    return false;
}

bool IGame::SteamClientStarted() { return false; }

void IGame::SteamTerminate() {}

const char* IGame::GetDefaultLocaleID() { return GetFallbackLocaleID(); }

const char* IGame::GetFallbackLocaleID() { return ReadTwoLetterId("fallback_locale_id", s_FallbackLocale); }

const char* IGame::GetFallbackSpeechID() { return ReadTwoLetterId("fallback_speech_id", s_FallbackSpeech); }

const char* IGame::GetDefaultSpeechID(const char* textLocale)
{
    static char s_Speech[16];
    if (textLocale == nullptr || textLocale[0] == '\0' || std::strlen(textLocale) >= sizeof(s_Speech))
        return GetFallbackSpeechID();
    void* data = nullptr;
    uint64_t size = 0;
    bool listed = false;
    if (fs::load_binary_file(&data, &size, "SupportedLanguages_PC.scr") && data != nullptr) {
        // The list names each language with voice-over as a quoted id.
        const std::string text(static_cast<const char*>(data), size_t(size));
        listed = text.find(std::string("\"") + textLocale + "\"") != std::string::npos;
    }
    std::free(data);
    if (!listed)
        return GetFallbackSpeechID();
    std::strcpy(s_Speech, textLocale);
    return s_Speech;
}

void IGame::SetGameDirectories(const char*, const char*, const char*) {}

bool IGame::SetLocaleID(const char* id)
{
    CGame* game = GetGame();
    if (game == nullptr || game->m_LocaleId[0] != '\0')
        return false;
    return CopyId(game->m_LocaleId, sizeof(game->m_LocaleId), id);
}

bool IGame::SetSpeechID(const char* id, bool)
{
    CGame* game = GetGame();
    return game != nullptr && CopyId(game->m_SpeechId, sizeof(game->m_SpeechId), id);
}

bool IGame::SetRootDirectory(const char* folder)
{
    CGame* game = GetGame();
    if (game == nullptr)
        return false;
    // Kept without its final separator.
    std::string path = folder != nullptr ? folder : "";
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return game->SetRootDirectory(path.c_str());
}

void IGame::SetProperty(const char* name, Mount::IMountHelper* helper)
{
    CGame* game = GetGame();
    if (game == nullptr || name == nullptr || helper == nullptr || std::strcmp(name, "MountHelper") != 0)
        return;
    Mount::DestroyMountHelper(game->m_MountHelper);
    game->m_MountHelper = helper->Clone();
}

bool CGame::AuthenticateShippedData()
{
    Mount::SDataAuthentication check;
    const auto start = std::chrono::steady_clock::now();
    const bool allowed = m_MountHelper->AuthenticateData(check);
    LOG_LINE(Log::ELevel::DEBG, "Game", "Data check of %u files took %.1f ms\n", unsigned(check.m_Entries.size()),
             std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    m_DataAuthenticated = check.m_MultiplayerAllowed;
    m_MultiplayerFilesCrc = check.m_MultiplayerFilesCrc;
    return allowed;
}
