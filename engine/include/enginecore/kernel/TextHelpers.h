#pragma once
// Small text helpers shared across the engine: splitting a wide text at
// separator characters and upper-casing one UTF-16 character. They work on
// their arguments only and may run on any thread.
#include "enginecore/Export.h"

#include "ksl/string.h"
#include "ksl/vector.h"

/// Fills `out` (cleared first) with the pieces of `text`.
/// Single separators: a cut at every character of `separators`, each cut
/// skipping as many characters as the set holds ("\r\n" as a set cuts at a
/// line break); empty pieces are kept. With `keepSeparators` each piece ends
/// with the characters that closed it and no empty piece closes the list.
/// Runs (`singleSeparators` false): leading separators are skipped and runs of
/// separators cut; no empty pieces. With `keepSeparators` every run is a
/// piece of its own. An empty text gives no piece.
ENGINE_API void SplitWideText(const char16_t* text, const char16_t* separators, bool keepSeparators,
                              bool singleSeparators, ksl::vector<ksl::wstring>& out);

/// The simple Unicode upper-case form of a character for the Latin, Greek,
/// Cyrillic, Armenian, Georgian, circled and full-width letters; every other
/// code is returned unchanged.
ENGINE_API char16_t WideToUpper(char16_t c);
