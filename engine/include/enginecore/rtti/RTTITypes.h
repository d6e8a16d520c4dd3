#pragma once
// Codes and bit words shared by class descriptions, field descriptions and
// every reader of reflected data: field type codes (stored in field records
// and replication buffers, so their numbers never change), field flags,
// editor flags and class flags.
#include "enginecore/Export.h"

#include <cstdint>

namespace ERTTIType {
enum TYPE : int32_t {
    UNKNOWN = -1,
    VOID_VALUE = 0, ///< no value; also the vector container
    CHAR = 1,
    UCHAR = 2,
    SHORT = 3,
    USHORT = 4,
    INT = 5,
    UINT = 6,
    INT64 = 7,
    UINT64 = 8,
    FLOAT = 9,
    DOUBLE = 10,
    BOOL = 11,
    STRING = 12,
    VEC2 = 13,
    VEC3 = 14,
    VEC4 = 15,
    MTX = 16,
    PTR = 17,
    LIST_OF_PTRS = 18,
    OBJECT = 19,
    ENUM = 20,
    FLAGS = 21,
    VECTOR_OF_PTRS = 22,
    RAW_PTR = 23,
    LIST_OF_RAW_PTRS = 24,
    VECTOR_OF_RAW_PTRS = 25,
    TAG = 26,
    TAG_CONTAINER = 27,
    VECTOR = 28,
    QUAT = 29,
    STRING_VECTOR = 30,
    STRING_ENUM = 31,
    MTX34 = 32,
    MTX44 = 33,
    TSTRING = 34,
    RAW_PTR_SELECTOR = 35,
    TRIGGER = 36,
    SKIN_TAGS = 37,
    VEC3_VECTOR = 38,
    CHAR_VECTOR = 39,
    UCHAR_VECTOR = 40,
    SHORT_VECTOR = 41,
    USHORT_VECTOR = 42,
    INT_VECTOR = 43,
    UINT_VECTOR = 44,
};
} // namespace ERTTIType

/// The type's name for dumps and editors: "unknown" for -1 and for codes
/// without a name (36 and above, or out of range).
ENGINE_API const char* GetRTTITypeName(ERTTIType::TYPE type);

/// Pointer-valued types that CRTTI::CopyFields skips without its
/// with-pointers flag.
inline bool IsRTTIPointerType(ERTTIType::TYPE type)
{
    return type == ERTTIType::PTR || type == ERTTIType::LIST_OF_PTRS || type == ERTTIType::VECTOR_OF_PTRS;
}

/// Field flags (CRTTIField::GetFlags).
namespace FRTTIFieldFlags {
enum FLAGS : uint32_t {
    EDIT = 0x1,
    EXPOSE = 0x2,
    SERIALIZE = 0x4, ///< set at construction, cleared by "DONT_SERIALIZE"
    SAVEGAME = 0x8,
    REPLICATE = 0x10,
    GATHER = 0x20,
    EXPANDED = 0x1000,   ///< editor state
    PRESET_MARK = 0x2000 ///< preset state
};
} // namespace FRTTIFieldFlags

/// Editor flags (CRTTIField::GetEditFlags).
namespace FRTTIEditFlags {
enum FLAGS : uint32_t {
    EDIT = 0x1,
    COMBO = 0x2,
    SPINNER = 0x4,
    CHECKBOX = 0x8,
    EXPANDABLE = 0x10,
    BROWSE_COLOR = 0x20,
    BROWSE_OBJECT = 0x40,
    BROWSE_FILE = 0x80,
    BROWSE_MESH = 0x100,
    HAS_MIN = 0x200,
    HAS_MAX = 0x400,
    HAS_STEP = 0x800,
    BROWSE_SOUND = 0x1000,
    ADVANCED = 0x2000,
    CONTEXT = 0x4000,
    SHOW_DESCRIPTION = 0x8000,
    SLIDER = 0x20000,
    BROWSE_ELEM = 0x40000,
    BROWSE_CLASS = 0x80000,
    BROWSE_FX = 0x100000,
    BROWSE_SKIN = 0x200000,
    FNAME_EXT_ONLY = 0x400000,
    CHECK_STATUS = 0x800000,
    BROWSE_MIMIC = 0x1000000,
    BROWSE_STRINGS = 0x2000000,
    BROWSE_ANIM = 0x4000000,
    CALLBACK_KIND = 0x8000000, ///< "CALLBACK"
    RANDOMIZE_BUTTON = 0x10000000,
    SAVE_FILE = 0x20000000,
    BROWSE_RTTIOBJECT = 0x40000000,
    TRIGGER_BUTTON = 0x80000000,
    /// Bits that choose the editor control; an "e:" item that sets none of
    /// them only adds modifiers to the control chosen before.
    CONTROL_KIND_MASK = 0x573E11EB,
};
} // namespace FRTTIEditFlags

/// Class flags (CRTTI::GetClassFlags).
namespace FRTTIClassFlags {
enum FLAGS : uint32_t {
    IS_INTERFACE = 0x1,
    IS_ABSTRACT = 0x2,
    MUTATED = 0x4,
    REPLICATED = 0x10,
    NOT_REPLICATED = 0x20,
    OBSOLETE = 0x40,
    MATRIX_CHANGED_NOTIFICATIONS = 0x80,
    PRESETS_LOADED = 0x200,
};
} // namespace FRTTIClassFlags

/// Class ids: engine classes lie below ENGINE_LIMIT, script classes at or
/// above it; NO_ID marks a script class that start-up still has to number.
namespace ERTTIClassId {
enum TYPE : int32_t {
    ENGINE_LIMIT = 0x10000,
    FIRST_ASSIGNED = 0x40000,
    NO_ID = 0xFFFFFF,
};
} // namespace ERTTIClassId
