#pragma once
// Text and speech locales: the two-letter language ids, which languages have
// voice-over and subtitles ("SupportedLanguages_PC.scr"), the fallback ids the
// data ships ("fallback_locale_id", "fallback_speech_id") and the names the
// Steam client uses for its languages.
#include "enginecore/Export.h"

#include <cstdint>

class CGame;

namespace GameLocales {
constexpr int32_t LANGUAGE_COUNT = 12;

/// The language of an id compared exactly (case kept); 0 ("En") for none.
ENGINE_API int32_t LanguageOf(const char* id);
/// The id of a language; "En" outside the table.
ENGINE_API const char* LanguageId(int32_t language);
/// The id of a Steam language name (any letter case); null when the table
/// does not list it.
ENGINE_API const char* SteamLanguageId(const char* steamLanguage);

/// Reads up to the first two characters (ending at a zero byte) of a small id
/// file into `out`; letters only, else (or without the file) "En".
ENGINE_API const char* ReadFallbackId(const char* file, char (&out)[3]);

/// Which languages have voice-over and subtitles.
struct ENGINE_API SLanguageTables {
    bool m_Voiceover[LANGUAGE_COUNT] = {};
    bool m_Subtitle[LANGUAGE_COUNT] = {};
    /// Reads the "Voiceover" and "Subtitle" statements of `script`; without a
    /// readable script only the fallback speech language gets voice-over and
    /// the fallback text language subtitles.
    void Read(const char* script, const char* fallbackSpeech, const char* fallbackText);
};
/// The process's tables, read from "SupportedLanguages_PC.scr" on first use.
ENGINE_API const SLanguageTables& GetLanguageTables();

/// The default text locale: the fallback text locale, the game's locale when
/// a game exists, then the Steam language when Steam runs (`steamPresent`):
/// a listed name gives its id, an unlisted one keeps the result, none
/// empties it; an empty result becomes the fallback again.
ENGINE_API const char* DefaultTextLocale(const CGame* game, bool steamPresent, const char* steamLanguage,
                                         char (&out)[16]);
/// The speech locale a text locale gets: itself when its language has
/// voice-over, else the fallback speech locale.
ENGINE_API const char* SpeechLocaleFor(const char* textLocale, const SLanguageTables& tables, char (&out)[16]);
/// Settles the speech locale during start-up while none is set.
ENGINE_API void ChooseSpeechLocale(CGame& game);
/// The game's fallback text locale, else the shipped fallback.
ENGINE_API const char* VoiceFallbackLocale(const CGame& game, char (&out)[3]);
} // namespace GameLocales
