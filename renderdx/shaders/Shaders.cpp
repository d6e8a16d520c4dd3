// RCreateVertexLayout, RReleaseVertexLayout, RCreateShader, RReleaseShader
// and the input layouts of vertex shaders.
#include "shaders/Shaders.h"

#include "context/Pipelines.h"
#include "device/Slots.h"
#include "device/VkDevice.h"
#include "frame/FrameQueue.h"
#include "vfsys/Log.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <list>
#include <new>

namespace rdx {

namespace {

std::list<RVertexLayout*> s_Layouts;
std::atomic<uint64_t> s_Serial{1};

constexpr uint32_t SPIRV_MAGIC = 0x07230203;

} // namespace

uint64_t NextSerial() { return s_Serial.fetch_add(1); }

void RShaderModule::Release()
{
    ForgetPipelines(m_Serial);
    if (m_Module != VK_NULL_HANDLE && Vk().m_Device != VK_NULL_HANDLE)
        vkDestroyShaderModule(Vk().m_Device, m_Module, nullptr);
    delete this;
}

int32_t SemanticLocation(uint32_t semantic, uint32_t index)
{
    // Base location and number of indices of each semantic; our shaders
    // declare their inputs at these locations.
    static const uint8_t base[15] = {0, 2, 3, 4, 6, 7, 17, 19, 21, 22, 23, 27, 28, 29, 30};
    static const uint8_t count[15] = {2, 1, 1, 2, 1, 10, 2, 2, 1, 1, 4, 1, 1, 1, 1};
    if (semantic > MAX_SEMANTIC || index >= count[semantic])
        return -1;
    return base[semantic] + static_cast<int32_t>(index);
}

VkFormat ElementFormat(uint32_t type)
{
    switch (type) {
    case 0: return VK_FORMAT_R32_SFLOAT;
    case 1: return VK_FORMAT_R32G32_SFLOAT;
    case 2: return VK_FORMAT_R32G32B32_SFLOAT;
    case 3: return VK_FORMAT_R32G32B32A32_SFLOAT;
    case 4:
    case 8: return VK_FORMAT_R8G8B8A8_UNORM;
    case 5: return VK_FORMAT_R8G8B8A8_UINT;
    case 6: return VK_FORMAT_R16G16_SINT;
    case 7: return VK_FORMAT_R16G16B16A16_SINT;
    case 9: return VK_FORMAT_R16G16_SNORM;
    case 10: return VK_FORMAT_R16G16B16A16_SNORM;
    case 11: return VK_FORMAT_R16G16_UNORM;
    case 12: return VK_FORMAT_R16G16B16A16_UNORM;
    case 15: return VK_FORMAT_R16G16_SFLOAT;
    case 16: return VK_FORMAT_R16G16B16A16_SFLOAT;
    case 31: return VK_FORMAT_R8G8B8A8_SNORM;
    default: return VK_FORMAT_UNDEFINED;
    }
}

RInputLayout* CreateInputLayout(const RVertexLayout* layout)
{
    RInputLayout* input = new (std::nothrow) RInputLayout;
    if (input == nullptr)
        return nullptr;
    input->m_Serial = NextSerial();
    const uint32_t count = layout->m_Count < MAX_LAYOUT_ELEMENTS ? layout->m_Count : MAX_LAYOUT_ELEMENTS;
    for (uint32_t i = 0; i < count; ++i) {
        const RVertexElement& e = layout->m_Elements[i];
        const VkFormat format = ElementFormat(e.m_Type);
        const int32_t location = SemanticLocation(e.m_Semantic, e.m_SemanticIndex);
        if (format == VK_FORMAT_UNDEFINED || location < 0 || e.m_Slot >= MAX_LAYOUT_ELEMENTS) {
            LOG_LINE(Log::ELevel::ERRR, "Renderer",
                     "Vertex element %u (type %u, semantic %u/%u, slot %u) cannot be used; no input layout.\n", i,
                     e.m_Type, e.m_Semantic, e.m_SemanticIndex, e.m_Slot);
            delete input;
            return nullptr;
        }
        input->m_Attributes[input->m_AttributeCount++] = {static_cast<uint32_t>(location), e.m_Slot, format,
                                                          e.m_Offset};
        bool known = false;
        for (uint32_t b = 0; b < input->m_BindingCount; ++b)
            known = known || input->m_Bindings[b].binding == e.m_Slot;
        if (!known)
            input->m_Bindings[input->m_BindingCount++] = {
                e.m_Slot, 0, e.m_PerInstance != 0 ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX};
    }
    return input;
}

uint32_t VertexLayoutCount() { return static_cast<uint32_t>(s_Layouts.size()); }

void ClearVertexLayouts() { s_Layouts.clear(); }

RVertexLayout* RCreateVertexLayout(const void* entries, uint32_t count)
{
    if (count > MAX_LAYOUT_ELEMENTS || (entries == nullptr && count != 0)) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "SRendererAPI::RCreateVertexLayout",
                 "A layout of %u elements is refused (at most %u).\n", count, MAX_LAYOUT_ELEMENTS);
        return nullptr;
    }
    const size_t bytes = size_t(count) * sizeof(RVertexElement);
    for (RVertexLayout* layout : s_Layouts)
        if (layout->m_Count == count && std::memcmp(layout->m_Elements, entries, bytes) == 0)
            return layout;
    const RVertexElement* elements = static_cast<const RVertexElement*>(entries);
    for (uint32_t i = 0; i < count; ++i)
        if (elements[i].m_Semantic > MAX_SEMANTIC) {
            LOG_FUNC(Log::ELevel::ERRR, "Renderer", "SRendererAPI::RCreateVertexLayout",
                     "Element %u has semantic code %u (at most %u); layout refused.\n", i, elements[i].m_Semantic,
                     MAX_SEMANTIC);
            return nullptr;
        }
    RVertexLayout* layout = new (std::nothrow) RVertexLayout;
    if (layout == nullptr)
        return nullptr;
    layout->m_Count = count;
    if (bytes != 0)
        std::memcpy(layout->m_Elements, entries, bytes);
    for (uint32_t i = count; i < MAX_LAYOUT_ELEMENTS; ++i)
        layout->m_Elements[i] = RVertexElement{32, 14, 0, 0, 0, 0};
    s_Layouts.push_back(layout);
    return layout;
}

void RReleaseVertexLayout(RVertexLayout** layout)
{
    if (layout == nullptr || *layout == nullptr)
        return;
    s_Layouts.remove(*layout);
    delete *layout;
    *layout = nullptr;
}

RShader* RCreateShader(uint32_t stage, const void* code, uint32_t size, const char* name)
{
    if (stage >= EStage::COUNT || !HasDevice())
        return nullptr;
    uint32_t magic = 0;
    if (code != nullptr && size >= 4)
        std::memcpy(&magic, code, 4);
    if (code == nullptr || size < 20 || (size & 3) != 0 || magic != SPIRV_MAGIC) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "SRendererAPI::RCreateShader",
                 "Shader \"%s\" of %u bytes is no SPIR-V module.\n", name != nullptr ? name : "", size);
        return nullptr;
    }
    RShader* shader = new (std::nothrow) RShader;
    RShaderModule* module = new (std::nothrow) RShaderModule;
    uint8_t* copy = stage == EStage::VERTEX ? static_cast<uint8_t*>(std::malloc(size)) : nullptr;
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    info.codeSize = size;
    info.pCode = static_cast<const uint32_t*>(code);
    if (shader == nullptr || module == nullptr || (stage == EStage::VERTEX && copy == nullptr) ||
        vkCreateShaderModule(Vk().m_Device, &info, nullptr, &module->m_Module) != VK_SUCCESS) {
        delete shader;
        delete module;
        std::free(copy);
        return nullptr;
    }
    module->m_Serial = NextSerial();
    module->m_Stage = stage;
    shader->m_Module = module;
    shader->m_Stage = stage;
    if (copy != nullptr) {
        std::memcpy(copy, code, size);
        shader->m_Code = copy;
        shader->m_CodeSize = size;
    }
    return shader;
}

void RReleaseShader(RShader** shader)
{
    if (shader == nullptr || *shader == nullptr)
        return;
    RShader* record = *shader;
    {
        std::lock_guard<std::mutex> lock(record->m_Lock);
        for (auto& entry : record->m_InputLayouts)
            if (entry.second != nullptr)
                DeferRelease(entry.second);
        record->m_InputLayouts.clear();
        std::free(record->m_Code);
        record->m_Code = nullptr;
    }
    DeferRelease(record->m_Module);
    delete record;
    *shader = nullptr;
}

} // namespace rdx
