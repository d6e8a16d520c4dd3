// 2D, cube and volume textures: creation with their views, level
// descriptions, updates, clears, read-back and release.
#include "resources/Textures.h"

#include "device/DeviceInfo.h"
#include "device/Slots.h"
#include "device/VkDevice.h"
#include "frame/FrameQueue.h"
#include "resources/Formats.h"
#include "streaming/TextureStreaming.h"
#include "vfsys/Log.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <new>
#include <vector>

namespace rdx {

namespace {

const char* ResultName(VkResult result)
{
    switch (result) {
    case VK_ERROR_OUT_OF_HOST_MEMORY: return "VK_ERROR_OUT_OF_HOST_MEMORY";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "VK_ERROR_OUT_OF_DEVICE_MEMORY";
    case VK_ERROR_FORMAT_NOT_SUPPORTED: return "VK_ERROR_FORMAT_NOT_SUPPORTED";
    case VK_ERROR_INITIALIZATION_FAILED: return "VK_ERROR_INITIALIZATION_FAILED";
    default: return "E_INVALIDARG";
    }
}

const char* ResultText(VkResult result)
{
    switch (result) {
    case VK_ERROR_OUT_OF_HOST_MEMORY: return "out of host memory";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "out of device memory";
    case VK_ERROR_FORMAT_NOT_SUPPORTED: return "the device cannot make this format with these uses";
    default: return "an invalid argument was passed";
    }
}

void LogFailure(const char* operation, const char* format, VkResult result)
{
    if (LOG_ENABLED(Log::ELevel::ERRR, "Renderer"))
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", operation, format, ResultName(result), ResultText(result));
}

bool IsDepthFormat(VkFormat format)
{
    return format == VK_FORMAT_D16_UNORM || format == VK_FORMAT_D32_SFLOAT || format == VK_FORMAT_D24_UNORM_S8_UINT ||
           format == VK_FORMAT_D32_SFLOAT_S8_UINT || format == VK_FORMAT_D16_UNORM_S8_UINT;
}

VkImageAspectFlags DepthAspects(VkFormat format)
{
    if (format == VK_FORMAT_D16_UNORM || format == VK_FORMAT_D32_SFLOAT)
        return VK_IMAGE_ASPECT_DEPTH_BIT;
    return VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
}

bool Supports(VkFormat format, VkImageType type, VkImageUsageFlags usage, VkImageCreateFlags flags)
{
    VkImageFormatProperties props{};
    return vkGetPhysicalDeviceImageFormatProperties(Vk().m_Physical, format, type, VK_IMAGE_TILING_OPTIMAL, usage,
                                                    flags, &props) == VK_SUCCESS;
}

/// The format a texture is made with: the typed view's; D24S8 falls back to
/// D32S8 where the device lacks it.
VkFormat CreationFormat(const SFormatViews& views, VkImageType type, VkImageUsageFlags usage)
{
    VkFormat format = DxgiToVk(views.m_TypedView).m_Format;
    if (format == VK_FORMAT_D24_UNORM_S8_UINT && !Supports(format, type, usage, 0))
        format = VK_FORMAT_D32_SFLOAT_S8_UINT;
    return format;
}

VkImageView MakeView(VkImage image, VkImageViewType type, VkFormat format, VkImageAspectFlags aspect, uint32_t levels,
                     uint32_t layers, bool alphaSwizzle, VkResult& result)
{
    VkImageViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    info.image = image;
    info.viewType = type;
    info.format = format;
    if (alphaSwizzle)
        info.components = {VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO,
                           VK_COMPONENT_SWIZZLE_R};
    info.subresourceRange = {aspect, 0, levels, 0, layers};
    VkImageView view = VK_NULL_HANDLE;
    result = vkCreateImageView(Vk().m_Device, &info, nullptr, &view);
    return result == VK_SUCCESS ? view : VK_NULL_HANDLE;
}

RResourceView* MakeResourceView(RTexture& texture, VkImageViewType type, uint32_t dxgi, VkResult& result,
                                bool storage = false)
{
    SVkFormat target = DxgiToVk(dxgi);
    VkFormat format = target.m_Format;
    VkImageAspectFlags aspect = VK_IMAGE_ASPECT_COLOR_BIT;
    if (IsDepthFormat(texture.m_Image->m_Format)) {
        // Shaders read one part of a depth-stencil image.
        format = texture.m_Image->m_Format;
        aspect =
            target.m_Aspect == VK_IMAGE_ASPECT_STENCIL_BIT ? VK_IMAGE_ASPECT_STENCIL_BIT : VK_IMAGE_ASPECT_DEPTH_BIT;
    }
    const uint32_t levels = storage ? 1 : texture.m_Levels;
    VkImageView view = MakeView(texture.m_Image->m_Image, type, format, aspect, levels, texture.m_Layers,
                                NeedsAlphaSwizzle(dxgi) && !storage, result);
    if (view == VK_NULL_HANDLE)
        return nullptr;
    RResourceView* resource = new (std::nothrow) RResourceView;
    if (resource == nullptr) {
        vkDestroyImageView(Vk().m_Device, view, nullptr);
        return nullptr;
    }
    resource->m_View = view;
    resource->m_Image = texture.m_Image;
    resource->m_Aspect = aspect;
    resource->m_Storage = storage;
    return resource;
}

RVkImage* MakeAlias(RTexture& texture, VkFormat format, VkImageAspectFlags aspect, VkResult& result)
{
    VkImageView view = MakeView(texture.m_Image->m_Image, VK_IMAGE_VIEW_TYPE_2D, format, aspect, 1, 1, false, result);
    if (view == VK_NULL_HANDLE)
        return nullptr;
    RVkImage* alias = new (std::nothrow) RVkImage;
    if (alias == nullptr) {
        vkDestroyImageView(Vk().m_Device, view, nullptr);
        return nullptr;
    }
    *alias = *texture.m_Image;
    alias->m_Memory = VK_NULL_HANDLE;
    alias->m_View = view;
    alias->m_Format = format;
    alias->m_Parent = texture.m_Image;
    return alias;
}

/// Bytes of a row of texels (of 4x4 blocks) as the device stores the texture.
uint64_t DeviceRowBytes(const RTexture& texture, uint32_t width)
{
    if (IsBlockCompressed(texture.m_Format))
        return RowBytes(texture.m_Format, width);
    return uint64_t(width) * (DxgiBitsPerPixel(FormatViews(texture.m_Format).m_TypedView) / 8);
}

/// Transfers rows of caller data into one level (and layer range) of an
/// image, in order with the queue's earlier work.
bool UploadRegion(RTexture& texture, uint32_t level, uint32_t layer, uint32_t layers, VkOffset3D offset,
                  VkExtent3D extent, const void* data, uint64_t rowPitch, uint64_t slicePitch)
{
    const uint64_t rowBytes = DeviceRowBytes(texture, extent.width);
    const uint32_t rows = RowCount(texture.m_Format, extent.height);
    if (rowPitch == 0)
        rowPitch = rowBytes;
    if (rowPitch < rowBytes) {
        LOG_LINE(Log::ELevel::ERRR, "Renderer",
                 "Texture \"%s\": rows of %" PRIu64 " bytes need a row pitch of at least %" PRIu64 " (given %" PRIu64
                 "); update refused.\n",
                 texture.m_Name.c_str(), rowBytes, rowBytes, rowPitch);
        return false;
    }
    if (slicePitch == 0)
        slicePitch = rowPitch * rows;
    const uint64_t slices = uint64_t(extent.depth) * layers;
    const uint64_t bytes = rowBytes * rows * slices;
    if (bytes == 0)
        return true;
    std::lock_guard<std::recursive_mutex> lock(DeviceLock());
    RVkBuffer staging;
    if (!CreateBuffer(staging, bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true))
        return false;
    void* mapped = nullptr;
    bool done = false;
    if (vkMapMemory(Vk().m_Device, staging.m_Memory, 0, VK_WHOLE_SIZE, 0, &mapped) == VK_SUCCESS) {
        uint8_t* out = static_cast<uint8_t*>(mapped);
        const uint8_t* in = static_cast<const uint8_t*>(data);
        for (uint64_t s = 0; s < slices; ++s)
            for (uint32_t r = 0; r < rows; ++r)
                std::memcpy(out + (s * rows + r) * rowBytes, in + s * slicePitch + r * rowPitch,
                            static_cast<size_t>(rowBytes));
        vkUnmapMemory(Vk().m_Device, staging.m_Memory);
        if (VkCommandBuffer commands = BeginOneShot()) {
            FullBarrier(commands);
            RVkImage& image = *texture.m_Image;
            TransitionImage(commands, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
            VkBufferImageCopy region{};
            region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, layer, layers};
            region.imageOffset = offset;
            region.imageExtent = extent;
            vkCmdCopyBufferToImage(commands, staging.m_Buffer, image.m_Image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                                   &region);
            TransitionImage(commands, image, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
            done = EndOneShot(commands);
        }
    }
    DestroyBuffer(staging);
    return done;
}

uint32_t LevelSize(uint32_t size, uint32_t level)
{
    const uint32_t shifted = level < 32 ? size >> level : 0;
    return shifted == 0 ? 1 : shifted;
}

struct SCreateNames {
    const char* m_Operation;
    const char* m_Create;
    const char* m_Srv;
    const char* m_SrgbSrv;
};

RTexture* CreateTexture(const RTextureDesc* desc, uint32_t dimension)
{
    static const SCreateNames names[3] = {
        {"SRendererAPI::RCreateTexture2D", "Failed to create 2D texture (%s / %s)\n",
         "Failed to create SRV for 2D texture (%s / %s)\n", "Failed to create srgb SRV for 2D texture (%s / %s)\n"},
        {"SRendererAPI::RCreateTextureCube", "Failed to create cube texture (%s / %s)\n",
         "Failed to create cube texture SRV (%s / %s)\n", "Failed to create cube texture srgb SRV (%s / %s)\n"},
        {"SRendererAPI::RCreateTexture3D", "Failed to create 3D texture (%s / %s)\n",
         "Failed to create 3D texture SRV (%s / %s)\n", "Failed to create 3D texture srgb SRV (%s / %s)\n"},
    };
    const SCreateNames& n = names[dimension];
    if (desc == nullptr || !HasDevice())
        return nullptr;
    RTexture* texture = new (std::nothrow) RTexture;
    if (texture == nullptr)
        return nullptr;
    const uint32_t kind = desc->m_Flags & 0xFFFF;
    const bool access = Vk().m_FeatureLevel >= FEATURE_LEVEL_11_0 && (desc->m_Flags & 0x200000) != 0;
    const uint32_t chain = TextureLevelCount(desc->m_Width, desc->m_Height);
    uint32_t levels = desc->m_LevelCount == 0 ? chain : std::min(desc->m_LevelCount, chain);
    if (dimension == 2)
        levels = desc->m_LevelCount == 0
                     ? TextureLevelCount(std::max(desc->m_Width, desc->m_Depth), desc->m_Height)
                     : std::min(desc->m_LevelCount,
                                TextureLevelCount(std::max(desc->m_Width, desc->m_Depth), desc->m_Height));
    texture->m_Width = desc->m_Width;
    texture->m_Height = desc->m_Height;
    texture->m_Depth = dimension == 2 ? std::max(desc->m_Depth, 1u) : 1;
    texture->m_Levels = levels;
    texture->m_Layers = dimension == 1 ? 6 : 1;
    texture->m_Cube = dimension == 1;
    texture->m_Format = desc->m_Format;
    texture->m_Kind = kind;
    texture->m_ResourceKind = dimension == 2 ? 4 : 3;
    texture->m_GenerateMips =
        kind == ETextureKind::RENDER_TARGET && (dimension == 2 ? desc->m_LevelCount > 1 : levels > 1);
    texture->m_Name.assign(desc->m_Name != nullptr ? desc->m_Name : "");

    const SFormatViews views = FormatViews(desc->m_Format);
    texture->m_DxgiFormat = views.m_Resource;
    const VkImageType type = dimension == 2 ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D;
    VkImageUsageFlags usage =
        VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if (kind == ETextureKind::RENDER_TARGET)
        usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (kind == ETextureKind::DEPTH_STENCIL)
        usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    if (access)
        usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    const VkFormat format = views.m_Resource != 0 ? CreationFormat(views, type, usage) : VK_FORMAT_UNDEFINED;
    VkImageCreateFlags flags = texture->m_Cube ? VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT : 0;
    const VkFormat shaderFormat = DxgiToVk(views.m_ShaderView).m_Format;
    if (!IsDepthFormat(format) && ((views.m_SrgbView != 0) || shaderFormat != format))
        flags |= VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT;

    VkResult result = VK_ERROR_FORMAT_NOT_SUPPORTED;
    RVkImage* image = new (std::nothrow) RVkImage;
    bool made = image != nullptr && format != VK_FORMAT_UNDEFINED && levels != 0 && texture->m_Depth != 0;
    if (made) {
        VkImageCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
        info.flags = flags;
        info.imageType = type;
        info.format = format;
        info.extent = {desc->m_Width, desc->m_Height, texture->m_Depth};
        info.mipLevels = levels;
        info.arrayLayers = texture->m_Layers;
        info.samples = VK_SAMPLE_COUNT_1_BIT;
        info.tiling = VK_IMAGE_TILING_OPTIMAL;
        info.usage = usage;
        info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        VkImageFormatProperties props{};
        result =
            vkGetPhysicalDeviceImageFormatProperties(Vk().m_Physical, format, type, info.tiling, usage, flags, &props);
        if (result == VK_SUCCESS &&
            (props.maxExtent.width < info.extent.width || props.maxExtent.height < info.extent.height ||
             props.maxExtent.depth < info.extent.depth || props.maxMipLevels < levels))
            result = VK_ERROR_FORMAT_NOT_SUPPORTED;
        if (result == VK_SUCCESS)
            result = vkCreateImage(Vk().m_Device, &info, nullptr, &image->m_Image);
        made = result == VK_SUCCESS;
        if (made) {
            VkMemoryRequirements req{};
            vkGetImageMemoryRequirements(Vk().m_Device, image->m_Image, &req);
            VkMemoryAllocateInfo alloc{};
            alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
            alloc.allocationSize = req.size;
            alloc.memoryTypeIndex = FindMemoryType(req.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
            if (alloc.memoryTypeIndex == UINT32_MAX)
                alloc.memoryTypeIndex = FindMemoryType(req.memoryTypeBits, 0);
            result = alloc.memoryTypeIndex == UINT32_MAX
                         ? VK_ERROR_OUT_OF_DEVICE_MEMORY
                         : vkAllocateMemory(Vk().m_Device, &alloc, nullptr, &image->m_Memory);
            if (result == VK_SUCCESS)
                result = vkBindImageMemory(Vk().m_Device, image->m_Image, image->m_Memory, 0);
            made = result == VK_SUCCESS;
        }
    }
    if (!made) {
        if (image != nullptr)
            DestroyImage(*image);
        delete image;
        LogFailure(n.m_Operation, n.m_Create, result);
        delete texture;
        return nullptr;
    }
    image->m_Format = format;
    image->m_Aspect = IsDepthFormat(format) ? DepthAspects(format) : VkImageAspectFlags(VK_IMAGE_ASPECT_COLOR_BIT);
    image->m_Width = desc->m_Width;
    image->m_Height = desc->m_Height;
    image->m_Levels = levels;
    image->m_Layers = texture->m_Layers;
    image->m_TextureFormat = DxgiToTextureFormat(views.m_Resource);
    texture->m_Image = image;

    const VkImageViewType viewType =
        dimension == 0 ? VK_IMAGE_VIEW_TYPE_2D : (dimension == 1 ? VK_IMAGE_VIEW_TYPE_CUBE : VK_IMAGE_VIEW_TYPE_3D);
    if (kind != ETextureKind::DEPTH_STENCIL) {
        texture->m_ShaderView = MakeResourceView(*texture, viewType, views.m_ShaderView, result);
        if (texture->m_ShaderView == nullptr)
            LogFailure(n.m_Operation, n.m_Srv, result);
        if (views.m_SrgbView != 0) {
            texture->m_SrgbShaderView = MakeResourceView(*texture, viewType, views.m_SrgbView, result);
            if (texture->m_SrgbShaderView == nullptr)
                LogFailure(n.m_Operation, n.m_SrgbSrv, result);
        }
    }
    if (dimension == 0 && kind == ETextureKind::RENDER_TARGET) {
        image->m_View =
            MakeView(image->m_Image, VK_IMAGE_VIEW_TYPE_2D, format, VK_IMAGE_ASPECT_COLOR_BIT, 1, 1, false, result);
        if (image->m_View == VK_NULL_HANDLE)
            LogFailure(n.m_Operation, "Failed to create RTV for 2D texture (%s / %s)\n", result);
        else
            texture->m_TargetView = image;
        if (views.m_SrgbView != 0) {
            texture->m_SrgbTargetView =
                MakeAlias(*texture, DxgiToVk(views.m_SrgbView).m_Format, VK_IMAGE_ASPECT_COLOR_BIT, result);
            if (texture->m_SrgbTargetView == nullptr)
                LogFailure(n.m_Operation, "Failed to create srgb RTV for 2D texture (%s / %s)\n", result);
        }
    }
    if (dimension == 0 && kind == ETextureKind::DEPTH_STENCIL) {
        image->m_View = MakeView(image->m_Image, VK_IMAGE_VIEW_TYPE_2D, format, image->m_Aspect, 1, 1, false, result);
        if (image->m_View == VK_NULL_HANDLE)
            LogFailure(n.m_Operation, "Failed to create DSV (%s / %s)\n", result);
        else
            texture->m_DepthView = image;
        if (Vk().m_FeatureLevel >= FEATURE_LEVEL_11_0) {
            texture->m_ReadOnlyDepthView = MakeAlias(*texture, format, image->m_Aspect, result);
            if (texture->m_ReadOnlyDepthView == nullptr)
                LogFailure(n.m_Operation, "Failed to create readonly DSV (%s / %s)\n", result);
        }
        texture->m_ShaderView = MakeResourceView(*texture, viewType, views.m_ShaderView, result);
        if (texture->m_ShaderView == nullptr)
            LogFailure(n.m_Operation, "Failed to create SRV for 2D depth texture (%s / %s)\n", result);
    }
    if (access && dimension == 0) {
        texture->m_AccessView = MakeResourceView(*texture, VK_IMAGE_VIEW_TYPE_2D, views.m_TypedView, result, true);
        if (texture->m_AccessView == nullptr)
            LogFailure(n.m_Operation, "Failed to create UAV for 2D texture (%s / %s)\n", result);
    }
    texture->m_CurrentShaderView = texture->m_ShaderView;
    texture->m_CurrentColourView =
        texture->m_SrgbShaderView != nullptr ? texture->m_SrgbShaderView : texture->m_ShaderView;

    // Initial data: one entry per level (cube: the six faces one after another per level).
    if (desc->m_InitialData != nullptr && dimension != 2 && !IsDepthFormat(format)) {
        const RTextureInitialData* entries = static_cast<const RTextureInitialData*>(desc->m_InitialData);
        for (uint32_t level = 0; level < levels; ++level) {
            const RTextureInitialData& entry = entries[level];
            if (entry.m_Data == nullptr)
                continue;
            const VkExtent3D extent{LevelSize(desc->m_Width, level), LevelSize(desc->m_Height, level), 1};
            UploadRegion(*texture, level, 0, texture->m_Layers, VkOffset3D{0, 0, 0}, extent, entry.m_Data,
                         entry.m_RowPitch, entry.m_SlicePitch);
        }
    }
    return texture;
}

void ReleaseViews(RTexture& texture)
{
    RDeviceObject* objects[] = {texture.m_ShaderView, texture.m_SrgbShaderView, texture.m_SrgbTargetView,
                                texture.m_ReadOnlyDepthView, texture.m_AccessView};
    for (RDeviceObject* object : objects)
        if (object != nullptr)
            DeferRelease(object);
    // The target and depth views are the image itself.
    if (texture.m_Image != nullptr)
        DeferRelease(texture.m_Image);
}

int32_t ReleaseTexture(RTexture** texture)
{
    if (texture == nullptr || *texture == nullptr)
        return 0;
    RTexture* record = *texture;
    if (record->m_StreamEntry != nullptr)
        DeleteStreamEntry(record);
    if (record->m_Streamed != nullptr) {
        RTexture* streamed = record->m_Streamed;
        record->m_Streamed = nullptr;
        ReleaseTexture(&streamed);
    }
    ReleaseViews(*record);
    delete record;
    *texture = nullptr;
    return 0;
}

void FillLevelDesc(RLevelDesc* out, const RTexture* texture, uint32_t level, uint32_t dimension)
{
    if (out == nullptr)
        return;
    *out = RLevelDesc{};
    if (texture == nullptr)
        return;
    const uint32_t format = DxgiToTextureFormat(texture->m_DxgiFormat);
    const uint32_t minimum = IsBlockCompressed(format) ? 4 : 1;
    out->m_Width = std::max(level < 32 ? texture->m_Width >> level : 0, minimum);
    out->m_Height = std::max(level < 32 ? texture->m_Height >> level : 0, minimum);
    out->m_Depth = dimension == 0 ? 1 : (dimension == 1 ? 6 : LevelSize(texture->m_Depth, level));
    out->m_Format = format;
    out->m_LevelCount = texture->m_Levels;
    // The width and height are already the level's: shifting them again would
    // report a fraction of the level.
    out->m_ByteSize = RGetSurfaceSize(format, out->m_Width, out->m_Height);
}

/// Checks a rectangle against a level; false (logged) when it lies outside.
bool LevelRegion(const RTexture& texture, uint32_t level, const RRect* rect, VkOffset3D& offset, VkExtent3D& extent)
{
    const uint32_t width = LevelSize(texture.m_Width, level), height = LevelSize(texture.m_Height, level);
    if (rect == nullptr) {
        offset = {0, 0, 0};
        extent = {width, height, 1};
        return true;
    }
    if (rect->m_Left < 0 || rect->m_Top < 0 || rect->m_Right <= rect->m_Left || rect->m_Bottom <= rect->m_Top ||
        static_cast<uint32_t>(rect->m_Right) > width || static_cast<uint32_t>(rect->m_Bottom) > height) {
        LOG_LINE(Log::ELevel::ERRR, "Renderer",
                 "Update rectangle (%d,%d)-(%d,%d) lies outside level %u (%ux%u) of \"%s\"; refused.\n", rect->m_Left,
                 rect->m_Top, rect->m_Right, rect->m_Bottom, level, width, height, texture.m_Name.c_str());
        return false;
    }
    offset = {rect->m_Left, rect->m_Top, 0};
    extent = {static_cast<uint32_t>(rect->m_Right - rect->m_Left), static_cast<uint32_t>(rect->m_Bottom - rect->m_Top),
              1};
    return true;
}

void ClearTexture(RTexture& texture)
{
    std::lock_guard<std::recursive_mutex> lock(DeviceLock());
    RVkImage& image = *texture.m_Image;
    VkFormatProperties props{};
    vkGetPhysicalDeviceFormatProperties(Vk().m_Physical, image.m_Format, &props);
    const bool depth = IsDepthFormat(image.m_Format);
    // Colour clears need a format that can be a target; compressed ones cannot.
    if (!depth && (props.optimalTilingFeatures & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT) == 0)
        return;
    VkCommandBuffer commands = BeginOneShot();
    if (commands == VK_NULL_HANDLE)
        return;
    FullBarrier(commands);
    TransitionImage(commands, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    const VkImageSubresourceRange range{image.m_Aspect, 0, texture.m_DepthView != nullptr ? 1u : image.m_Levels, 0,
                                        image.m_Layers};
    if (depth) {
        const VkClearDepthStencilValue value{1.0f, 0};
        vkCmdClearDepthStencilImage(commands, image.m_Image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &value, 1, &range);
    }
    else {
        const VkClearColorValue value{};
        const VkImageSubresourceRange first{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdClearColorImage(commands, image.m_Image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &value, 1, &first);
    }
    EndOneShot(commands);
}

} // namespace

uint32_t TextureLevelCount(uint32_t width, uint32_t height)
{
    uint32_t size = std::max(width, height), levels = 0;
    while (size != 0) {
        ++levels;
        size >>= 1;
    }
    return levels;
}

uint32_t RGetSurfaceSize(uint32_t format, uint32_t width, uint32_t height)
{
    const uint64_t bytes = SurfaceBytes(format, width, height);
    if (bytes > UINT32_MAX) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "SRendererAPI::RGetSurfaceSize",
                 "A %ux%u surface of format %u needs %" PRIu64 " bytes, beyond 32 bits.\n", width, height, format,
                 bytes);
        return 0;
    }
    return static_cast<uint32_t>(bytes);
}

uint32_t RGetSurfaceLevelSize(uint32_t format, uint32_t width, uint32_t height, uint32_t level)
{
    return RGetSurfaceSize(format, LevelSize(width, level), LevelSize(height, level));
}

RTexture* RCreateTexture2D(const RTextureDesc* desc) { return CreateTexture(desc, 0); }

RTexture* RCreateTextureCube(const RTextureDesc* desc) { return CreateTexture(desc, 1); }

RTexture* RCreateTexture3D(const RTextureDesc* desc) { return CreateTexture(desc, 2); }

int32_t RReleaseTexture(RTexture** texture) { return ReleaseTexture(texture); }

void RGetTexture2DLevelDesc(RLevelDesc* out, RTexture* texture, uint32_t level)
{
    FillLevelDesc(out, texture, level, 0);
}

void RGetTextureCubeLevelDesc(RLevelDesc* out, RTexture* texture, uint32_t level)
{
    FillLevelDesc(out, texture, level, 1);
}

void RGetTexture3DLevelDesc(RLevelDesc* out, RTexture* texture, uint32_t level)
{
    FillLevelDesc(out, texture, level, 2);
}

void RUpdateTexture2D(RTexture* texture, uint32_t level, const RRect* destination, const void* data, uint32_t rowPitch,
                      const RRect*, uint32_t)
{
    if (texture == nullptr || texture->m_Image == nullptr)
        return;
    if (data == nullptr) {
        ClearTexture(*texture);
        return;
    }
    if (level >= texture->m_Levels) {
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "Update of level %u of \"%s\" (%u levels) refused.\n", level,
                 texture->m_Name.c_str(), texture->m_Levels);
        return;
    }
    VkOffset3D offset;
    VkExtent3D extent;
    if (texture->m_Kind == ETextureKind::DYNAMIC) {
        // A dynamic texture takes a whole level, and only in its own row pitch.
        const uint64_t mappedPitch = DeviceRowBytes(*texture, LevelSize(texture->m_Width, level));
        if (rowPitch != mappedPitch)
            return;
        LevelRegion(*texture, level, nullptr, offset, extent);
    }
    else if (!LevelRegion(*texture, level, destination, offset, extent)) {
        return;
    }
    UploadRegion(*texture, level, 0, 1, offset, extent, data, rowPitch, 0);
}

void RUpdateTextureCube(RTexture* texture, uint32_t face, uint32_t level, const RRect* destination, const void* data,
                        uint32_t rowPitch)
{
    if (texture == nullptr || texture->m_Image == nullptr || data == nullptr)
        return;
    if (face >= texture->m_Layers || level >= texture->m_Levels) {
        LOG_LINE(Log::ELevel::ERRR, "Renderer", "Update of face %u level %u of \"%s\" refused.\n", face, level,
                 texture->m_Name.c_str());
        return;
    }
    VkOffset3D offset;
    VkExtent3D extent;
    if (LevelRegion(*texture, level, destination, offset, extent))
        UploadRegion(*texture, level, face, 1, offset, extent, data, rowPitch, 0);
}

void RUpdateTexture3D(RTexture* texture, uint32_t, const RBox* box, const void* data, uint32_t rowPitch,
                      uint32_t slicePitch)
{
    if (texture == nullptr || texture->m_Image == nullptr || data == nullptr)
        return;
    VkOffset3D offset{0, 0, 0};
    VkExtent3D extent{texture->m_Width, texture->m_Height, texture->m_Depth};
    if (box != nullptr) {
        if (box->m_Right <= box->m_Left || box->m_Bottom <= box->m_Top || box->m_Back <= box->m_Front ||
            box->m_Right > texture->m_Width || box->m_Bottom > texture->m_Height || box->m_Back > texture->m_Depth) {
            LOG_LINE(Log::ELevel::ERRR, "Renderer", "Update box outside the volume \"%s\"; refused.\n",
                     texture->m_Name.c_str());
            return;
        }
        offset = {static_cast<int32_t>(box->m_Left), static_cast<int32_t>(box->m_Top),
                  static_cast<int32_t>(box->m_Front)};
        extent = {box->m_Right - box->m_Left, box->m_Bottom - box->m_Top, box->m_Back - box->m_Front};
    }
    UploadRegion(*texture, 0, 0, 1, offset, extent, data, rowPitch, slicePitch);
}

bool RReadTexture2D(RTexture* texture, void* destination, uint32_t texelsPerRow, uint32_t rowCount,
                    uint32_t bitsPerTexel, uint32_t rowPitch)
{
    if (texture == nullptr || texture->m_Image == nullptr || destination == nullptr || bitsPerTexel < 8)
        return false;
    RVkImage& image = *texture->m_Image;
    const uint32_t texelBytes = DxgiBitsPerPixel(FormatViews(texture->m_Format).m_TypedView) / 8;
    uint32_t sourceBytes = FormatById(DxgiToTextureFormat(texture->m_DxgiFormat)).m_Bits / 8;
    if (sourceBytes == 0)
        sourceBytes = texelBytes;
    if (image.m_Aspect != VK_IMAGE_ASPECT_COLOR_BIT || IsBlockCompressed(texture->m_Format) || texelBytes == 0) {
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", "SRendererAPI::RReadTexture2D",
                 "\"%s\" cannot be read back texel by texel.\n", texture->m_Name.c_str());
        return false;
    }
    const uint64_t bytes = uint64_t(texture->m_Width) * texture->m_Height * texelBytes;
    std::lock_guard<std::recursive_mutex> lock(DeviceLock());
    RVkBuffer staging;
    if (bytes == 0 || !CreateBuffer(staging, bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true))
        return false;
    bool done = false;
    if (VkCommandBuffer commands = BeginOneShot()) {
        FullBarrier(commands);
        const VkImageLayout before = image.m_Layout;
        TransitionImage(commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {texture->m_Width, texture->m_Height, 1};
        vkCmdCopyImageToBuffer(commands, image.m_Image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, staging.m_Buffer, 1,
                               &region);
        if (before != VK_IMAGE_LAYOUT_UNDEFINED && before != VK_IMAGE_LAYOUT_PREINITIALIZED)
            TransitionImage(commands, image, before);
        FullBarrier(commands);
        done = EndOneShot(commands);
    }
    void* mapped = nullptr;
    if (done && vkMapMemory(Vk().m_Device, staging.m_Memory, 0, VK_WHOLE_SIZE, 0, &mapped) == VK_SUCCESS) {
        const uint32_t dstBytes = bitsPerTexel / 8;
        const uint64_t pitch = rowPitch != 0 ? rowPitch : uint64_t(texelsPerRow) * dstBytes;
        const uint32_t each = std::min(std::min(sourceBytes, texelBytes), dstBytes);
        const uint32_t rows = std::min(rowCount, texture->m_Height);
        const uint32_t columns = std::min(texelsPerRow, texture->m_Width);
        const uint8_t* in = static_cast<const uint8_t*>(mapped);
        uint8_t* out = static_cast<uint8_t*>(destination);
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < columns; ++x)
                std::memcpy(out + y * pitch + uint64_t(x) * dstBytes,
                            in + (uint64_t(y) * texture->m_Width + x) * texelBytes, each);
        vkUnmapMemory(Vk().m_Device, staging.m_Memory);
    }
    else {
        done = false;
    }
    DestroyBuffer(staging);
    return done;
}

} // namespace rdx
