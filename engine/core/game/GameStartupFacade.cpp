// What the executable asks of the game before and right after creating it:
// Steam (absent on this platform), the language ids and the values it hands
// over (root folder, locales, the mount helper).
#include "enginecore/game/Game.h"
#include "enginecore/game/GameLocales.h"
#include "enginecore/game/IGame.h"
#include "enginecore/mount/DataAuthentication.h"
#include "enginecore/mount/MountHelper.h"

#include "vfsys/Log.h"

#include <chrono>
#include <cstring>
#include <string>

namespace {
/// Where the speech packs of a locale are mounted from, and which kinds.
constexpr uint32_t SPEECH_ROOTS = 38;
constexpr uint32_t SPEECH_KINDS = 192;

char s_FallbackLocale[3] = {};
char s_FallbackSpeech[3] = {};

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

const char* IGame::GetDefaultLocaleID()
{
    static char s_Default[16];
    // Steam does not run here, so the game's own locale stands.
    return GameLocales::DefaultTextLocale(CGame::GetGame(), SteamClientStarted(), nullptr, s_Default);
}

const char* IGame::GetFallbackLocaleID() { return GameLocales::ReadFallbackId("fallback_locale_id", s_FallbackLocale); }

const char* IGame::GetFallbackSpeechID() { return GameLocales::ReadFallbackId("fallback_speech_id", s_FallbackSpeech); }

const char* IGame::GetDefaultSpeechID(const char* textLocale)
{
    static char s_Speech[16];
    return GameLocales::SpeechLocaleFor(textLocale, GameLocales::GetLanguageTables(), s_Speech);
}

const char* IGame::GetSystemLocaleID() { return "<not implemented>"; }

int32_t IGame::GetCodePage() { return 0; }

void IGame::SetGameDirectories(const char*, const char*, const char*) {}

bool IGame::SetLocaleID(const char* id)
{
    CGame* game = GetGame();
    if (game == nullptr || game->m_LocaleId[0] != '\0')
        return false;
    return CopyId(game->m_LocaleId, sizeof(game->m_LocaleId), id);
}

bool IGame::SetSpeechID(const char* id, bool switchNow)
{
    CGame* game = GetGame();
    if (game == nullptr || id == nullptr || std::strlen(id) >= sizeof(game->m_SpeechId))
        return false;
    const bool wasSet = game->m_SpeechId[0] != '\0';
    if ((!switchNow && wasSet) || std::strcmp(id, game->m_SpeechId) == 0)
        return false;
    // The speech manager and the sound banks join with the sound system; the
    // packs of the old speech locale go now.
    if (switchNow && wasSet && game->m_MountHelper != nullptr)
        game->m_MountHelper->Unmount(SPEECH_ROOTS, SPEECH_KINDS, game->m_SpeechId);
    std::strcpy(game->m_SpeechId, id);
    if (!switchNow)
        return true;
    if (game->m_MountHelper != nullptr)
        game->m_MountHelper->MountContent(SPEECH_ROOTS, SPEECH_KINDS, game->m_SpeechId, 0, false);
    return true;
}

bool IGame::SetRootDirectory(const char* folder)
{
    CGame* game = GetGame();
    // Set once: a second call, or no folder, is refused.
    if (game == nullptr || folder == nullptr || !game->GetRootDirectory().empty())
        return false;
    // Kept without one final separator.
    std::string path = folder;
    if (!path.empty() && (path.back() == '/' || path.back() == '\\'))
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
