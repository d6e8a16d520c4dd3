#pragma once
// Vertex layouts, shaders of the six stages (SPIR-V modules) and the input
// layouts a vertex shader makes for the layouts it is drawn with.
#include "device/DeviceObjects.h"
#include "enginecore/render/RendererApi.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <map>
#include <mutex>

namespace rdx {

constexpr uint32_t MAX_LAYOUT_ELEMENTS = 16;
constexpr uint32_t MAX_SEMANTIC = 14;

/// Stage codes of shaders, constant buffers and resource tables.
namespace EStage {
enum TYPE : uint32_t {
    PIXEL = 0,
    VERTEX = 1,
    GEOMETRY = 2,
    HULL = 3,
    DOMAIN = 4,
    COMPUTE = 5,
    COUNT = 6,
};
}

/// The vertex input state of one (vertex shader, vertex layout) pair.
struct RInputLayout : RDeviceObject {
    uint64_t m_Serial = 0; ///< identifies it in pipeline keys
    VkVertexInputAttributeDescription m_Attributes[MAX_LAYOUT_ELEMENTS] = {};
    uint32_t m_AttributeCount = 0;
    VkVertexInputBindingDescription m_Bindings[MAX_LAYOUT_ELEMENTS] = {};
    uint32_t m_BindingCount = 0;
    void Release() override { delete this; }
};

/// A shader module of one stage; released with its frame queue, after which
/// the pipelines built with it are dropped.
struct RShaderModule : RDeviceObject {
    VkShaderModule m_Module = VK_NULL_HANDLE;
    uint64_t m_Serial = 0;
    uint32_t m_Stage = 0;
    void Release() override;
};

/// Vulkan location of a semantic and index; -1 when it has none.
int32_t SemanticLocation(uint32_t semantic, uint32_t index);
/// Vulkan format of a vertex element type; VK_FORMAT_UNDEFINED for the unknown ones.
VkFormat ElementFormat(uint32_t type);

/// Builds the input state of a layout record; null (logged) when an element cannot be used.
RInputLayout* CreateInputLayout(const RVertexLayout* layout);

/// Number of layout records the back end keeps.
uint32_t VertexLayoutCount();
/// Frees the layout list's nodes (records belong to their users).
void ClearVertexLayouts();

/// A new serial for pipeline keys.
uint64_t NextSerial();

} // namespace rdx

struct RVertexElement {
    uint32_t m_Type;
    uint32_t m_Semantic;
    uint8_t m_SemanticIndex;
    uint8_t m_Slot;
    uint8_t m_Offset;
    uint8_t m_PerInstance;
};
static_assert(sizeof(RVertexElement) == 12, "vertex elements are 12 bytes");

struct RVertexLayout {
    uint32_t m_Count = 0;
    RVertexElement m_Elements[rdx::MAX_LAYOUT_ELEMENTS] = {};
};

/// A shader of any stage; a vertex shader also keeps its input layouts.
struct RShader {
    rdx::RShaderModule* m_Module = nullptr;
    uint32_t m_Stage = 0;
    std::mutex m_Lock; ///< guards the input-layout map
    std::map<const RVertexLayout*, rdx::RInputLayout*> m_InputLayouts;
    uint8_t* m_Code = nullptr;
    uint32_t m_CodeSize = 0;
};

/// The shaders the front end binds together, indexed by EStage.
struct RShaderSet {
    RShader* m_Shaders[rdx::EStage::COUNT];
};
