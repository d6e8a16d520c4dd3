// Translation of the drawing commands: pipelines built on demand from the
// bound shaders, input layout, states, target formats and topology and kept
// in a cache; one fixed descriptor layout; dynamic rendering into the bound
// targets.
#include "context/ConstantBuffers.h"
#include "context/Pipelines.h"
#include "device/VkDevice.h"
#include "frame/FrameQueue.h"
#include "frame/Replay.h"
#include "shaders/Shaders.h"
#include "states/States.h"
#include "vfsys/Log.h"

#include <algorithm>
#include <mutex>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace rdx {

namespace {

constexpr uint32_t STAGES = 6;
constexpr uint32_t SETS_PER_POOL = 64;
constexpr uint32_t PATCH_TOPOLOGY = 35;

/// Stage of each per-stage opcode group position (vertex, pixel, compute, geometry, domain, hull).
const uint32_t s_GroupStage[6] = {EStage::VERTEX,   EStage::PIXEL,  EStage::COMPUTE,
                                  EStage::GEOMETRY, EStage::DOMAIN, EStage::HULL};

const VkShaderStageFlagBits s_StageBits[STAGES] = {VK_SHADER_STAGE_FRAGMENT_BIT,
                                                   VK_SHADER_STAGE_VERTEX_BIT,
                                                   VK_SHADER_STAGE_GEOMETRY_BIT,
                                                   VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT,
                                                   VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT,
                                                   VK_SHADER_STAGE_COMPUTE_BIT};

/// The pipeline's identity: plain values, compared and hashed as bytes.
struct SPipelineKey {
    uint64_t m_Shaders[5]; ///< serials: pixel, vertex, geometry, hull, domain
    uint64_t m_Layout;
    uint32_t m_Topology;
    uint32_t m_ColourCount;
    VkFormat m_Colour[8];
    VkFormat m_Depth;
    uint32_t m_Fill, m_Cull, m_Front;
    uint32_t m_DepthEnable, m_DepthWrite, m_DepthCompare, m_StencilEnable, m_ReadMask, m_WriteMask;
    RStencilFace m_StencilFront, m_StencilBack;
    RBlendTarget m_Blend[8];
    uint32_t m_AlphaToCoverage;
    uint64_t m_Compute;
    uint32_t m_Strides[MAX_LAYOUT_ELEMENTS]; ///< per vertex-buffer slot the layout uses

    bool operator==(const SPipelineKey& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
};

struct SKeyHash {
    size_t operator()(const SPipelineKey& key) const
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&key);
        uint64_t hash = 1469598103934665603ull;
        for (size_t i = 0; i < sizeof(key); ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        return static_cast<size_t>(hash);
    }
};

struct SPipelineCache {
    VkDescriptorSetLayout m_SetLayouts[6] = {};
    VkPipelineLayout m_Layout = VK_NULL_HANDLE;
    std::unordered_map<SPipelineKey, VkPipeline, SKeyHash> m_Pipelines;
    uint64_t m_Hits = 0;
    std::vector<VkDescriptorPool> m_Pools[2];
    uint32_t m_PoolInUse[2] = {};
    std::vector<VkDescriptorPoolSize> m_PoolSizes;
    // What unbound slots read: every descriptor a set holds is valid, as
    // some drivers touch them all (and Direct3D reads zeros there).
    RVkBuffer m_NullBuffer;
    RVkImage m_NullImage;
    VkSampler m_NullSampler = VK_NULL_HANDLE;
};

SPipelineCache& Cache()
{
    static SPipelineCache s_Cache;
    return s_Cache;
}

bool StageEnabled(uint32_t stage)
{
    if (stage == EStage::GEOMETRY)
        return DeviceFeatures().geometryShader == VK_TRUE;
    if (stage == EStage::HULL || stage == EStage::DOMAIN)
        return DeviceFeatures().tessellationShader == VK_TRUE;
    return true;
}

struct SVertexStream {
    RGeometryBuffer* m_Buffer = nullptr;
    uint32_t m_Offset = 0;
    uint32_t m_Stride = 0;
};

} // namespace

/// What the translation knows of the drawing state of the queue being run.
struct SDrawState {
    RShaderModule* m_Shaders[STAGES] = {};
    RInputLayout* m_InputLayout = nullptr;
    RRasterizerState m_Rasterizer;
    RDepthStencilState m_DepthStencil;
    RBlendState m_Blend;
    uint32_t m_StencilReference = 0;
    float m_BlendFactor[4] = {};
    uint32_t m_Topology = 4;
    SVertexStream m_Streams[MAX_LAYOUT_ELEMENTS];
    RGeometryBuffer* m_IndexBuffer = nullptr;
    RUniformBuffer* m_Constants[STAGES][CONSTANT_SLOTS] = {};
    VkSampler m_Samplers[STAGES][SAMPLER_SLOTS] = {};
    RResourceView* m_Resources[STAGES][IMAGE_SLOTS] = {};
    RResourceView* m_Access[ACCESS_SLOTS] = {};

    bool m_Rendering = false;
    VkExtent2D m_RenderArea{};
    VkPipeline m_Pipeline = VK_NULL_HANDLE;
    VkPipeline m_ComputePipeline = VK_NULL_HANDLE;
    bool m_PipelineDirty = true;
    bool m_DescriptorsDirty = true;
    bool m_StreamsDirty = true;
    bool m_IndexDirty = true;
    bool m_ComputeDescriptorsDirty = true;
    uint32_t m_Queue = 0;
};

namespace {

void DefaultStates(SDrawState& s)
{
    // Direct3D's defaults: solid, back faces culled, depth test LESS with writes, no blending.
    s.m_Rasterizer = RRasterizerState{};
    s.m_Rasterizer.m_Cull = VK_CULL_MODE_BACK_BIT;
    s.m_Rasterizer.m_FrontFace = VK_FRONT_FACE_CLOCKWISE;
    s.m_DepthStencil = RDepthStencilState{};
    s.m_DepthStencil.m_DepthEnable = true;
    s.m_DepthStencil.m_DepthWrite = true;
    s.m_DepthStencil.m_DepthCompare = VK_COMPARE_OP_LESS;
    s.m_DepthStencil.m_Front =
        s.m_DepthStencil.m_Back = {VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP, VK_COMPARE_OP_ALWAYS};
    const uint32_t word = 1u | (1u << 5) | (0xFu << 27); // ONE, ZERO, ADD, all channels
    const uint32_t none[4] = {word, word, word, word};
    s.m_Blend = DecodeBlend(none);
}

bool CreateLayouts()
{
    SPipelineCache& cache = Cache();
    if (cache.m_Layout != VK_NULL_HANDLE)
        return true;
    struct SGroup {
        uint32_t m_First;
        uint32_t m_Count;
        VkDescriptorType m_Type;
    };
    const SGroup groups[] = {
        {0, CONSTANT_SLOTS, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER},
        {SAMPLER_BINDING, SAMPLER_SLOTS, VK_DESCRIPTOR_TYPE_SAMPLER},
        {IMAGE_BINDING, IMAGE_SLOTS, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE},
        {BUFFER_BINDING, BUFFER_SLOTS, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER},
        {ACCESS_IMAGE_BINDING, ACCESS_SLOTS, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE},
        {ACCESS_BUFFER_BINDING, ACCESS_SLOTS, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER},
    };
    cache.m_PoolSizes.clear();
    for (const SGroup& g : groups)
        cache.m_PoolSizes.push_back({g.m_Type, g.m_Count * SETS_PER_POOL});
    // One set per stage (set = stage code), so that every limit is a per-stage one.
    for (uint32_t stage = 0; stage < STAGES; ++stage) {
        std::vector<VkDescriptorSetLayoutBinding> bindings;
        if (StageEnabled(stage))
            for (const SGroup& g : groups)
                for (uint32_t i = 0; i < g.m_Count; ++i)
                    bindings.push_back(
                        {g.m_First + i, g.m_Type, 1, static_cast<VkShaderStageFlags>(s_StageBits[stage]), nullptr});
        std::vector<VkDescriptorBindingFlags> flags(bindings.size(), VK_DESCRIPTOR_BINDING_PARTIALLY_BOUND_BIT);
        VkDescriptorSetLayoutBindingFlagsCreateInfo bindingFlags{};
        bindingFlags.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_BINDING_FLAGS_CREATE_INFO;
        bindingFlags.bindingCount = static_cast<uint32_t>(flags.size());
        bindingFlags.pBindingFlags = flags.data();
        VkDescriptorSetLayoutCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
        // Where the device allows it, a shader may leave slots it does not read
        // unwritten even when it declares them.
        info.pNext = Vk().m_PartiallyBound ? &bindingFlags : nullptr;
        info.bindingCount = static_cast<uint32_t>(bindings.size());
        info.pBindings = bindings.data();
        if (vkCreateDescriptorSetLayout(Vk().m_Device, &info, nullptr, &cache.m_SetLayouts[stage]) != VK_SUCCESS) {
            LOG_LINE(Log::ELevel::ERRR, "Renderer", "Cannot create the descriptor layouts; nothing is drawn.\n");
            cache.m_SetLayouts[stage] = VK_NULL_HANDLE;
            return false;
        }
    }
    if (!CreateBuffer(cache.m_NullBuffer, 256, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT,
                      false) ||
        !CreateImage(cache.m_NullImage, 1, 1, VK_FORMAT_R8G8B8A8_UNORM,
                     VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_STORAGE_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                     VK_IMAGE_ASPECT_COLOR_BIT))
        return false;
    VkSamplerCreateInfo sampler{};
    sampler.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    if (vkCreateSampler(Vk().m_Device, &sampler, nullptr, &cache.m_NullSampler) != VK_SUCCESS)
        return false;
    {
        std::lock_guard<std::recursive_mutex> lock(DeviceLock());
        VkCommandBuffer commands = BeginOneShot();
        if (commands == VK_NULL_HANDLE)
            return false;
        vkCmdFillBuffer(commands, cache.m_NullBuffer.m_Buffer, 0, VK_WHOLE_SIZE, 0);
        TransitionImage(commands, cache.m_NullImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
        const VkClearColorValue zero{};
        const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdClearColorImage(commands, cache.m_NullImage.m_Image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1,
                             &range);
        TransitionImage(commands, cache.m_NullImage, VK_IMAGE_LAYOUT_GENERAL);
        if (!EndOneShot(commands))
            return false;
    }
    VkPipelineLayoutCreateInfo layout{};
    layout.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layout.setLayoutCount = STAGES;
    layout.pSetLayouts = cache.m_SetLayouts;
    if (vkCreatePipelineLayout(Vk().m_Device, &layout, nullptr, &cache.m_Layout) != VK_SUCCESS) {
        cache.m_Layout = VK_NULL_HANDLE;
        return false;
    }
    return true;
}

VkDescriptorSet AllocateSet(uint32_t queue, uint32_t stage)
{
    SPipelineCache& cache = Cache();
    std::vector<VkDescriptorPool>& pools = cache.m_Pools[queue & 1];
    uint32_t& inUse = cache.m_PoolInUse[queue & 1];
    for (;;) {
        if (inUse >= pools.size()) {
            VkDescriptorPoolCreateInfo info{};
            info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
            info.maxSets = SETS_PER_POOL * 2;
            info.poolSizeCount = static_cast<uint32_t>(cache.m_PoolSizes.size());
            info.pPoolSizes = cache.m_PoolSizes.data();
            VkDescriptorPool pool = VK_NULL_HANDLE;
            if (vkCreateDescriptorPool(Vk().m_Device, &info, nullptr, &pool) != VK_SUCCESS)
                return VK_NULL_HANDLE;
            pools.push_back(pool);
        }
        VkDescriptorSetAllocateInfo alloc{};
        alloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
        alloc.descriptorPool = pools[inUse];
        alloc.descriptorSetCount = 1;
        alloc.pSetLayouts = &cache.m_SetLayouts[stage];
        VkDescriptorSet set = VK_NULL_HANDLE;
        const VkResult result = vkAllocateDescriptorSets(Vk().m_Device, &alloc, &set);
        if (result == VK_SUCCESS)
            return set;
        if (result != VK_ERROR_OUT_OF_POOL_MEMORY && result != VK_ERROR_FRAGMENTED_POOL)
            return VK_NULL_HANDLE;
        ++inUse;
    }
}

bool IsDepthImage(const RVkImage& image) { return (image.m_Aspect & VK_IMAGE_ASPECT_DEPTH_BIT) != 0; }

VkImageLayout ReadLayout(const RVkImage& image)
{
    return IsDepthImage(image) ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL
                               : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
}

bool IsTarget(const SReplay& replay, const RVkImage* image)
{
    for (uint32_t i = 0; i < replay.m_TargetCount; ++i)
        if (replay.m_Targets[i] != nullptr && &LayoutOwner(*replay.m_Targets[i]) == image)
            return true;
    return replay.m_DepthTarget != nullptr && &LayoutOwner(*replay.m_DepthTarget) == image;
}

/// Puts every image the given stages read into its reading layout (ending
/// rendering first when one must change).
void PrepareReads(SReplay& replay, SDrawState& s, bool compute)
{
    const uint32_t first = compute ? uint32_t(EStage::COMPUTE) : 0u;
    const uint32_t last = compute ? EStage::COMPUTE + 1 : EStage::COMPUTE;
    for (uint32_t stage = first; stage < last; ++stage)
        for (RResourceView* view : s.m_Resources[stage]) {
            if (view == nullptr || view->m_Image == nullptr || IsTarget(replay, view->m_Image))
                continue;
            RVkImage& image = LayoutOwner(*view->m_Image);
            if (image.m_Layout != ReadLayout(image)) {
                EndRendering(replay);
                TransitionImage(replay.m_Commands, image, ReadLayout(image));
            }
        }
    if (compute)
        for (RResourceView* view : s.m_Access)
            if (view != nullptr && view->m_Image != nullptr &&
                LayoutOwner(*view->m_Image).m_Layout != VK_IMAGE_LAYOUT_GENERAL)
                TransitionImage(replay.m_Commands, *view->m_Image, VK_IMAGE_LAYOUT_GENERAL);
}

bool BeginRendering(SReplay& replay, SDrawState& s)
{
    if (s.m_Rendering)
        return true;
    if (replay.m_TargetCount == 0 && replay.m_DepthTarget == nullptr)
        return false;
    VkRenderingAttachmentInfo colours[8]{};
    uint32_t width = UINT32_MAX, height = UINT32_MAX;
    for (uint32_t i = 0; i < replay.m_TargetCount; ++i) {
        colours[i].sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
        RVkImage* target = replay.m_Targets[i];
        if (target == nullptr || target->m_View == VK_NULL_HANDLE)
            continue;
        TransitionImage(replay.m_Commands, *target, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
        colours[i].imageView = target->m_View;
        colours[i].imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        colours[i].loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        colours[i].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        width = std::min(width, LayoutOwner(*target).m_Width);
        height = std::min(height, LayoutOwner(*target).m_Height);
    }
    VkRenderingAttachmentInfo depth{};
    depth.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
    RVkImage* depthTarget = replay.m_DepthTarget;
    if (depthTarget != nullptr && depthTarget->m_View != VK_NULL_HANDLE) {
        TransitionImage(replay.m_Commands, *depthTarget, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
        depth.imageView = depthTarget->m_View;
        depth.imageLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
        depth.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        depth.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        width = std::min(width, LayoutOwner(*depthTarget).m_Width);
        height = std::min(height, LayoutOwner(*depthTarget).m_Height);
    }
    else {
        depthTarget = nullptr;
    }
    if (width == UINT32_MAX || width == 0 || height == 0)
        return false;
    VkRenderingInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
    info.renderArea = {{0, 0}, {width, height}};
    info.layerCount = 1;
    info.colorAttachmentCount = replay.m_TargetCount;
    info.pColorAttachments = colours;
    if (depthTarget != nullptr) {
        info.pDepthAttachment = &depth;
        if (depthTarget->m_Aspect & VK_IMAGE_ASPECT_STENCIL_BIT)
            info.pStencilAttachment = &depth;
    }
    vkCmdBeginRendering(replay.m_Commands, &info);
    s.m_Rendering = true;
    s.m_RenderArea = {width, height};
    return true;
}

VkPrimitiveTopology Topology(uint32_t topology)
{
    switch (topology) {
    case 1: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    case 2: return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case 3: return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
    case 5: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    case PATCH_TOPOLOGY: return VK_PRIMITIVE_TOPOLOGY_PATCH_LIST;
    default: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    }
}

SPipelineKey MakeKey(const SReplay& replay, const SDrawState& s)
{
    SPipelineKey key;
    std::memset(&key, 0, sizeof(key));
    static const uint32_t order[5] = {EStage::PIXEL, EStage::VERTEX, EStage::GEOMETRY, EStage::HULL, EStage::DOMAIN};
    for (uint32_t i = 0; i < 5; ++i)
        key.m_Shaders[i] = s.m_Shaders[order[i]] != nullptr ? s.m_Shaders[order[i]]->m_Serial : 0;
    key.m_Layout = s.m_InputLayout != nullptr ? s.m_InputLayout->m_Serial : 0;
    key.m_Topology = s.m_Topology;
    key.m_ColourCount = replay.m_TargetCount;
    for (uint32_t i = 0; i < replay.m_TargetCount; ++i)
        key.m_Colour[i] = replay.m_Targets[i] != nullptr ? replay.m_Targets[i]->m_Format : VK_FORMAT_UNDEFINED;
    key.m_Depth = replay.m_DepthTarget != nullptr ? replay.m_DepthTarget->m_Format : VK_FORMAT_UNDEFINED;
    key.m_Fill = s.m_Rasterizer.m_Fill;
    key.m_Cull = s.m_Rasterizer.m_Cull;
    key.m_Front = s.m_Rasterizer.m_FrontFace;
    const RDepthStencilState& d = s.m_DepthStencil;
    key.m_DepthEnable = d.m_DepthEnable;
    key.m_DepthWrite = d.m_DepthWrite;
    key.m_DepthCompare = d.m_DepthCompare;
    key.m_StencilEnable = d.m_StencilEnable;
    key.m_ReadMask = d.m_ReadMask;
    key.m_WriteMask = d.m_WriteMask;
    key.m_StencilFront = d.m_Front;
    key.m_StencilBack = d.m_Back;
    for (uint32_t i = 0; i < replay.m_TargetCount && i < 8; ++i)
        key.m_Blend[i] = s.m_Blend.m_Targets[i];
    key.m_AlphaToCoverage = s.m_Blend.m_AlphaToCoverage;
    if (s.m_InputLayout != nullptr)
        for (uint32_t i = 0; i < s.m_InputLayout->m_BindingCount; ++i) {
            const uint32_t slot = s.m_InputLayout->m_Bindings[i].binding;
            key.m_Strides[slot] = s.m_Streams[slot].m_Stride;
        }
    return key;
}

bool UsesDualSource(VkBlendFactor f)
{
    return f == VK_BLEND_FACTOR_SRC1_COLOR || f == VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR ||
           f == VK_BLEND_FACTOR_SRC1_ALPHA || f == VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA;
}

VkPipeline BuildPipeline(const SPipelineKey& key, const SDrawState& s)
{
    VkPipelineShaderStageCreateInfo stages[5]{};
    uint32_t stageCount = 0;
    static const uint32_t order[5] = {EStage::VERTEX, EStage::HULL, EStage::DOMAIN, EStage::GEOMETRY, EStage::PIXEL};
    bool tessellation = false;
    for (uint32_t stage : order) {
        const RShaderModule* module = s.m_Shaders[stage];
        if (module == nullptr || !StageEnabled(stage))
            continue;
        VkPipelineShaderStageCreateInfo& info = stages[stageCount++];
        info.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        info.stage = s_StageBits[stage];
        info.module = module->m_Module;
        info.pName = "main";
        tessellation = tessellation || stage == EStage::HULL;
    }
    const bool patch = key.m_Topology == PATCH_TOPOLOGY;
    if (patch != (tessellation && s.m_Shaders[EStage::DOMAIN] != nullptr))
        return VK_NULL_HANDLE; // a patch list needs both tessellation stages and the reverse

    // Strides are part of the pipeline: lavapipe mishandles them as dynamic state.
    VkVertexInputBindingDescription bindings[MAX_LAYOUT_ELEMENTS];
    for (uint32_t i = 0; i < s.m_InputLayout->m_BindingCount; ++i) {
        bindings[i] = s.m_InputLayout->m_Bindings[i];
        bindings[i].stride = key.m_Strides[bindings[i].binding];
    }
    VkPipelineVertexInputStateCreateInfo input{};
    input.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    input.vertexBindingDescriptionCount = s.m_InputLayout->m_BindingCount;
    input.pVertexBindingDescriptions = bindings;
    input.vertexAttributeDescriptionCount = s.m_InputLayout->m_AttributeCount;
    input.pVertexAttributeDescriptions = s.m_InputLayout->m_Attributes;
    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = Topology(key.m_Topology);
    VkPipelineTessellationStateCreateInfo tess{};
    tess.sType = VK_STRUCTURE_TYPE_PIPELINE_TESSELLATION_STATE_CREATE_INFO;
    tess.patchControlPoints = 3;
    VkPipelineViewportStateCreateInfo viewport{};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    VkPipelineRasterizationStateCreateInfo raster{};
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.polygonMode =
        DeviceFeatures().fillModeNonSolid ? static_cast<VkPolygonMode>(key.m_Fill) : VK_POLYGON_MODE_FILL;
    raster.cullMode = key.m_Cull;
    raster.frontFace = static_cast<VkFrontFace>(key.m_Front);
    raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    multisample.alphaToCoverageEnable = key.m_AlphaToCoverage ? VK_TRUE : VK_FALSE;
    VkPipelineDepthStencilStateCreateInfo depth{};
    depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    const bool hasDepth = key.m_Depth != VK_FORMAT_UNDEFINED;
    depth.depthTestEnable = hasDepth && key.m_DepthEnable ? VK_TRUE : VK_FALSE;
    depth.depthWriteEnable = hasDepth && key.m_DepthEnable && key.m_DepthWrite ? VK_TRUE : VK_FALSE;
    depth.depthCompareOp = static_cast<VkCompareOp>(key.m_DepthCompare);
    depth.stencilTestEnable = hasDepth && key.m_StencilEnable ? VK_TRUE : VK_FALSE;
    const RStencilFace faces[2] = {key.m_StencilFront, key.m_StencilBack};
    VkStencilOpState* out[2] = {&depth.front, &depth.back};
    for (uint32_t i = 0; i < 2; ++i)
        *out[i] = {faces[i].m_Fail,
                   faces[i].m_Pass,
                   faces[i].m_DepthFail,
                   faces[i].m_Compare,
                   key.m_ReadMask,
                   key.m_WriteMask,
                   0};
    VkPipelineColorBlendAttachmentState blends[8]{};
    for (uint32_t i = 0; i < key.m_ColourCount; ++i) {
        const RBlendTarget& t = key.m_Blend[DeviceFeatures().independentBlend ? i : 0];
        VkPipelineColorBlendAttachmentState& b = blends[i];
        const bool dual = UsesDualSource(t.m_Source) || UsesDualSource(t.m_Destination) ||
                          UsesDualSource(t.m_SourceAlpha) || UsesDualSource(t.m_DestinationAlpha);
        b.blendEnable = t.m_Enable && (!dual || DeviceFeatures().dualSrcBlend) ? VK_TRUE : VK_FALSE;
        b.srcColorBlendFactor = t.m_Source;
        b.dstColorBlendFactor = t.m_Destination;
        b.colorBlendOp = t.m_ColourOp;
        b.srcAlphaBlendFactor = t.m_SourceAlpha;
        b.dstAlphaBlendFactor = t.m_DestinationAlpha;
        b.alphaBlendOp = t.m_AlphaOp;
        b.colorWriteMask = t.m_WriteMask;
    }
    VkPipelineColorBlendStateCreateInfo blend{};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.attachmentCount = key.m_ColourCount;
    blend.pAttachments = blends;
    const VkDynamicState dynamics[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                       VK_DYNAMIC_STATE_BLEND_CONSTANTS, VK_DYNAMIC_STATE_STENCIL_REFERENCE};
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = sizeof(dynamics) / sizeof(dynamics[0]);
    dynamic.pDynamicStates = dynamics;
    VkPipelineRenderingCreateInfo rendering{};
    rendering.sType = VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO;
    rendering.colorAttachmentCount = key.m_ColourCount;
    rendering.pColorAttachmentFormats = key.m_Colour;
    rendering.depthAttachmentFormat = key.m_Depth;
    if (key.m_Depth == VK_FORMAT_D24_UNORM_S8_UINT || key.m_Depth == VK_FORMAT_D32_SFLOAT_S8_UINT ||
        key.m_Depth == VK_FORMAT_D16_UNORM_S8_UINT)
        rendering.stencilAttachmentFormat = key.m_Depth;
    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.pNext = &rendering;
    info.stageCount = stageCount;
    info.pStages = stages;
    info.pVertexInputState = &input;
    info.pInputAssemblyState = &assembly;
    info.pTessellationState = patch ? &tess : nullptr;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = Cache().m_Layout;
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (vkCreateGraphicsPipelines(Vk().m_Device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return pipeline;
}

VkPipeline BuildComputePipeline(const RShaderModule& module)
{
    VkComputePipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO;
    info.stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = module.m_Module;
    info.stage.pName = "main";
    info.layout = Cache().m_Layout;
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (vkCreateComputePipelines(Vk().m_Device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return pipeline;
}

VkPipeline FindPipeline(const SPipelineKey& key, const SDrawState& s, bool compute)
{
    SPipelineCache& cache = Cache();
    auto it = cache.m_Pipelines.find(key);
    if (it != cache.m_Pipelines.end()) {
        ++cache.m_Hits;
        return it->second;
    }
    const VkPipeline pipeline = compute ? BuildComputePipeline(*s.m_Shaders[EStage::COMPUTE]) : BuildPipeline(key, s);
    if (pipeline == VK_NULL_HANDLE)
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "A %s pipeline cannot be built; its draws are skipped.\n",
                 compute ? "compute" : "graphics");
    // A failure is cached too: the same inputs are not tried again each draw.
    cache.m_Pipelines.emplace(key, pipeline);
    return pipeline;
}

void WriteStage(SReplay& replay, SDrawState& s, VkPipelineBindPoint point, uint32_t stage)
{
    const VkDescriptorSet set = AllocateSet(s.m_Queue, stage);
    if (set == VK_NULL_HANDLE)
        return;
    VkWriteDescriptorSet writes[CONSTANT_SLOTS + SAMPLER_SLOTS + IMAGE_SLOTS + BUFFER_SLOTS + 2 * ACCESS_SLOTS];
    VkDescriptorBufferInfo buffers[CONSTANT_SLOTS + BUFFER_SLOTS + ACCESS_SLOTS];
    VkDescriptorImageInfo images[SAMPLER_SLOTS + IMAGE_SLOTS + ACCESS_SLOTS];
    uint32_t writeCount = 0, bufferCount = 0, imageCount = 0;
    auto write = [&](uint32_t binding, VkDescriptorType type) -> VkWriteDescriptorSet& {
        VkWriteDescriptorSet& w = writes[writeCount++];
        w = VkWriteDescriptorSet{};
        w.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        w.dstSet = set;
        w.dstBinding = binding;
        w.descriptorCount = 1;
        w.descriptorType = type;
        return w;
    };
    auto buffer = [&](uint32_t binding, VkDescriptorType type, VkBuffer handle) {
        buffers[bufferCount] = {handle, 0, VK_WHOLE_SIZE};
        write(binding, type).pBufferInfo = &buffers[bufferCount++];
    };
    auto image = [&](uint32_t binding, VkDescriptorType type, VkSampler sampler, VkImageView view,
                     VkImageLayout layout) {
        images[imageCount] = {sampler, view, layout};
        write(binding, type).pImageInfo = &images[imageCount++];
    };
    const SPipelineCache& cache = Cache();
    const VkBuffer nullBuffer = cache.m_NullBuffer.m_Buffer;
    const VkImageView nullView = cache.m_NullImage.m_View;
    for (uint32_t i = 0; i < CONSTANT_SLOTS; ++i) {
        RUniformBuffer* b = s.m_Constants[stage][i];
        buffer(i, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, b != nullptr ? b->m_Geometry.m_Buffer.m_Buffer : nullBuffer);
    }
    for (uint32_t i = 0; i < SAMPLER_SLOTS; ++i) {
        const VkSampler sampler =
            s.m_Samplers[stage][i] != VK_NULL_HANDLE ? s.m_Samplers[stage][i] : cache.m_NullSampler;
        image(SAMPLER_BINDING + i, VK_DESCRIPTOR_TYPE_SAMPLER, sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED);
    }
    for (uint32_t i = 0; i < IMAGE_SLOTS; ++i) {
        RResourceView* view = s.m_Resources[stage][i];
        const bool isBuffer =
            view != nullptr && view->m_Buffer != nullptr && view->m_Buffer->m_Buffer != VK_NULL_HANDLE;
        const bool isImage =
            view != nullptr && view->m_Buffer == nullptr && view->m_View != VK_NULL_HANDLE && view->m_Image != nullptr;
        if (i < BUFFER_SLOTS)
            buffer(BUFFER_BINDING + i, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER,
                   isBuffer ? view->m_Buffer->m_Buffer : nullBuffer);
        if (isImage) {
            const RVkImage& owner = LayoutOwner(*view->m_Image);
            image(IMAGE_BINDING + i, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, VK_NULL_HANDLE, view->m_View,
                  IsTarget(replay, view->m_Image) ? owner.m_Layout : ReadLayout(owner));
        }
        else {
            image(IMAGE_BINDING + i, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, VK_NULL_HANDLE, nullView,
                  VK_IMAGE_LAYOUT_GENERAL);
        }
    }
    for (uint32_t i = 0; i < ACCESS_SLOTS; ++i) {
        RResourceView* view = stage == EStage::COMPUTE ? s.m_Access[i] : nullptr;
        const bool isBuffer =
            view != nullptr && view->m_Buffer != nullptr && view->m_Buffer->m_Buffer != VK_NULL_HANDLE;
        const bool isImage = view != nullptr && view->m_Buffer == nullptr && view->m_View != VK_NULL_HANDLE;
        buffer(ACCESS_BUFFER_BINDING + i, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER,
               isBuffer ? view->m_Buffer->m_Buffer : nullBuffer);
        image(ACCESS_IMAGE_BINDING + i, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, VK_NULL_HANDLE,
              isImage ? view->m_View : nullView, VK_IMAGE_LAYOUT_GENERAL);
    }
    if (writeCount != 0)
        vkUpdateDescriptorSets(Vk().m_Device, writeCount, writes, 0, nullptr);
    vkCmdBindDescriptorSets(replay.m_Commands, point, Cache().m_Layout, stage, 1, &set, 0, nullptr);
}

void WriteDescriptors(SReplay& replay, SDrawState& s, VkPipelineBindPoint point)
{
    const bool compute = point == VK_PIPELINE_BIND_POINT_COMPUTE;
    // Only the stages with a shader read their set.
    for (uint32_t stage = 0; stage < STAGES; ++stage)
        if (StageEnabled(stage) && compute == (stage == EStage::COMPUTE) && s.m_Shaders[stage] != nullptr)
            WriteStage(replay, s, point, stage);
}

void ApplyDynamicState(SReplay& replay, SDrawState& s)
{
    VkViewport viewport = replay.m_Viewport;
    if (viewport.width <= 0.0f || viewport.height <= 0.0f)
        viewport = VkViewport{0.0f, 0.0f, float(s.m_RenderArea.width), float(s.m_RenderArea.height), 0.0f, 1.0f};
    // Flipped, so that clip space has y up as the front end's shaders expect.
    viewport.y += viewport.height;
    viewport.height = -viewport.height;
    vkCmdSetViewport(replay.m_Commands, 0, 1, &viewport);
    VkRect2D scissor = replay.m_Scissor;
    if (scissor.extent.width == 0 && scissor.extent.height == 0 && scissor.offset.x == 0 && scissor.offset.y == 0)
        scissor = {{0, 0}, s.m_RenderArea};
    scissor.offset.x = std::max(scissor.offset.x, 0);
    scissor.offset.y = std::max(scissor.offset.y, 0);
    scissor.extent.width = std::min(scissor.extent.width, 0x7FFFFFFFu - uint32_t(scissor.offset.x));
    scissor.extent.height = std::min(scissor.extent.height, 0x7FFFFFFFu - uint32_t(scissor.offset.y));
    vkCmdSetScissor(replay.m_Commands, 0, 1, &scissor);
    vkCmdSetBlendConstants(replay.m_Commands, s.m_BlendFactor);
    vkCmdSetStencilReference(replay.m_Commands, VK_STENCIL_FACE_FRONT_AND_BACK, s.m_StencilReference);
}

bool BindStreams(SReplay& replay, SDrawState& s)
{
    const RInputLayout& layout = *s.m_InputLayout;
    for (uint32_t i = 0; i < layout.m_BindingCount; ++i) {
        const uint32_t slot = layout.m_Bindings[i].binding;
        const SVertexStream& stream = s.m_Streams[slot];
        if (stream.m_Buffer == nullptr || stream.m_Buffer->m_Buffer.m_Buffer == VK_NULL_HANDLE ||
            stream.m_Offset >= stream.m_Buffer->m_Buffer.m_Size)
            return false;
        const VkBuffer buffer = stream.m_Buffer->m_Buffer.m_Buffer;
        const VkDeviceSize offset = stream.m_Offset;
        vkCmdBindVertexBuffers(replay.m_Commands, slot, 1, &buffer, &offset);
    }
    return true;
}

SDrawState* State(SReplay& replay) { return replay.m_Draw; }

bool PrepareDraw(SReplay& replay, bool indexed)
{
    SDrawState* s = State(replay);
    if (s == nullptr || s->m_InputLayout == nullptr || s->m_Shaders[EStage::VERTEX] == nullptr ||
        Cache().m_Layout == VK_NULL_HANDLE)
        return false;
    if (indexed && (s->m_IndexBuffer == nullptr || s->m_IndexBuffer->m_Buffer.m_Buffer == VK_NULL_HANDLE))
        return false;
    PrepareReads(replay, *s, false);
    const bool wasRendering = s->m_Rendering;
    if (!BeginRendering(replay, *s))
        return false;
    bool bound = false;
    if (s->m_PipelineDirty || !wasRendering) {
        const VkPipeline pipeline = FindPipeline(MakeKey(replay, *s), *s, false);
        if (pipeline == VK_NULL_HANDLE)
            return false;
        if (pipeline != s->m_Pipeline || !wasRendering) {
            vkCmdBindPipeline(replay.m_Commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
            s->m_Pipeline = pipeline;
            bound = true;
        }
        s->m_PipelineDirty = false;
    }
    if (bound || s->m_DescriptorsDirty) {
        WriteDescriptors(replay, *s, VK_PIPELINE_BIND_POINT_GRAPHICS);
        s->m_DescriptorsDirty = false;
    }
    if (bound || s->m_StreamsDirty) {
        if (!BindStreams(replay, *s))
            return false;
        s->m_StreamsDirty = false;
    }
    if (indexed && (bound || s->m_IndexDirty)) {
        vkCmdBindIndexBuffer(replay.m_Commands, s->m_IndexBuffer->m_Buffer.m_Buffer, 0, VK_INDEX_TYPE_UINT16);
        s->m_IndexDirty = false;
    }
    ApplyDynamicState(replay, *s);
    return true;
}

// Command handlers.

/// A state command: the named state's values, or Direct3D's default for none.
template <class T>
void TakeState(SReplay& replay, const uint8_t* c, T SDrawState::*field)
{
    SDrawState& s = *State(replay);
    if (const T* state = Get<const T*>(c, 8))
        s.*field = *state;
    else {
        SDrawState defaults;
        DefaultStates(defaults);
        s.*field = defaults.*field;
    }
    s.m_PipelineDirty = true;
}

void OnRasterizer(SReplay& replay, const uint8_t* c) { TakeState(replay, c, &SDrawState::m_Rasterizer); }

void OnBlend(SReplay& replay, const uint8_t* c)
{
    TakeState(replay, c, &SDrawState::m_Blend);
    std::memcpy(State(replay)->m_BlendFactor, c + 16, 16);
}

void OnDepthStencil(SReplay& replay, const uint8_t* c)
{
    TakeState(replay, c, &SDrawState::m_DepthStencil);
    State(replay)->m_StencilReference = Get<uint32_t>(c, 16);
}

void OnVertexBuffer(SReplay& replay, const uint8_t* c)
{
    SDrawState& s = *State(replay);
    const uint32_t slot = Get<uint32_t>(c, 16);
    if (slot >= MAX_LAYOUT_ELEMENTS)
        return;
    const uint32_t stride = Get<uint32_t>(c, 20);
    if (s.m_Streams[slot].m_Stride != stride)
        s.m_PipelineDirty = true;
    s.m_Streams[slot] = {Get<RGeometryBuffer*>(c, 8), Get<uint32_t>(c, 24), stride};
    s.m_StreamsDirty = true;
}

void OnInputLayout(SReplay& replay, const uint8_t* c)
{
    SDrawState& s = *State(replay);
    s.m_InputLayout = Get<RInputLayout*>(c, 8);
    s.m_PipelineDirty = true;
    s.m_StreamsDirty = true;
}

void OnTopology(SReplay& replay, const uint8_t* c)
{
    SDrawState& s = *State(replay);
    s.m_Topology = Get<uint32_t>(c, 8);
    s.m_PipelineDirty = true;
}

void OnIndexBuffer(SReplay& replay, const uint8_t* c)
{
    SDrawState& s = *State(replay);
    s.m_IndexBuffer = Get<RGeometryBuffer*>(c, 8);
    s.m_IndexDirty = true;
}

void OnShader(SReplay& replay, const uint8_t* c)
{
    SDrawState& s = *State(replay);
    static const uint32_t stages[6] = {EStage::VERTEX,   EStage::PIXEL,  EStage::COMPUTE,
                                       EStage::GEOMETRY, EStage::DOMAIN, EStage::HULL};
    const uint32_t opcode = Get<uint32_t>(c, 4);
    s.m_Shaders[stages[opcode - ERCommand::SetVertexShader]] = Get<RShaderModule*>(c, 8);
    s.m_PipelineDirty = true;
}

void OnSamplers(SReplay& replay, const uint8_t* c)
{
    SDrawState& s = *State(replay);
    const uint32_t stage = s_GroupStage[Get<uint32_t>(c, 4) - ERCommand::SetSamplersVS];
    const uint32_t count = std::min<uint32_t>(Get<uint32_t>(c, 8), (Get<uint32_t>(c, 0) - 16) / 8);
    for (uint32_t i = 0; i < count && i < SAMPLER_SLOTS; ++i)
        s.m_Samplers[stage][i] = Get<VkSampler>(c, 16 + 8 * i);
    if (stage == EStage::COMPUTE)
        s.m_ComputeDescriptorsDirty = true;
    else
        s.m_DescriptorsDirty = true;
}

void OnResources(SReplay& replay, const uint8_t* c)
{
    SDrawState& s = *State(replay);
    const uint32_t stage = s_GroupStage[Get<uint32_t>(c, 4) - ERCommand::SetShaderResourcesVS];
    const uint32_t count = std::min<uint32_t>(Get<uint32_t>(c, 8), (Get<uint32_t>(c, 0) - 16) / 8);
    for (uint32_t i = 0; i < count && i < IMAGE_SLOTS; ++i)
        s.m_Resources[stage][i] = Get<RResourceView*>(c, 16 + 8 * i);
    if (stage == EStage::COMPUTE)
        s.m_ComputeDescriptorsDirty = true;
    else
        s.m_DescriptorsDirty = true;
}

void OnConstantBuffer(SReplay& replay, const uint8_t* c)
{
    SDrawState& s = *State(replay);
    const uint32_t stage = s_GroupStage[Get<uint32_t>(c, 4) - ERCommand::SetConstantBufferVS];
    const uint32_t slot = Get<uint32_t>(c, 8);
    if (slot >= CONSTANT_SLOTS)
        return;
    s.m_Constants[stage][slot] = Get<RUniformBuffer*>(c, 16);
    if (stage == EStage::COMPUTE)
        s.m_ComputeDescriptorsDirty = true;
    else
        s.m_DescriptorsDirty = true;
}

void OnComputeTargets(SReplay& replay, const uint8_t* c)
{
    SDrawState& s = *State(replay);
    const uint32_t first = Get<uint32_t>(c, 8);
    const uint32_t count = Get<uint32_t>(c, 16);
    if (uint64_t(24) + 12ull * count > Get<uint32_t>(c, 0))
        return;
    for (uint32_t i = 0; i < count; ++i)
        if (first + i < ACCESS_SLOTS)
            s.m_Access[first + i] = Get<RResourceView*>(c, 24 + 8 * i);
    s.m_ComputeDescriptorsDirty = true;
}

void OnDraw(SReplay& replay, const uint8_t* c)
{
    if (!PrepareDraw(replay, false))
        return;
    const uint32_t opcode = Get<uint32_t>(c, 4);
    if (opcode == ERCommand::Draw)
        vkCmdDraw(replay.m_Commands, Get<uint32_t>(c, 8), 1, Get<uint32_t>(c, 12), 0);
    else
        vkCmdDraw(replay.m_Commands, Get<uint32_t>(c, 8), Get<uint32_t>(c, 12), Get<uint32_t>(c, 16),
                  Get<uint32_t>(c, 20));
}

void OnDrawIndexed(SReplay& replay, const uint8_t* c)
{
    if (!PrepareDraw(replay, true))
        return;
    const uint32_t opcode = Get<uint32_t>(c, 4);
    if (opcode == ERCommand::DrawIndexed)
        vkCmdDrawIndexed(replay.m_Commands, Get<uint32_t>(c, 8), 1, Get<uint32_t>(c, 12), Get<int32_t>(c, 16), 0);
    else
        vkCmdDrawIndexed(replay.m_Commands, Get<uint32_t>(c, 8), Get<uint32_t>(c, 12), Get<uint32_t>(c, 16),
                         Get<int32_t>(c, 20), Get<uint32_t>(c, 24));
}

void OnDispatch(SReplay& replay, const uint8_t* c)
{
    SDrawState* s = State(replay);
    if (s == nullptr || s->m_Shaders[EStage::COMPUTE] == nullptr || Cache().m_Layout == VK_NULL_HANDLE)
        return;
    EndRendering(replay);
    PrepareReads(replay, *s, true);
    SPipelineKey key;
    std::memset(&key, 0, sizeof(key));
    key.m_Compute = s->m_Shaders[EStage::COMPUTE]->m_Serial;
    const VkPipeline pipeline = FindPipeline(key, *s, true);
    if (pipeline == VK_NULL_HANDLE)
        return;
    vkCmdBindPipeline(replay.m_Commands, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline);
    WriteDescriptors(replay, *s, VK_PIPELINE_BIND_POINT_COMPUTE);
    s->m_ComputeDescriptorsDirty = false;
    vkCmdDispatch(replay.m_Commands, Get<uint32_t>(c, 8), Get<uint32_t>(c, 12), Get<uint32_t>(c, 16));
    // Later draws read what the dispatch wrote.
    FullBarrier(replay.m_Commands);
}

void OnGenerateMips(SReplay& replay, const uint8_t* c)
{
    RResourceView* view = Get<RResourceView*>(c, 8);
    if (view == nullptr || view->m_Image == nullptr)
        return;
    RVkImage& image = LayoutOwner(*view->m_Image);
    if (image.m_Levels < 2 || image.m_Aspect != VK_IMAGE_ASPECT_COLOR_BIT)
        return;
    VkFormatProperties props{};
    vkGetPhysicalDeviceFormatProperties(Vk().m_Physical, image.m_Format, &props);
    const VkFormatFeatureFlags needed = VK_FORMAT_FEATURE_BLIT_SRC_BIT | VK_FORMAT_FEATURE_BLIT_DST_BIT |
                                        VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
    if ((props.optimalTilingFeatures & needed) != needed) {
        LOG_LINE(Log::ELevel::WARN, "Renderer", "Mip levels of format %d cannot be made by blits; skipped.\n",
                 static_cast<int>(image.m_Format));
        return;
    }
    EndRendering(replay);
    TransitionImage(replay.m_Commands, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    auto barrier = [&](uint32_t level, uint32_t count, VkImageLayout from, VkImageLayout to) {
        VkImageMemoryBarrier2 b{};
        b.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2;
        b.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
        b.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
        b.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
        b.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
        b.oldLayout = from;
        b.newLayout = to;
        b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.image = image.m_Image;
        b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, level, count, 0, image.m_Layers};
        VkDependencyInfo d{};
        d.sType = VK_STRUCTURE_TYPE_DEPENDENCY_INFO;
        d.imageMemoryBarrierCount = 1;
        d.pImageMemoryBarriers = &b;
        vkCmdPipelineBarrier2(replay.m_Commands, &d);
    };
    int32_t width = static_cast<int32_t>(image.m_Width), height = static_cast<int32_t>(image.m_Height);
    for (uint32_t level = 1; level < image.m_Levels; ++level) {
        barrier(level - 1, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        const int32_t nextWidth = std::max(width / 2, 1), nextHeight = std::max(height / 2, 1);
        VkImageBlit blit{};
        blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level - 1, 0, image.m_Layers};
        blit.srcOffsets[1] = {width, height, 1};
        blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, image.m_Layers};
        blit.dstOffsets[1] = {nextWidth, nextHeight, 1};
        vkCmdBlitImage(replay.m_Commands, image.m_Image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, image.m_Image,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_LINEAR);
        width = nextWidth;
        height = nextHeight;
    }
    barrier(0, image.m_Levels - 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    barrier(image.m_Levels - 1, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    image.m_Layout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
}

} // namespace

void InstallDrawHandlers()
{
    SetReplayHandler(ERCommand::SetRasterizerState, &OnRasterizer);
    SetReplayHandler(ERCommand::SetBlendState, &OnBlend);
    SetReplayHandler(ERCommand::SetDepthStencilState, &OnDepthStencil);
    SetReplayHandler(ERCommand::SetVertexBuffer, &OnVertexBuffer);
    SetReplayHandler(ERCommand::SetInputLayout, &OnInputLayout);
    SetReplayHandler(ERCommand::SetTopology, &OnTopology);
    SetReplayHandler(ERCommand::SetIndexBuffer, &OnIndexBuffer);
    for (uint32_t op = ERCommand::SetVertexShader; op <= ERCommand::SetHullShader; ++op)
        SetReplayHandler(op, &OnShader);
    for (uint32_t i = 0; i < 6; ++i) {
        SetReplayHandler(ERCommand::SetSamplersVS + i, &OnSamplers);
        SetReplayHandler(ERCommand::SetShaderResourcesVS + i, &OnResources);
        SetReplayHandler(ERCommand::SetConstantBufferVS + i, &OnConstantBuffer);
    }
    SetReplayHandler(ERCommand::SetComputeTargets, &OnComputeTargets);
    SetReplayHandler(ERCommand::Draw, &OnDraw);
    SetReplayHandler(ERCommand::DrawInstanced, &OnDraw);
    SetReplayHandler(ERCommand::DrawIndexed, &OnDrawIndexed);
    SetReplayHandler(ERCommand::DrawIndexedInstanced, &OnDrawIndexed);
    SetReplayHandler(ERCommand::Dispatch, &OnDispatch);
    SetReplayHandler(ERCommand::GenerateMips, &OnGenerateMips);
}

void BeginDrawReplay(SReplay& replay)
{
    SPipelineCache& cache = Cache();
    const uint32_t queue = replay.m_QueueIndex & 1;
    replay.m_Draw = new SDrawState;
    DefaultStates(*replay.m_Draw);
    replay.m_Draw->m_Queue = queue;
    if (!CreateLayouts())
        return;
    // The queue's previous submission has finished: its descriptor sets are free.
    for (VkDescriptorPool pool : cache.m_Pools[queue])
        vkResetDescriptorPool(Vk().m_Device, pool, 0);
    cache.m_PoolInUse[queue] = 0;
}

void TargetsChanged(SReplay& replay)
{
    EndRendering(replay);
    if (replay.m_Draw != nullptr)
        replay.m_Draw->m_PipelineDirty = true;
}

void EndRendering(SReplay& replay)
{
    SDrawState* s = replay.m_Draw;
    if (s == nullptr || !s->m_Rendering)
        return;
    vkCmdEndRendering(replay.m_Commands);
    s->m_Rendering = false;
}

void EndDrawReplay(SReplay& replay)
{
    EndRendering(replay);
    delete replay.m_Draw;
    replay.m_Draw = nullptr;
}

void ClearDrawState(SReplay& replay)
{
    SDrawState* s = replay.m_Draw;
    if (s == nullptr)
        return;
    EndRendering(replay);
    const uint32_t queue = s->m_Queue;
    *s = SDrawState{};
    DefaultStates(*s);
    s->m_Queue = queue;
}

void ForgetPipelines(uint64_t serial)
{
    SPipelineCache& cache = Cache();
    for (auto it = cache.m_Pipelines.begin(); it != cache.m_Pipelines.end();) {
        const SPipelineKey& key = it->first;
        bool uses = key.m_Layout == serial || key.m_Compute == serial;
        for (uint64_t shader : key.m_Shaders)
            uses = uses || shader == serial;
        if (uses) {
            if (it->second != VK_NULL_HANDLE && Vk().m_Device != VK_NULL_HANDLE)
                vkDestroyPipeline(Vk().m_Device, it->second, nullptr);
            it = cache.m_Pipelines.erase(it);
        }
        else {
            ++it;
        }
    }
}

uint32_t PipelineCount() { return static_cast<uint32_t>(Cache().m_Pipelines.size()); }

uint64_t PipelineHits() { return Cache().m_Hits; }

void DestroyPipelineObjects()
{
    SPipelineCache& cache = Cache();
    VkDevice device = Vk().m_Device;
    if (device != VK_NULL_HANDLE) {
        for (auto& entry : cache.m_Pipelines)
            if (entry.second != VK_NULL_HANDLE)
                vkDestroyPipeline(device, entry.second, nullptr);
        for (auto& pools : cache.m_Pools)
            for (VkDescriptorPool pool : pools)
                vkDestroyDescriptorPool(device, pool, nullptr);
        if (cache.m_Layout != VK_NULL_HANDLE)
            vkDestroyPipelineLayout(device, cache.m_Layout, nullptr);
        if (cache.m_NullSampler != VK_NULL_HANDLE)
            vkDestroySampler(device, cache.m_NullSampler, nullptr);
        for (VkDescriptorSetLayout& layout : cache.m_SetLayouts)
            if (layout != VK_NULL_HANDLE)
                vkDestroyDescriptorSetLayout(device, layout, nullptr);
    }
    cache.m_Pipelines.clear();
    for (auto& pools : cache.m_Pools)
        pools.clear();
    cache.m_PoolInUse[0] = cache.m_PoolInUse[1] = 0;
    DestroyBuffer(cache.m_NullBuffer);
    DestroyImage(cache.m_NullImage);
    cache.m_NullSampler = VK_NULL_HANDLE;
    cache.m_Layout = VK_NULL_HANDLE;
    for (VkDescriptorSetLayout& layout : cache.m_SetLayouts)
        layout = VK_NULL_HANDLE;
    cache.m_Hits = 0;
}

} // namespace rdx
