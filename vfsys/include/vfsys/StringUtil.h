#pragma once
// String utilities shared by every deliverable: printf-style formatting into
// a ksl::string, narrow/wide conversion of whole strings through the ANSI
// code page (Windows-1252, the table of ksl/codepage.h), number and
// truth-value texts, a case-insensitive search and a decimal parser. All work on their arguments
// only and may run on any thread. Numbers are written in the C locale.
#include "vfsys/Export.h"

#include "ksl/string.h"

#include <cstdarg>
#include <cstdint>

namespace ksl {

/// The formatted text, allocated exactly (capacity == length); empty with no
/// buffer when the text is empty or the format is invalid.
VFSYS_API string format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
VFSYS_API string vformat(const char* format, va_list args);

/// Narrow (Windows-1252) to UTF-16: one wide character per byte, allocated
/// exactly; empty (no buffer) for an empty text. The counted forms stop at n
/// characters or at the terminator, whichever comes first.
VFSYS_API wstring to_wide(const char* text);
VFSYS_API wstring to_wide(const char* text, uint32_t n);
VFSYS_API wstring to_wide(const string& text);
/// UTF-16 to narrow (Windows-1252); a character the code page lacks becomes
/// '?', a surrogate pair one '?'.
VFSYS_API string to_narrow(const char16_t* text);
VFSYS_API string to_narrow(const char16_t* text, uint32_t n);
VFSYS_API string to_narrow(const wstring& text);

/// Base 10.
VFSYS_API string to_string(int32_t value);
VFSYS_API string to_string(int64_t value);
/// "%.4f": 1.5f gives "1.5000".
VFSYS_API string to_string(float value);
/// "true" or "false".
VFSYS_API string to_string(bool value);

/// The first place where `word` occurs in `text`, letters compared without
/// regard to (ASCII) case; null when there is none or either is null.
VFSYS_API const char* find_nocase(const char* text, const char* word);

/// Decimal number after leading blanks and tabs; 0 when no digit comes
/// first; all ones when the value does not fit 64 bits. The first non-digit
/// ends the number.
VFSYS_API uint64_t string_to_u64(const char* text);

} // namespace ksl

/// "6.<year>.<month*100+day>.<hours*100+minutes>" of the library's build, as
/// "6.2016.0422.1156". The text stays valid for the life of the process.
VFSYS_API const char* GetBuildVersion();
