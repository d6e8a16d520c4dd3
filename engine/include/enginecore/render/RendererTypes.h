#pragma once
// The back-end types a renderer can report, with their names.
#include "enginecore/Export.h"

#include <cstdint>

namespace ERendererType {
enum TYPE : uint32_t {
    Null = 0,
    DX9_OBSOLETE = 1,
    DX10 = 2,
    DX11 = 3,
    X360 = 4,
    PS3 = 5,
    WiiU = 6,
    Durango = 7,
    Orbis = 8,
    OpenGL = 9,
    COUNT = 10,
};
} // namespace ERendererType

struct SRendererTypeInfo {
    uint32_t m_Type;
    const char* m_Name;
};

/// The entry of a renderer type; any id outside the table gives the "Null" entry.
ENGINE_API const SRendererTypeInfo* GetRendererTypeInfo(uint32_t type);
