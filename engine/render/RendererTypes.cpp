// Names of the renderer back-end types.
#include "enginecore/render/RendererTypes.h"

namespace {
const SRendererTypeInfo kTypes[ERendererType::COUNT] = {
    {ERendererType::Null, "Null"},   {ERendererType::DX9_OBSOLETE, "DX9_OBSOLETE"},
    {ERendererType::DX10, "DX10"},   {ERendererType::DX11, "DX11"},
    {ERendererType::X360, "X360"},   {ERendererType::PS3, "PS3"},
    {ERendererType::WiiU, "WiiU"},   {ERendererType::Durango, "Durango"},
    {ERendererType::Orbis, "Orbis"}, {ERendererType::OpenGL, "OpenGL"},
};
} // namespace

const SRendererTypeInfo* GetRendererTypeInfo(uint32_t type) { return &kTypes[type < ERendererType::COUNT ? type : 0]; }
