#include "enginecore/game/GameLocales.h"

#include "enginecore/game/Game.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"
#include "vfsys/script/ParserWrapper.h"
#include "vfsys/script/TCParse.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace {
const char* const LANGUAGE_IDS[GameLocales::LANGUAGE_COUNT] = {"En", "De", "Fr", "Es", "El", "It",
                                                               "Jp", "Pl", "Cz", "Ru", "Nl", "Br"};

struct SSteamLanguage {
    const char* m_Name;
    const char* m_Id;
};
const SSteamLanguage STEAM_LANGUAGES[] = {
    {"english", "En"}, {"german", "De"},   {"french", "Fr"}, {"italian", "It"}, {"spanish", "Es"},
    {"russian", "Ru"}, {"japanese", "Jp"}, {"polish", "Pl"}, {"dutch", "Nl"},   {"brazilian", "Br"},
};

/// The id files hold two letters; nothing beyond these bytes is read.
constexpr uint32_t ID_FILE_BYTES = 16;

void CopyId(char (&out)[16], const char* id)
{
    const char* text = id != nullptr ? id : "";
    const size_t length = std::min(std::strlen(text), sizeof(out) - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
}
} // namespace

int32_t GameLocales::LanguageOf(const char* id)
{
    if (id == nullptr)
        return 0;
    for (int32_t i = 0; i < LANGUAGE_COUNT; ++i)
        if (std::strcmp(id, LANGUAGE_IDS[i]) == 0)
            return i;
    return 0;
}

const char* GameLocales::LanguageId(int32_t language)
{
    return language >= 0 && language < LANGUAGE_COUNT ? LANGUAGE_IDS[language] : LANGUAGE_IDS[0];
}

const char* GameLocales::SteamLanguageId(const char* steamLanguage)
{
    if (steamLanguage == nullptr)
        return nullptr;
    for (const SSteamLanguage& entry : STEAM_LANGUAGES)
        if (strcasecmp(entry.m_Name, steamLanguage) == 0)
            return entry.m_Id;
    return nullptr;
}

const char* GameLocales::ReadFallbackId(const char* file, char (&out)[3])
{
    std::strcpy(out, "En");
    fs::file in;
    if (!in.open(file, EFSMode::READ, FFSOpenFlags::NONE))
        return out;
    char bytes[ID_FILE_BYTES + 1] = {};
    const uint64_t length = in.length();
    const uint32_t size = uint32_t(length < ID_FILE_BYTES ? length : ID_FILE_BYTES);
    if (in.read(bytes, size) != size) {
        LOG_LINE(Log::ELevel::WARN, "Game", "Cannot read '%s'; the language is \"En\"\n", file);
        return out;
    }
    bytes[size] = '\0';
    const size_t idLength = std::strlen(bytes) < 2 ? std::strlen(bytes) : 2;
    for (size_t i = 0; i < idLength; ++i) {
        if (!std::isalpha(static_cast<unsigned char>(bytes[i]))) {
            LOG_LINE(Log::ELevel::WARN, "Game", "'%s' holds no language id; the language is \"En\"\n", file);
            return out;
        }
    }
    if (idLength == 0)
        return out;
    std::memcpy(out, bytes, idLength);
    out[idLength] = '\0';
    return out;
}

void GameLocales::SLanguageTables::Read(const char* script, const char* fallbackSpeech, const char* fallbackText)
{
    *this = SLanguageTables();
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromTextFile(script, 1);
    if (tree == nullptr) {
        m_Voiceover[LanguageOf(fallbackSpeech)] = true;
        m_Subtitle[LanguageOf(fallbackText)] = true;
        return;
    }
    for (const CTCPARSE_KEYWORD* k = tree; k != nullptr; k = k->m_Next) {
        const bool voice = strcasecmp(k->m_Name, "Voiceover") == 0;
        if (!voice && strcasecmp(k->m_Name, "Subtitle") != 0)
            continue;
        const CTCPARSE_PARAM* param = k->GetParam(0);
        if (param == nullptr || param->m_Type != ETCParseType::STRING)
            continue;
        const char* id = static_cast<const CTCPARSE_STRING*>(param)->m_Text;
        if (id == nullptr)
            continue;
        (voice ? m_Voiceover : m_Subtitle)[LanguageOf(id)] = true;
    }
    delete tree;
}

const GameLocales::SLanguageTables& GameLocales::GetLanguageTables()
{
    static SLanguageTables s_Tables;
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        char speech[3];
        char text[3];
        s_Tables.Read("SupportedLanguages_PC.scr", ReadFallbackId("fallback_speech_id", speech),
                      ReadFallbackId("fallback_locale_id", text));
    });
    return s_Tables;
}

const char* GameLocales::VoiceFallbackLocale(const CGame& game, char (&out)[3])
{
    if (game.m_FallbackLocaleId[0] != '\0') {
        const size_t length = std::min<size_t>(std::strlen(game.m_FallbackLocaleId), 2);
        std::memcpy(out, game.m_FallbackLocaleId, length);
        out[length] = '\0';
        return out;
    }
    return ReadFallbackId("fallback_locale_id", out);
}

const char* GameLocales::DefaultTextLocale(const CGame* game, bool steamPresent, const char* steamLanguage,
                                           char (&out)[16])
{
    char fallback[3];
    CopyId(out, ReadFallbackId("fallback_locale_id", fallback));
    if (game != nullptr) {
        char voice[3];
        CopyId(out, game->m_LocaleId[0] != '\0' ? game->m_LocaleId : VoiceFallbackLocale(*game, voice));
    }
    if (steamPresent) {
        if (steamLanguage == nullptr || steamLanguage[0] == '\0')
            out[0] = '\0';
        else if (const char* id = SteamLanguageId(steamLanguage))
            CopyId(out, id);
    }
    if (out[0] == '\0')
        CopyId(out, fallback);
    return out;
}

const char* GameLocales::SpeechLocaleFor(const char* textLocale, const SLanguageTables& tables, char (&out)[16])
{
    if (textLocale != nullptr && textLocale[0] != '\0' && tables.m_Voiceover[LanguageOf(textLocale)]) {
        CopyId(out, textLocale);
        return out;
    }
    char fallback[3];
    CopyId(out, ReadFallbackId("fallback_speech_id", fallback));
    return out;
}

void GameLocales::ChooseSpeechLocale(CGame& game)
{
    if (game.m_SpeechId[0] != '\0')
        return;
    SpeechLocaleFor(game.m_LocaleId, GetLanguageTables(), game.m_SpeechId);
}
