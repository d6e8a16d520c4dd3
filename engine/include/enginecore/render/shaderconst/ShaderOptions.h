#pragma once
// Shader options that expressions read by name ("SHADER_PATH", "HSM_MODE",
// ...): values of the renderer and its device, not of a frame.
#include "enginecore/Export.h"
#include "enginecore/expr/Variable.h"

#include <cstdint>

/// The shader path of a render platform number: false for a number no back
/// end reports (data read from a file must be checked with this first).
ENGINE_API bool ShaderPathOfPlatform(uint32_t platform, int32_t* path);

/// The evaluator of a shader-option name of that type, or null.
parser::extern_eval<bool>* FindBoolShaderOption(const char* name);
parser::extern_eval<int>* FindIntShaderOption(const char* name);
