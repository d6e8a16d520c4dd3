#pragma once
// The back end's own shader programs, compiled to SPIR-V when the library is built.
#include <cstdint>

namespace rdx {

struct SBuiltinShader {
    const char* m_Name; ///< file name, e.g. "quad.vert"
    uint32_t m_Stage;   ///< stage code of RCreateShader
    const uint32_t* m_Code;
    uint32_t m_Size; ///< bytes
};

/// The program of that file name, or null.
const SBuiltinShader* FindBuiltinShader(const char* name);

} // namespace rdx
