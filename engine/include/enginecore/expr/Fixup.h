#pragma once
// Fix-up of saved expression trees: the callback that ClassReader::Resolve
// calls for every object of a "Linux64" image holding expression nodes. It
// gives each object, in place, the class that its type code names while
// keeping the saved field values, and binds extern variables again through
// the host's extern-variable table.
//
// Every loaded node starts with count 1 and belongs to the image: the image's
// owner keeps the memory alive and never releases those nodes to 0.
//
// A damaged image is refused, never followed: each node is checked against
// the image before it is used (size and alignment of its object, operands
// naming node objects of the right type, name texts ending inside their
// object, component indexes, variable classes, no operand cycles).
#include "enginecore/Export.h"

#include <cstdint>

namespace parser {

/// ClassReader callback; `user` is the host's IExternVars (null when the
/// image holds no extern variable). True when the code is known and the
/// object is sound; an extern that the table does not know keeps a null
/// evaluator and still answers true.
ENGINE_API bool fixup_node(void* object, uint32_t code, uint32_t count, void* user);

/// True for every code that fixup_node accepts (0xA0000000 and the code of
/// every expression node class).
ENGINE_API bool is_accepted_type_code(uint32_t code);
/// Number of accepted codes.
ENGINE_API uint32_t accepted_type_code_count();
/// The accepted code at an index (ascending), 0 past the end.
ENGINE_API uint32_t accepted_type_code(uint32_t index);

} // namespace parser
