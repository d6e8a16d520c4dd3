#pragma once
// Textures and their manager. One manager owns every CTexture: it keeps them
// in a name table, loads them through the packs (the null renderer reads the
// file's size instead), builds them from images, counts references, shrinks
// them to what the device takes and makes their device textures. Missing
// textures come back as the default texture rather than null.
//
// Locks, outermost first: the renderer lock, then the manager's own mutex.
// The mutex covers only the table and the name buffer; calls out to the
// device or to the packs happen after it is let go.
#include "enginecore/Export.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class CResourceDataPack;
class CILImage;
class CTexture;
class CTextureManager;
struct RTexture;

/// One mip level handed to RegisterTexture (and to the device as initial data).
struct STextureLevel {
    const void* m_Data;
    uint32_t m_RowPitch;
    uint32_t m_SliceSize;
};

namespace ETextureKind {
enum TYPE : uint32_t {
    PLAIN = 0,
    VOLUME = 1,
    CUBE = 2
};
}

/// Creation flags of a texture; the names are those TextureFlagsToString prints.
namespace FTexture {
enum FLAGS : uint32_t {
    NONE = 0,
    RENDER_TARGET = 0x1,
    DYNAMIC = 0x2,
    FILL_TO_BLACK = 0x4,
    UNORDERED_ACCESS = 0x8,
    FSAA = 0x10,
    VERTEX_TEXTURE = 0x80,
    STRICT = 0x100,
    DEPTH_STENCIL = 0x200,
    LITTLE_ENDIAN_DATA = 0x4000,
    GLOBAL_POOL = 0x8000,
    MIP_MAPS = 0x10000,
    LINEAR = 0x20000,
    SHADOW_MAP = 0x40000,
    ALLOW_OUT_OF_PACK = 0x80000,
    NON_CACHABLE = 0x100000,
    SKIP_NUMBERING = 0x200000,
    PRIVATE = 0x1000000,
    ESRAM = 0x2000000,
    ANY = 0xFFFFFFFFu, ///< as a search key: any flags
};
}

/// A caller's record whose second field is the device placement.
struct STexturePlacement {
    uint64_t m_Reserved;
    void* m_Placement;
};

/// The record CreateDeviceTexture hands the back end (the layout the back
/// end reads).
struct STextureDeviceDesc {
    int32_t m_Dimension; ///< 0 2D, 1 cube, 2 volume
    uint32_t m_Width;
    uint32_t m_Height;
    uint32_t m_Depth;
    uint32_t m_LevelCount; ///< 0: a full chain
    int32_t m_Format;
    int32_t m_RenderTargetFormat;
    uint32_t m_Usage;
    void* m_Placement;
    uint32_t m_Value;
    uint32_t m_MemoryCategory;
    const char* m_Name;
    const STextureLevel* m_InitialData;
};

/// Rebuilds a generated texture's contents.
typedef void (*TTextureGenerator)(CTexture* texture, void* data);

class ENGINE_API CTexture {
public:
    /// Bits of the state word.
    enum STATE : uint32_t {
        STATE_RELOAD_PENDING = 1u << 28,
        STATE_MIPS = 1u << 29,
        STATE_DYNAMIC = 1u << 30,
        STATE_TOP = 1u << 31,
    };
    static constexpr uint32_t NEW_STATE = 0x0011FFFFu; ///< formats 255, qualities 1, 2D

    CTexture(const char* name, uint32_t flags);
    virtual ~CTexture();
    CTexture(const CTexture&) = delete;
    CTexture& operator=(const CTexture&) = delete;

    /// Copies level 0 of the device texture; false without one.
    virtual bool ReadTexels(void* destination, uint32_t rowLength, uint32_t rowCount, uint32_t bitsPerTexel,
                            uint32_t pitch);
    virtual void SetParameter(float value);
    virtual float GetParameter();
    /// Levels the device texture has (0 when there is none).
    virtual uint32_t GetMipCount();

    /// Makes the device texture from the fields (the old one goes first).
    void CreateDeviceTexture(uint32_t memoryCategory, const char* debugName, const STexturePlacement* placement,
                             uint32_t value, const STextureLevel* initialData);
    void TexMgr_ReleaseInterfaces();
    /// Sum of the back end's level sizes; 0 without a device texture.
    uint32_t GetMemorySize();
    /// Writes the device texture to path + ".dds".
    void SaveToFile(const char* path);
    /// Makes the device texture again at the size ResizeDynamicTexture set.
    static void ResizeDynamicTexture_Apply(CTexture* texture);

    uint32_t GetDeviceFormat() const { return m_State & 0xFF; }
    void SetDeviceFormat(uint32_t f) { m_State = (m_State & ~0xFFu) | (f & 0xFF); }
    uint32_t GetRenderTargetFormat() const { return (m_State >> 8) & 0xFF; }
    void SetRenderTargetFormat(uint32_t f) { m_State = (m_State & ~0xFF00u) | ((f & 0xFF) << 8); }
    int32_t GetRequestedQuality() const { return int32_t(m_State << 12) >> 28; }
    void SetRequestedQuality(int32_t q) { m_State = (m_State & ~0xF0000u) | ((uint32_t(q) & 0xF) << 16); }
    int32_t GetEffectiveQuality() const { return int32_t(m_State << 8) >> 28; }
    void SetEffectiveQuality(int32_t q) { m_State = (m_State & ~0xF00000u) | ((uint32_t(q) & 0xF) << 20); }
    /// Kind bits 24-27 of the state: 0 2D, 1 volume, 2 cube.
    uint32_t KindBits() const { return (m_State >> 24) & 0xF; }
    void SetKind(uint32_t kind) { m_State = (m_State & ~0x0F000000u) | ((kind & 0xF) << 24); }
    bool HasState(uint32_t bit) const { return (m_State & bit) != 0; }
    void SetState(uint32_t bit, bool on) { m_State = on ? (m_State | bit) : (m_State & ~bit); }
    bool IsDynamic() const { return HasState(STATE_DYNAMIC); }
    /// Used, file and image size at once, with the inverse sizes.
    void SetAllSizes(uint32_t width, uint32_t height, uint32_t depth);
    void SetInverseSizes();
    int32_t AddRef() { return m_RefCount.fetch_add(1) + 1; }
    int32_t GetRefCount() const { return m_RefCount.load(); }

    RTexture* m_Device = nullptr;
    float m_InvWidth = 1.0f;
    float m_InvHeight = 1.0f;
    float m_InvDepth = 1.0f;
    uint32_t m_UsedWidth = 0; ///< "uw", "uh", "ud": the device texture after fitting
    uint32_t m_UsedHeight = 0;
    uint32_t m_UsedDepth = 0;
    uint32_t m_Width = 0; ///< "fw", "fh", "fd": the file as it was read
    uint32_t m_Height = 0;
    uint32_t m_Depth = 0;
    uint32_t m_ImageWidth = 0; ///< "w", "h", "d": the image the texture was built from
    uint32_t m_ImageHeight = 0;
    uint32_t m_ImageDepth = 0;
    uint16_t m_MipSkip = 0;
    uint32_t m_Usage = 0; ///< kinds: static, CPU-written, target, depth (0-3); 0x80000 ESRAM
    uint32_t m_CreationFlags = 0;
    uint32_t m_State = NEW_STATE;
    std::atomic<int32_t> m_RefCount{1};
    void* m_GeneratorData = nullptr;
    TTextureGenerator m_Regenerate = nullptr;
    CResourceDataPack* m_Pack = nullptr;
    int16_t m_AllocWidth = 0;
    int16_t m_AllocHeight = 0;
    float m_Parameter = 0.0f;
    std::string m_Name;
    uint32_t m_LevelCount = 0; ///< levels a pack handed over
    uint64_t m_DataBytes = 0;  ///< bytes of level data a pack handed over
};

/// "None", "Undefined" or the names of the set bits joined by '|'.
ENGINE_API std::string TextureFlagsToString(uint32_t flags);

class ENGINE_API CTextureManager {
public:
    /// Bits of the manager's flag byte.
    enum FLAGS : uint8_t {
        FLAG_RELOAD_PENDING = 0x1,
        FLAG_LOCK_READY = 0x2,
        FLAG_INITIALISED = 0x4,
        FLAG_NULL_MODE = 0x8,
        FLAG_RELEASE_PACKED = 0x10,
    };
    static constexpr const char* GENERATED_PREFIX = "__GeneratedName__";
    static constexpr size_t NAME_BUFFER = 256;

    CTextureManager();
    virtual ~CTextureManager();
    /// The process-wide manager.
    static CTextureManager& Get();

    // ---- the manager's operations, in slot order
    /// Never null; the caller owns one reference.
    virtual CTexture* LoadTexture(const char* name, int32_t quality, uint32_t flags, const char* offender);
    virtual CTexture* CreateGeneratedTexture(const char* name, TTextureGenerator callback, void* data, int32_t quality,
                                             uint32_t flags);
    virtual CTexture* DynamicTexture(const char* name, uint32_t width, uint32_t height, uint32_t depth, bool cube,
                                     uint32_t imageFormat, uint32_t flags, uint32_t allocWidth, uint32_t allocHeight,
                                     const STexturePlacement* placement, uint32_t value);
    virtual CTexture* DynamicTextureByBitDepth(const char* name, uint32_t width, uint32_t height, uint32_t depth,
                                               bool cube, uint32_t bitsPerTexel, bool alpha, uint32_t flags,
                                               uint32_t allocWidth, uint32_t allocHeight,
                                               const STexturePlacement* placement, uint32_t value);
    virtual void LoadTextureFromImage(CTexture* texture, CILImage* image);
    virtual void UpdateTexture(CTexture* texture, const void* data, int32_t x, int32_t y, int32_t sourceX,
                               int32_t sourceY, int32_t width, int32_t height, uint32_t pitch, uint32_t bitsPerPixel);
    virtual bool Release(CTexture* texture);
    virtual uint32_t SetReleasePackedTextures(bool giveBack);
    virtual void DumpVideoMemory(const char* fileName);

    // ---- life
    bool Initialize(bool nullMode);
    void Shutdown();

    // ---- names and the table
    CTexture* CreateTexture(const char* name, uint32_t flags);
    /// Exact name, any flags; no reference taken.
    CTexture* FindTexture(const char* name);
    /// With the file-name fallback; no reference taken.
    CTexture* LookupTexture(const char* name, uint32_t flags);
    CTexture* RegisterTexture(const char* name, uint32_t width, uint32_t height, uint32_t depth, uint32_t levelCount,
                              uint32_t imageFormat, ETextureKind::TYPE kind, const STextureLevel* levels);
    /// Removes and frees the texture whatever its count (null does nothing).
    void Destroy(CTexture* texture);
    void DestroyByName(const char* name);
    /// DestroyByName that says whether the name was known.
    bool UnregisterTexture(const char* name);
    bool CheckDimensions(uint32_t width, uint32_t height, uint32_t depth);
    size_t Count();
    /// The texture at a table position (null past the end).
    CTexture* GetAt(size_t index);

    // ---- dynamic textures, device reset, reloading
    void ClearTextureLevels(CTexture* texture);
    void ReleaseDynamicTextures();
    void RecreateDynamicTextures();
    void ResizeDynamicTexture(CTexture* texture, uint32_t width, uint32_t height);
    void ReloadPendingTextures();
    void PreloadTexture(CTexture* texture);
    uint32_t ReloadChangedTextures(const char* pattern);
    void ReloadMatchingTextures(const char* pattern);
    void CollectTextures(const char* pattern, std::vector<CTexture*>& out);
    void UpdateStreamingSkips();
    void AdoptReloaded(CTexture* texture, CTexture** fresh);
    /// Changes the default quality (IHLRenderer::SetTextureQuality) and marks a reload.
    void SetDefaultQuality(uint32_t quality);

    // ---- state the other modules read
    CTexture* GetDefaultTexture() const { return m_Default; }
    CTexture* GetNormalizationCubeMap() const { return m_NormalizationCube; }
    CTexture* GetStereoTexture() const { return m_Stereo; }
    CTexture* GetBuiltIn(uint32_t i) const { return i < 4 ? m_BuiltIn[i] : nullptr; }
    uint32_t GetMaxWidth() const { return m_MaxWidth; }
    uint32_t GetMaxHeight() const { return m_MaxHeight; }
    uint32_t GetMaxDepth() const { return m_MaxDepth; }
    uint32_t GetDefaultQuality() const { return m_DefaultQuality; }
    uint32_t GetNumbering() const { return m_Numbering; }
    uint8_t GetFlags() const { return m_Flags; }
    bool IsNullMode() const { return (m_Flags & FLAG_NULL_MODE) != 0; }
    /// The texture code of an image code (the null-mode mapping without a device).
    uint32_t DeviceFormatOfImage(uint32_t imageFormat);
    /// Makes a named texture under the lock with "%s_%u" and the running number
    /// (null when the name does not fit the name buffer).
    CTexture* CreateNumberedTexture(const char* base);
    std::mutex& GetLock() { return m_Lock; }

    // ---- used by the other files of the manager
    /// Inserts at the lower bound; false (table unchanged) when an equal entry exists.
    bool InsertLocked(CTexture* texture);
    bool RemoveLocked(CTexture* texture);
    /// The format support of an image code: device format, render-target
    /// format and the support mask (null mode: the fixed mapping and 127).
    void QueryFormat(uint32_t imageFormat, uint32_t flags, uint32_t* support, uint32_t* deviceFormat,
                     uint32_t* renderTargetFormat);
    /// Usage kind from a support mask and creation flags.
    static uint32_t UsageKind(uint32_t support, uint32_t flags);
    void FitTexture(CTexture* texture, uint32_t imageFormat, uint32_t defaultQuality, uint32_t threshold,
                    uint32_t maxWidth, uint32_t maxHeight, uint32_t maxDepth);

private:
    struct SNameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    int64_t SearchLocked(const char* name, uint32_t flags, bool* found) const;
    /// The first entry of that name (in table order) whose flags agree with the key.
    CTexture* FindIndexedLocked(const char* name, uint32_t flags) const;
    void EraseAtLocked(size_t index);
    CTexture* LookupLocked(const char* name, uint32_t flags);
    void PrepareGeneratedNameLocked();
    void FreeTexture(CTexture* texture);
    void FillDeviceTexture(CTexture* texture, const CILImage* image, uint32_t textureFormat);
    void ReloadThroughAssets(CTexture* texture);
    CTexture* CreateBuiltIn(const char* name, TTextureGenerator generator, void* data);

    std::vector<CTexture*> m_Table;
    /// The table's entries by name, in table order: look-ups by name cost a
    /// hash instead of a walk through the sorted table.
    std::unordered_map<std::string, std::vector<CTexture*>, SNameHash, std::equal_to<>> m_Index;
    std::mutex m_Lock;
    CTexture* m_Default = nullptr;
    CTexture* m_NormalizationCube = nullptr;
    CTexture* m_Stereo = nullptr;
    CTexture* m_BuiltIn[4] = {};
    uint32_t m_MaxWidth = 0;
    uint32_t m_MaxHeight = 0;
    uint32_t m_MaxDepth = 0;
    uint32_t m_Numbering = 0;
    uint32_t m_GeneratedCounter = 1;
    uint32_t m_DefaultQuality = 5;
    uint32_t m_MipSkipThreshold = 64;
    uint8_t m_Flags = FLAG_RELEASE_PACKED | FLAG_LOCK_READY;
    char m_NameBuffer[NAME_BUFFER] = {};
};

/// The rows of the texture format table: texture code, bits per pixel,
/// colour, alpha, depth and stencil bits, image code.
struct STextureFormatRow {
    uint32_t m_TextureFormat;
    uint32_t m_BitsPerPixel;
    uint8_t m_ColourBits;
    uint8_t m_AlphaBits;
    uint8_t m_DepthBits;
    uint8_t m_StencilBits;
    uint32_t m_ImageFormat;
};
/// The row of a texture code (the closing row, code 255, when there is none).
ENGINE_API const STextureFormatRow& TextureFormatRow(uint32_t textureFormat);
/// The texture code of an image code through the table (255 when none).
ENGINE_API uint32_t TextureFormatOfImage(uint32_t imageFormat);
/// The null-mode mapping of an image code.
ENGINE_API uint32_t NullModeTextureFormat(uint32_t imageFormat);
