#pragma once
// Reading and assigning data members as text, by the member's type text
// (the spellings of GetSymbolTypeText), and the call type codes that decide
// how arguments and results of calls by name are passed.
#include "enginecore/Export.h"

#include "ksl/string.h"

#include <cstdint>

namespace ECallType {
enum TYPE : int32_t {
    UNSUPPORTED = -1,
    VOID = 0,
    CHAR = 1,
    UNSIGNED_CHAR = 2,
    INT = 5,
    UNSIGNED_INT = 6,
    INT64 = 7,
    FLOAT = 9,
    DOUBLE = 10,
    BOOL = 11,
    STRING = 12,
    VEC2 = 13,
    VEC3 = 14,
    VEC4 = 15,
    ENUMERATION = 20,
};
}

/// The call type code of a type text; UNSUPPORTED for anything not listed.
ENGINE_API ECallType::TYPE GetCallTypeOfText(const char* typeText);

/// The value at `address` as text: numbers in decimal or "%.4f", bools as
/// true/false, strings in double quotes, vectors in brackets; any other type
/// shows its type text and the address.
ENGINE_API ksl::string GetMemberValueText(const char* typeText, const void* address);

/// Assigns `text` to the value at `address`. Silent: a text that is not a
/// valid value for the type leaves the value untouched. A number that reads
/// as zero is stored only when written "0" (or "0.0" for floating point).
ENGINE_API void SetMemberValueText(const char* typeText, void* address, const char* text);

/// "%.4f" of one number, never cut (sized for the largest double).
ENGINE_API ksl::string FormatNumberText(double value);
/// "[%.4f %.4f ...]" of `count` floats.
ENGINE_API ksl::string FormatVectorText(const float* values, int32_t count);
