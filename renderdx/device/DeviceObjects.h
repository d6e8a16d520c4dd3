#pragma once
// The back end's device records: images with their view (back buffers, depth
// buffers, read-back and window targets) and buffers. Commands carry pointers
// to these records where a command names a view, a texture or a buffer.
#include <vulkan/vulkan.h>

#include <cstdint>

namespace rdx {

/// Anything the front end may drop while recorded commands still use it: it
/// goes on a frame queue's release list and is released once, later.
struct RDeviceObject {
    virtual ~RDeviceObject() = default;
    virtual void Release() = 0;
};

/// A 2D image with one view and its tracked layout. The layout is tracked when
/// commands are translated, which happens in execution order on one queue.
struct RVkImage : RDeviceObject {
    VkImage m_Image = VK_NULL_HANDLE;
    VkDeviceMemory m_Memory = VK_NULL_HANDLE;
    VkImageView m_View = VK_NULL_HANDLE;
    VkFormat m_Format = VK_FORMAT_UNDEFINED;
    VkImageAspectFlags m_Aspect = VK_IMAGE_ASPECT_COLOR_BIT;
    VkImageLayout m_Layout = VK_IMAGE_LAYOUT_UNDEFINED;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_TextureFormat = 255; ///< ETextureFormat id of m_Format
    uint32_t m_Levels = 1;          ///< mip levels and layers its layout covers
    uint32_t m_Layers = 1;
    /// Another view of a parent's image (an sRGB or read-only view): it owns
    /// only its view; the layout lives in the parent.
    RVkImage* m_Parent = nullptr;

    void Release() override;
};

/// The image whose layout a view's commands change.
inline RVkImage& LayoutOwner(RVkImage& image) { return image.m_Parent != nullptr ? *image.m_Parent : image; }

struct RVkBuffer;

/// A view that shaders read or write: an image view over some levels, or a
/// whole buffer (structured or typed shader buffers).
struct RResourceView : RDeviceObject {
    VkImageView m_View = VK_NULL_HANDLE;
    RVkImage* m_Image = nullptr; ///< image whose layout the view reads in
    VkImageAspectFlags m_Aspect = 0;
    RVkBuffer* m_Buffer = nullptr; ///< set for buffer views
    bool m_Storage = false;        ///< an unordered-access view

    void Release() override;
};

/// Creates a device-local 2D image and its view; false (and nothing kept) on failure.
bool CreateImage(RVkImage& image, uint32_t width, uint32_t height, VkFormat format, VkImageUsageFlags usage,
                 VkImageAspectFlags aspect);
/// Frees the image's objects and leaves it empty (safe on an empty image).
void DestroyImage(RVkImage& image);
/// Records a layout change of the whole image, with full access masks.
void TransitionImage(VkCommandBuffer commands, RVkImage& image, VkImageLayout layout);

/// A device buffer with its memory; a host-visible one can be mapped.
struct RVkBuffer {
    VkBuffer m_Buffer = VK_NULL_HANDLE;
    VkDeviceMemory m_Memory = VK_NULL_HANDLE;
    uint64_t m_Size = 0;
    bool m_HostVisible = false;
};

/// A barrier between everything before it on the queue and everything after.
void FullBarrier(VkCommandBuffer commands);

bool CreateBuffer(RVkBuffer& buffer, uint64_t size, VkBufferUsageFlags usage, bool hostVisible);
void DestroyBuffer(RVkBuffer& buffer);

} // namespace rdx

/// A geometry buffer (vertex, index or instance data) as the front end holds it.
/// During a submission m_Mapped holds the address its pending uploads go to.
struct RGeometryBuffer {
    rdx::RVkBuffer m_Buffer;
    uint32_t m_Kind = 0;
    void* m_Mapped = nullptr;
};

/// A shader-readable buffer with its views.
struct RShaderBuffer {
    rdx::RVkBuffer m_Buffer;
    VkBufferView m_ResourceView = VK_NULL_HANDLE;
    VkBufferView m_AccessView = VK_NULL_HANDLE;
    rdx::RResourceView* m_ShaderView = nullptr; ///< what resource slots bind
    rdx::RResourceView* m_UnorderedView = nullptr;
};

namespace rdx {
/// Release of a geometry buffer handle: the buffer, then the handle.
void DestroyGeometryBuffer(RGeometryBuffer* buffer);
/// Release of a shader buffer record: its views first, then the buffer.
void DestroyShaderBuffer(RShaderBuffer* buffer);
} // namespace rdx
