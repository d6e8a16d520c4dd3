// The table of embedded SPIR-V programs.
#include "shaders/BuiltinShaders.h"

#include "shaders/Shaders.h"

#include <cstring>

#include "clear_frag.h"
#include "colour_frag.h"
#include "lines_vert.h"
#include "quad_vert.h"
#include "text_frag.h"
#include "text_vert.h"
#include "textured_frag.h"

namespace rdx {

namespace {

#define BUILTIN(file, symbol, stage)                                                                                   \
    {                                                                                                                  \
        file, stage, symbol, static_cast<uint32_t>(sizeof(symbol))                                                     \
    }
const SBuiltinShader s_Shaders[] = {
    BUILTIN("quad.vert", spirv_quad_vert, EStage::VERTEX),
    BUILTIN("textured.frag", spirv_textured_frag, EStage::PIXEL),
    BUILTIN("lines.vert", spirv_lines_vert, EStage::VERTEX),
    BUILTIN("colour.frag", spirv_colour_frag, EStage::PIXEL),
    BUILTIN("text.vert", spirv_text_vert, EStage::VERTEX),
    BUILTIN("text.frag", spirv_text_frag, EStage::PIXEL),
    BUILTIN("clear.frag", spirv_clear_frag, EStage::PIXEL),
};
#undef BUILTIN

} // namespace

const SBuiltinShader* FindBuiltinShader(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const SBuiltinShader& shader : s_Shaders)
        if (std::strcmp(shader.m_Name, name) == 0)
            return &shader;
    return nullptr;
}

} // namespace rdx
