#pragma once
// The renderer's table of automatic shader constants: 57 named values a
// material binds to constant registers, in id order. The writers that fill a
// constant's registers belong to the render context and the material layer;
// rows whose writer is not built yet carry none.
#include "enginecore/Export.h"

#include <cstdint>

struct SShaderConstSemantic {
    /// Fills the constant's registers: (render context, shader stage, staging
    /// area, binding) → bytes written.
    typedef uint32_t (*Writer)(void* context, uint32_t stage, void* staging, const void* binding);

    Writer m_Writer;
    const char* m_Name;
    const char* m_Alias;         ///< name offered to expressions, or null
    uint32_t m_Id;               ///< the row's position
    uint32_t m_Registers;        ///< 4-float registers of one value
    uint32_t m_ElementRegisters; ///< 0 for a single value
    uint32_t m_MaxElements;      ///< 0 for a single value
    uint32_t m_MaxRegisters;
    uint32_t m_DirtyMask;
};

inline constexpr uint32_t SHADER_CONST_SEMANTIC_COUNT = 57;

ENGINE_API extern const SShaderConstSemantic g_ShaderConstSemantics[SHADER_CONST_SEMANTIC_COUNT];
