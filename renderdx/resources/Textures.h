#pragma once
// Texture records and render-target sets as the front end holds them.
#include "device/DeviceObjects.h"
#include "enginecore/render/RendererApi.h"

#include "ksl/string.h"

#include <cstdint>

/// The creation descriptor the front end fills.
struct RTextureDesc {
    uint32_t m_Dimension; ///< 0 2D, 1 cube, 2 volume
    uint32_t m_Width;
    uint32_t m_Height;
    uint32_t m_Depth;
    uint32_t m_LevelCount; ///< 0: the full chain
    uint32_t m_Format;
    uint32_t m_Format2;
    uint32_t m_Flags; ///< ETextureKind in the low half; 0x200000 asks for a read-write view
    void* m_FrontEnd;
    uint32_t m_FrontValue;
    uint32_t m_MemoryCategory;
    const char* m_Name;
    const void* m_InitialData; ///< null, or one 16-byte entry per level: data, row pitch, slice pitch
};

/// One level's initial data.
struct RTextureInitialData {
    const void* m_Data;
    uint32_t m_RowPitch;
    uint32_t m_SlicePitch;
};

namespace ETextureKind {
enum TYPE : uint32_t {
    STATIC = 0,
    DYNAMIC = 1,
    RENDER_TARGET = 2,
    DEPTH_STENCIL = 3,
};
}

struct RTexture {
    // The view pair that resource slots bind: the linear view and the colour
    // (sRGB when there is one) view.
    rdx::RResourceView* m_CurrentShaderView = nullptr;
    rdx::RResourceView* m_CurrentColourView = nullptr;
    rdx::RVkImage* m_Image = nullptr; ///< device texture; its view is the level-0 target view
    rdx::RResourceView* m_ShaderView = nullptr;
    rdx::RResourceView* m_SrgbShaderView = nullptr;
    rdx::RVkImage* m_TargetView = nullptr;     ///< the image itself for render targets
    rdx::RVkImage* m_SrgbTargetView = nullptr; ///< an alias of the image
    rdx::RVkImage* m_DepthView = nullptr;      ///< the image itself for depth targets
    rdx::RVkImage* m_ReadOnlyDepthView = nullptr;
    rdx::RResourceView* m_AccessView = nullptr;
    RTexture* m_Streamed = nullptr;
    void* m_StreamEntry = nullptr;
    void* m_MipTable = nullptr;

    // The device description.
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_Depth = 1;
    uint32_t m_Levels = 0;
    uint32_t m_Layers = 1;
    uint32_t m_Format = 255;   ///< ETextureFormat id asked for
    uint32_t m_DxgiFormat = 0; ///< the resource format
    uint32_t m_Kind = 0;       ///< ETextureKind
    bool m_GenerateMips = false;
    bool m_Cube = false;
    uint32_t m_ResourceKind = 3; ///< 3 2D and cube, 4 volume
    ksl::string_base<char> m_Name;
};

/// A render-target set: four colour entries and the depth entry.
struct RRenderTargetEntry {
    RTexture* m_Target = nullptr;
    uint64_t m_Value0 = 0;
    uint32_t m_Value1 = 0;
    int32_t m_Kind = -1; ///< 0 the entry's texture, 1 the back buffer, -1 unset
    int32_t m_Index = 0;
};

struct RRenderTargetSet {
    RRenderTargetEntry m_Entries[5]; ///< 0-3 colour, 4 depth
    uint32_t m_ColourCount = 0;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
};

namespace rdx {
/// The current texture record for a level description or a read-back.
uint32_t TextureLevelCount(uint32_t width, uint32_t height);
} // namespace rdx
