#pragma once
// The localised text table: one process-wide table from a text key (narrow,
// compared without regard to case) to its wide text, the texts file that
// fills it ("common_texts_all.bin") and the translation of texts whose
// "&key&" references are replaced by their texts, recursively.
//
// The table takes no lock: filling, removing and translating must not overlap
// in time (it is filled at start-up and changed later only by the game
// library's operations, on the main thread).
//
// Texts file, all numbers little-endian, texts without terminators:
//   version (4) = 1, count (4, signed), then per entry: name length L (2,
//   at most 1,024), name (L bytes), text length T (2, at most 4,096),
//   text (2 * T bytes of 16-bit characters).
#include "enginecore/Export.h"

#include "ksl/pair.h"
#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

/// One entry of the table.
struct SSubstEntry {
    SSubstEntry* m_Next;
    SSubstEntry* m_Prev;
    char* m_Name;
    char16_t* m_Text;
};

/// Longest name and text the texts file holds.
constexpr uint32_t SUBST_MAX_NAME = 1024;
constexpr uint32_t SUBST_MAX_TEXT = 4096;
/// Longest result of one translation, in characters: a table whose texts
/// refer to each other many times over cannot make a translation grow
/// without bound.
constexpr uint32_t SUBST_MAX_TRANSLATION = 65536;

/// Adds an entry; nothing for a null text or an empty name. With `replace` an
/// existing entry of that name gets the new text, else it stays unchanged.
ENGINE_API void Subst_Add(const char* name, const char16_t* text, bool replace);
/// The entry of that name, or null.
ENGINE_API SSubstEntry* Subst_Find(const char* name);
/// The text of that name; a text of one blank when there is none.
ENGINE_API const char16_t* Subst_Lookup(const char* name);
/// Removes the entry of that name; true when there was one.
ENGINE_API bool Subst_Remove(const char* name);
/// Removes every entry.
ENGINE_API void Subst_Clear();
/// Number of entries.
ENGINE_API uint32_t Subst_GetCount();
/// Number of 256-entry storage blocks held (at least one once used).
ENGINE_API uint32_t Subst_GetBlockCount();

/// Loads a texts file (with `clear`, into an emptied table, where the first of
/// two entries of one name wins; else over the table, replacing entries).
/// True when a version-1 file was read whole; a damaged file stops at the
/// damage with a logged error and false, keeping the entries before it.
ENGINE_API bool Subst_Load(const char* path, bool clear);
/// Removes every entry named in a texts file; true as for Subst_Load.
ENGINE_API bool Subst_RemoveListed(const char* path);
/// Writes the whole table as a texts file. False (nothing written) when the
/// file cannot be created or an entry does not fit the format's 16-bit
/// lengths and limits.
ENGINE_API bool Subst_Save(const char* path);

/// Appends copies of the entries whose names contain every blank-separated
/// word (without regard to case); no words selects every entry.
ENGINE_API void Subst_Collect(ksl::vector<ksl::pair<ksl::string, ksl::wstring>>& out, const char* words);

/// The text with every "&key&" replaced by its translation ("&&" gives one
/// '&'); callers pass depth 0. Keys are expanded 16 levels deep.
ENGINE_API ksl::wstring Subst_Translate(const char16_t* text, int depth);
/// Takes over a narrow text allocated with new[], translates it, frees it
/// and returns a new[] narrow text (null for null).
ENGINE_API char* Subst_TranslateText(char* text);

/// Logs the parser leak report at shut-down (DEBG, category "CTCParse").
ENGINE_API void DumpLeakedParsers();
