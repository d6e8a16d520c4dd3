#pragma once
// Texts for the result codes of the input devices, for their error messages.
#include "enginecore/Export.h"

#include <cstdint>

/// The text of the first known entry with `code`; "dinput returned
/// unrecognized error" for codes the table does not hold.
ENGINE_API const char* DirectInputResultText(uint32_t code);
