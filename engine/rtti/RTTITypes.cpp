// Names of the field type codes.
#include "enginecore/rtti/RTTITypes.h"

namespace {

constexpr const char* TYPE_NAMES[] = {
    "void",
    "char",
    "uchar",
    "short",
    "ushort",
    "int",
    "uint",
    "int64",
    "uint64",
    "float",
    "double",
    "bool",
    "string",
    "vec2",
    "vec3",
    "vec4",
    "mtx",
    "ptr",
    "list of ptrs",
    "object",
    "enum",
    "flags",
    "vector of ptrs",
    "raw ptr",
    "list of raw ptrs",
    "vector of raw ptrs",
    "tag",
    "tag containter",
    "vector",
    "quat",
    "string_vector",
    "string_enum",
    "mtx34",
    "mtx44",
    "tstring",
    "raw ptr selector",
};

static_assert(sizeof(TYPE_NAMES) / sizeof(TYPE_NAMES[0]) == ERTTIType::RAW_PTR_SELECTOR + 1,
              "one name per code from 0 to 35");

} // namespace

const char* GetRTTITypeName(ERTTIType::TYPE type)
{
    if (type < 0 || type > ERTTIType::RAW_PTR_SELECTOR)
        return "unknown";
    return TYPE_NAMES[type];
}
