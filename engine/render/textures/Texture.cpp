// One texture: its device texture and what the back end tells about it.
#include "TextureBackEnd.h"
#include "enginecore/render/textures/TextureManager.h"

#include "vfsys/Log.h"

#include <string>

CTexture::CTexture(const char* name, uint32_t flags) : m_CreationFlags(flags), m_Name(name != nullptr ? name : "") {}

CTexture::~CTexture() = default;

void CTexture::SetInverseSizes()
{
    m_InvWidth = m_UsedWidth != 0 ? 1.0f / float(m_UsedWidth) : 1.0f;
    m_InvHeight = m_UsedHeight != 0 ? 1.0f / float(m_UsedHeight) : 1.0f;
    m_InvDepth = m_UsedDepth != 0 ? 1.0f / float(m_UsedDepth) : 1.0f;
}

void CTexture::SetAllSizes(uint32_t width, uint32_t height, uint32_t depth)
{
    m_UsedWidth = m_Width = m_ImageWidth = width;
    m_UsedHeight = m_Height = m_ImageHeight = height;
    m_UsedDepth = m_Depth = m_ImageDepth = depth;
    SetInverseSizes();
}

bool CTexture::ReadTexels(void* destination, uint32_t rowLength, uint32_t rowCount, uint32_t bitsPerTexel,
                          uint32_t pitch)
{
    const SRendererAPIOps* ops = TexOps();
    if (m_Device == nullptr || ops == nullptr || ops->RReadTexture2D == nullptr)
        return false;
    return ops->RReadTexture2D(m_Device, destination, rowLength, rowCount, bitsPerTexel, pitch);
}

void CTexture::SetParameter(float value)
{
    m_Parameter = value;
    const SRendererAPIOps* ops = TexOps();
    if (m_Device == nullptr || ops == nullptr)
        return;
    const uint32_t kind = KindBits();
    if (kind == ETextureKind::PLAIN && ops->RReserved156 != nullptr)
        ops->RReserved156(m_Device, value);
    if ((kind == ETextureKind::PLAIN || kind == ETextureKind::VOLUME) && ops->RReserved158 != nullptr)
        ops->RReserved158(m_Device, value);
    if (ops->RReserved157 != nullptr)
        ops->RReserved157(m_Device, value);
}

float CTexture::GetParameter() { return m_Parameter; }

namespace {

void DescribeLevel(const CTexture* t, RLevelDesc* out, uint32_t level)
{
    *out = RLevelDesc{};
    const SRendererAPIOps* ops = TexOps();
    if (t->m_Device == nullptr || ops == nullptr)
        return;
    auto describe = t->KindBits() == ETextureKind::CUBE     ? ops->RGetTextureCubeLevelDesc
                    : t->KindBits() == ETextureKind::VOLUME ? ops->RGetTexture3DLevelDesc
                                                            : ops->RGetTexture2DLevelDesc;
    if (describe != nullptr)
        describe(out, t->m_Device, level);
}

} // namespace

uint32_t CTexture::GetMipCount()
{
    RLevelDesc d;
    DescribeLevel(this, &d, 0);
    return m_Device != nullptr ? d.m_LevelCount : 0;
}

uint32_t CTexture::GetMemorySize()
{
    if (m_Device == nullptr)
        return 0;
    uint64_t total = 0;
    const uint32_t levels = GetMipCount();
    for (uint32_t i = 0; i < levels; ++i) {
        RLevelDesc d;
        DescribeLevel(this, &d, i);
        total += d.m_ByteSize;
    }
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(total);
}

void CTexture::SaveToFile(const char* path)
{
    const SRendererAPIOps* ops = TexOps();
    if (m_Device == nullptr || ops == nullptr || path == nullptr)
        return;
    const std::string file = std::string(path) + ".dds";
    auto save = KindBits() == ETextureKind::VOLUME ? ops->RSaveTexture3D
                : KindBits() == ETextureKind::CUBE ? ops->RSaveTextureCube
                                                   : ops->RSaveTexture2D;
    if (save != nullptr)
        save(file.c_str(), m_Device);
}

void CTexture::CreateDeviceTexture(uint32_t memoryCategory, const char* debugName, const STexturePlacement* placement,
                                   uint32_t value, const STextureLevel* initialData)
{
    const SRendererAPIOps* ops = TexOps();
    if (CTextureManager::Get().IsNullMode() || ops == nullptr)
        return;
    TexMgr_ReleaseInterfaces();
    STextureDeviceDesc desc{};
    const uint32_t kind = KindBits();
    desc.m_Dimension = kind == ETextureKind::CUBE ? 1 : kind == ETextureKind::VOLUME ? 2 : 0;
    desc.m_Width = m_UsedWidth;
    desc.m_Height = m_UsedHeight;
    desc.m_Depth = m_UsedDepth;
    desc.m_LevelCount = HasState(STATE_MIPS) ? 0 : 1;
    desc.m_Format = int32_t(int8_t(GetDeviceFormat()));
    desc.m_RenderTargetFormat = int32_t(int8_t(GetRenderTargetFormat()));
    const uint32_t f = m_CreationFlags;
    uint32_t usage = (f & FTexture::DYNAMIC)         ? 1u
                     : (f & FTexture::DEPTH_STENCIL) ? 3u
                     : (f & FTexture::RENDER_TARGET) ? 2u
                                                     : 0u;
    if ((f & FTexture::NON_CACHABLE) && usage == 0)
        usage |= 0x100000;
    if (f & FTexture::LINEAR)
        usage |= 0x40000;
    if (f & FTexture::UNORDERED_ACCESS)
        usage |= 0x200000;
    if (f & FTexture::SHADOW_MAP)
        usage |= 0x400000;
    if (f & FTexture::FILL_TO_BLACK)
        usage |= 0x10000;
    if (f & FTexture::ESRAM)
        usage |= 0x80000;
    desc.m_Usage = usage;
    desc.m_Placement = placement != nullptr ? placement->m_Placement : nullptr;
    desc.m_Value = value;
    desc.m_MemoryCategory = memoryCategory;
    desc.m_Name = debugName;
    desc.m_InitialData = initialData;
    auto create = kind == ETextureKind::CUBE     ? ops->RCreateTextureCube
                  : kind == ETextureKind::VOLUME ? ops->RCreateTexture3D
                                                 : ops->RCreateTexture2D;
    m_Device = create != nullptr ? create(reinterpret_cast<const RTextureDesc*>(&desc)) : nullptr;
}

void CTexture::TexMgr_ReleaseInterfaces()
{
    const SRendererAPIOps* ops = TexOps();
    if (CTextureManager::Get().IsNullMode() || m_Device == nullptr || ops == nullptr)
        return;
    CTexRendererLock lock("AcqRnd (CTexture::TexMgr_ReleaseInterfaces)");
    auto release = KindBits() == ETextureKind::VOLUME ? ops->RReleaseTexture3D
                   : KindBits() == ETextureKind::CUBE ? ops->RReleaseTextureCube
                                                      : ops->RReleaseTexture2D;
    if (release != nullptr)
        release(&m_Device);
    m_Device = nullptr;
}

void CTexture::ResizeDynamicTexture_Apply(CTexture* texture)
{
    if (texture != nullptr)
        texture->CreateDeviceTexture(64, "CTexture::ResizeDynamicTexture_Apply", nullptr, 0, nullptr);
}

std::string TextureFlagsToString(uint32_t flags)
{
    if (flags == 0)
        return "None";
    if (flags == 0xFFFFFFFFu)
        return "Undefined";
    static const struct {
        uint32_t m_Bit;
        const char* m_Name;
    } names[] = {{FTexture::RENDER_TARGET, "RenderTarget"},
                 {FTexture::DYNAMIC, "Dynamic"},
                 {FTexture::FILL_TO_BLACK, "FillToBlack"},
                 {FTexture::UNORDERED_ACCESS, "UnorderedAccess"},
                 {FTexture::ESRAM, "ESRAM"},
                 {FTexture::FSAA, "FSAA"},
                 {FTexture::VERTEX_TEXTURE, "VertexTexture"},
                 {FTexture::STRICT, "Strict"},
                 {FTexture::DEPTH_STENCIL, "DepthStencil"},
                 {FTexture::LITTLE_ENDIAN_DATA, "LittleEndian"},
                 {FTexture::GLOBAL_POOL, "GlobalPool"},
                 {FTexture::MIP_MAPS, "MipMaps"},
                 {FTexture::LINEAR, "Linear"},
                 {FTexture::SHADOW_MAP, "ShadowMap"},
                 {FTexture::ALLOW_OUT_OF_PACK, "AllowOutOfPack"},
                 {FTexture::NON_CACHABLE, "NonCachable"},
                 {FTexture::SKIP_NUMBERING, "SkipNumbering"},
                 {FTexture::PRIVATE, "Private"}};
    std::string out;
    for (const auto& n : names)
        if (flags & n.m_Bit) {
            if (!out.empty())
                out += '|';
            out += n.m_Name;
        }
    return out;
}
