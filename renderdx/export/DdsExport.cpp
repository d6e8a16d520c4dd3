// DDS export of textures.
#include "export/DdsExport.h"

#include "device/DeviceObjects.h"
#include "device/VkDevice.h"
#include "resources/Formats.h"
#include "resources/Textures.h"
#include "vfsys/Log.h"
#include "vfsys/fs/File.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/WholeFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace rdx {

namespace {

constexpr uint32_t FourCc(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

constexpr uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40,
                   DDPF_LUMINANCE = 0x20000;

struct SPixelFormat {
    uint32_t m_Dxgi;
    uint32_t m_Flags;
    uint32_t m_FourCc;
    uint32_t m_Bits;
    uint32_t m_Masks[4];
};

// The DXGI formats with a pixel format of their own; the others go with the extension header.
const SPixelFormat PIXEL_FORMATS[] = {
    {2, DDPF_FOURCC, 116, 0, {}},
    {10, DDPF_FOURCC, 113, 0, {}},
    {11, DDPF_FOURCC, 36, 0, {}},
    {13, DDPF_FOURCC, 110, 0, {}},
    {16, DDPF_FOURCC, 115, 0, {}},
    {34, DDPF_FOURCC, 112, 0, {}},
    {41, DDPF_FOURCC, 114, 0, {}},
    {54, DDPF_FOURCC, 111, 0, {}},
    {28, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, {0xff, 0xff00, 0xff0000, 0xff000000}},
    {35, DDPF_RGB, 0, 32, {0xffff, 0xffff0000, 0, 0}},
    {49, DDPF_LUMINANCE | DDPF_ALPHAPIXELS, 0, 16, {0xff, 0, 0, 0xff00}},
    {56, DDPF_LUMINANCE, 0, 16, {0xffff, 0, 0, 0}},
    {61, DDPF_LUMINANCE, 0, 8, {0xff, 0, 0, 0}},
    {65, DDPF_ALPHA, 0, 8, {0, 0, 0, 0xff}},
    {68, DDPF_FOURCC, FourCc("RGBG"), 0, {}},
    {69, DDPF_FOURCC, FourCc("GRGB"), 0, {}},
    {71, DDPF_FOURCC, FourCc("DXT1"), 0, {}},
    {74, DDPF_FOURCC, FourCc("DXT3"), 0, {}},
    {77, DDPF_FOURCC, FourCc("DXT5"), 0, {}},
    {80, DDPF_FOURCC, FourCc("BC4U"), 0, {}},
    {81, DDPF_FOURCC, FourCc("BC4S"), 0, {}},
    {83, DDPF_FOURCC, FourCc("BC5U"), 0, {}},
    {84, DDPF_FOURCC, FourCc("BC5S"), 0, {}},
    {85, DDPF_RGB, 0, 16, {0xf800, 0x7e0, 0x1f, 0}},
    {86, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, {0x7c00, 0x3e0, 0x1f, 0x8000}},
    {87, DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, {0xff0000, 0xff00, 0xff, 0xff000000}},
    {88, DDPF_RGB, 0, 32, {0xff0000, 0xff00, 0xff, 0}},
};

bool BlockCompressedDxgi(uint32_t f) { return (f >= 70 && f <= 84) || (f >= 94 && f <= 99); }

void Put32(uint8_t* out, uint32_t offset, uint32_t value) { std::memcpy(out + offset, &value, 4); }

/// Reads level 0, layer 0 of the image into `out`, rows of `rowBytes` one after another.
bool ReadTopLevel(RTexture& texture, std::vector<uint8_t>& out, uint64_t& rowBytes, uint32_t& rows)
{
    RVkImage& image = *texture.m_Image;
    rowBytes = RowBytes(texture.m_Format, texture.m_Width);
    if (!IsBlockCompressed(texture.m_Format))
        rowBytes = uint64_t(texture.m_Width) * (DxgiBitsPerPixel(FormatViews(texture.m_Format).m_TypedView) / 8);
    rows = RowCount(texture.m_Format, texture.m_Height);
    const uint64_t bytes = rowBytes * rows;
    if (bytes == 0 || bytes > SIZE_MAX)
        return false;
    std::lock_guard<std::recursive_mutex> lock(DeviceLock());
    RVkBuffer staging;
    if (!CreateBuffer(staging, bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true))
        return false;
    bool done = false;
    if (VkCommandBuffer commands = BeginOneShot()) {
        FullBarrier(commands);
        const VkImageLayout before = image.m_Layout;
        TransitionImage(commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        VkBufferImageCopy region{};
        // Depth-stencil images give their depth part.
        const VkImageAspectFlags aspect =
            (image.m_Aspect & VK_IMAGE_ASPECT_DEPTH_BIT) != 0 ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
        region.imageSubresource = {aspect, 0, 0, 1};
        region.imageExtent = {texture.m_Width, texture.m_Height, 1};
        vkCmdCopyImageToBuffer(commands, image.m_Image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, staging.m_Buffer, 1,
                               &region);
        if (before != VK_IMAGE_LAYOUT_UNDEFINED && before != VK_IMAGE_LAYOUT_PREINITIALIZED)
            TransitionImage(commands, image, before);
        FullBarrier(commands);
        done = EndOneShot(commands);
    }
    void* mapped = nullptr;
    if (done && vkMapMemory(Vk().m_Device, staging.m_Memory, 0, VK_WHOLE_SIZE, 0, &mapped) == VK_SUCCESS) {
        out.assign(static_cast<const uint8_t*>(mapped), static_cast<const uint8_t*>(mapped) + bytes);
        vkUnmapMemory(Vk().m_Device, staging.m_Memory);
    }
    else {
        done = false;
    }
    DestroyBuffer(staging);
    return done;
}

/// Moves the finished temporary file over the target.
bool ReplaceFile(const std::string& temporary, const char* path)
{
    const ksl::string_base<char> native = fs::full_path(temporary.c_str());
    const std::string from(native.c_str());
    if (from.size() > 4 && std::rename(from.c_str(), from.substr(0, from.size() - 4).c_str()) == 0)
        return true;
    return fs::rename(temporary.c_str(), path, 0);
}

} // namespace

uint32_t TypelessToTyped(uint32_t dxgi)
{
    switch (dxgi) {
    case 1: return 2;   // R32G32B32A32
    case 5: return 6;   // R32G32B32
    case 9: return 11;  // R16G16B16A16
    case 15: return 16; // R32G32
    case 23: return 24; // R10G10B10A2
    case 27: return 28; // R8G8B8A8
    case 33: return 35; // R16G16
    case 39: return 41; // R32
    case 48: return 49; // R8G8
    case 53: return 56; // R16
    case 60: return 61; // R8
    case 70: return 71; // BC1
    case 73: return 74; // BC2
    case 76: return 77; // BC3
    case 79: return 80; // BC4
    case 82: return 83; // BC5
    case 90: return 87; // B8G8R8A8
    case 92: return 88; // B8G8R8X8
    case 97: return 98; // BC7
    default: return dxgi;
    }
}

SDdsLayout DdsLayout(uint32_t f, uint32_t width, uint32_t height)
{
    const uint64_t w = width, h = height;
    if (f == 68 || f == 69)
        return {((w + 1) / 2) * 4, h};
    if ((f >= 70 && f <= 72) || (f >= 79 && f <= 81))
        return {((w + 3) / 4) * 8, (h + 3) / 4};
    if ((f >= 73 && f <= 78) || (f >= 82 && f <= 84) || (f >= 94 && f <= 99))
        return {((w + 3) / 4) * 16, (h + 3) / 4};
    return {(w * DxgiBitsPerPixel(f) + 7) / 8, h};
}

uint32_t BuildDdsHeader(uint8_t out[148], uint32_t dxgi, uint32_t width, uint32_t height, uint64_t pitch,
                        uint64_t imageBytes)
{
    std::memset(out, 0, 148);
    std::memcpy(out, "DDS ", 4);
    const bool compressed = BlockCompressedDxgi(dxgi);
    Put32(out, 4, 124);
    Put32(out, 8, 0x21007u | (compressed ? 0x80000u : 0x8u));
    Put32(out, 12, height);
    Put32(out, 16, width);
    Put32(out, 20, static_cast<uint32_t>(compressed ? imageBytes : pitch));
    Put32(out, 28, 1);
    // The pixel format starts at 76 (32 bytes); the caps follow at 108.
    Put32(out, 76, 32);
    Put32(out, 108, 0x1000);
    for (const SPixelFormat& format : PIXEL_FORMATS) {
        if (format.m_Dxgi != dxgi)
            continue;
        Put32(out, 80, format.m_Flags);
        Put32(out, 84, format.m_FourCc);
        Put32(out, 88, format.m_Bits);
        for (uint32_t i = 0; i < 4; ++i)
            Put32(out, 92 + 4 * i, format.m_Masks[i]);
        return 128;
    }
    Put32(out, 80, DDPF_FOURCC);
    Put32(out, 84, FourCc("DX10"));
    Put32(out, 128, dxgi);
    Put32(out, 132, 3);
    Put32(out, 140, 1);
    return 148;
}

EExportResult::TYPE SaveDdsFile(RTexture* texture, const char* path, uint32_t exportFormat)
{
    if (path == nullptr || !HasDevice() || texture == nullptr || texture->m_Image == nullptr)
        return EExportResult::INVALID_ARGUMENT;
    if (texture->m_ResourceKind != 3)
        return EExportResult::NOT_SUPPORTED;
    const uint32_t format = exportFormat != 0 ? exportFormat : TypelessToTyped(texture->m_DxgiFormat);
    std::vector<uint8_t> image;
    uint64_t sourcePitch = 0;
    uint32_t sourceRows = 0;
    if (!ReadTopLevel(*texture, image, sourcePitch, sourceRows))
        return EExportResult::FAILED;
    const SDdsLayout layout = DdsLayout(format, texture->m_Width, texture->m_Height);
    const uint64_t imageBytes = layout.m_Pitch * layout.m_Rows;
    if (imageBytes == 0 || imageBytes > UINT32_MAX || imageBytes > SIZE_MAX)
        return EExportResult::OUT_OF_MEMORY;
    std::vector<uint8_t> rows(static_cast<size_t>(imageBytes), 0);
    const uint64_t each = std::min(layout.m_Pitch, sourcePitch);
    for (uint64_t row = 0; row < layout.m_Rows && row < sourceRows; ++row)
        std::memcpy(rows.data() + row * layout.m_Pitch, image.data() + row * sourcePitch, static_cast<size_t>(each));
    uint8_t header[148];
    const uint32_t headerBytes =
        BuildDdsHeader(header, format, texture->m_Width, texture->m_Height, layout.m_Pitch, imageBytes);

    const std::string temporary = std::string(path) + ".tmp";
    fs::file file;
    if (!file.open(temporary.c_str(), EFSMode::WRITE, FFSOpenFlags::CREATE))
        return EExportResult::FAILED;
    const bool written =
        file.write(header, headerBytes) == headerBytes && file.write(rows.data(), imageBytes) == imageBytes;
    file.close();
    if (!written || !ReplaceFile(temporary, path)) {
        fs::rem_file(temporary.c_str());
        return EExportResult::FAILED;
    }
    return EExportResult::OK;
}

namespace {

void Save(const char* path, RTexture* texture, const char* operation, const char* kind)
{
    if (texture == nullptr || texture->m_Image == nullptr || texture->m_ShaderView == nullptr)
        return;
    const EExportResult::TYPE result = SaveDdsFile(texture, path, FormatViews(texture->m_Format).m_ShaderView);
    const char* shown = path != nullptr ? path : "";
    if (result != EExportResult::OK)
        LOG_FUNC(Log::ELevel::ERRR, "Renderer", operation, "Failed to export texture %s to : %s \n", kind, shown);
    else
        LOG_FUNC(Log::ELevel::DEBG, "Renderer", operation, "Exported texture %s to : %s \n", kind, shown);
}

} // namespace

void RSaveTexture2D(const char* path, RTexture* texture) { Save(path, texture, "SRendererAPI::RSaveTexture2D", "2D"); }

void RSaveTexture3D(const char* path, RTexture* texture) { Save(path, texture, "SRendererAPI::RSaveTexture3D", "3D"); }

void RSaveTextureCube(const char* path, RTexture* texture)
{
    Save(path, texture, "SRendererAPI::RSaveTextureCube", "cube");
}

} // namespace rdx
