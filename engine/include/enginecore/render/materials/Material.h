#pragma once
// What the render context needs of materials: a material hands out the pass
// for a technique, and a pass applies its shaders, states and constants when
// the context commits. The material manager's loaded materials implement
// these; until a material is bound the context sends nothing for it.
#include "enginecore/Export.h"

#include <cstdint>

class CRenderContext;

class ENGINE_API IMaterialPass {
public:
    virtual ~IMaterialPass() = default;
    /// The pass's shader program (null: none); passes with equal programs share shaders.
    virtual const void* GetProgram() const = 0;
    /// Sends the groups the context's dirty word names that this pass owns
    /// (shaders, state set, textures and samplers, constants).
    virtual void CommitState(CRenderContext& context) = 0;
};

class ENGINE_API IMaterial {
public:
    virtual ~IMaterial() = default;
    /// The first pass of that technique; for technique 1 without one the
    /// fallback pass; null when none.
    virtual IMaterialPass* GetPass(uint32_t technique) = 0;
};
