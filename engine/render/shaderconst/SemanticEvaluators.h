#pragma once
// The alias evaluators of the shader-constant rows the renderer itself
// computes (previous view matrices, far frustum corner, distance fade, 2D
// position scale, depth range, global ambient). Each reports its row's
// dirty mask; `target` is the render context.
#include "enginecore/expr/Variable.h"

#include <cstdint>

/// The built-in alias evaluator of a row (type-erased; the caller knows the
/// row's type), or null when the row is the material layer's.
void* BuiltInSemanticEvaluator(uint32_t row);
