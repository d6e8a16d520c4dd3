#pragma once
// The game's localised texts: loading the text table at start-up from the
// compiled texts file and the text scripts, adding texts with character-code
// escapes, and translating keys for display. The table itself is
// enginecore/kernel/StringHash.h; like it, these take no lock.
//
// A text script is a keyword script of "String(key, text)" statements and
// "PlatformSpecific(platform) { String(...) ... }" blocks; only the blocks of
// this build's platform, "pc", are read. Inside a text, "&ascii(N)" stands for
// the character with the decimal code N.
#include "enginecore/Export.h"

#include "ksl/string.h"

/// Loads "common_texts_all.bin" into an emptied table; then "texts_temp.scr"
/// over it (replacing), or "texts.scr" (first text of a key wins) when the
/// compiled file is missing.
ENGINE_API void LoadGameTexts();

/// Adds every text of a text script; 1 when the script was read, 0 when it
/// could not be opened or parsed.
ENGINE_API int LoadTextScript(const char* path, bool replace);

/// Expands the character codes of `text` and adds it under `key`; true.
ENGINE_API bool AddText(const char* key, const char16_t* text, bool replace);

/// Replaces every "&ascii(N)" of a text by the character of code N (the code
/// runs to the next ')' or to the end). A code of 0 or above 0xFFFF is dropped.
ENGINE_API ksl::wstring ExpandCharacterCodes(const char16_t* text);

/// The text with its "&key&" references translated; empty for an empty text.
ENGINE_API ksl::wstring TranslateText(const char16_t* text);
/// TranslateText of a narrow (Windows-1252) text.
ENGINE_API ksl::wstring TranslateKey(const char* key);
