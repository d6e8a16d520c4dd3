#pragma once
// What the "Buffers" function of the post-process configuration declares:
// textures (96 at most), read-write data buffers (8 at most), sets of
// targets bound together, and which buffers share memory. Effects and the render loop refer to them by name (letter case
// ignored, first match). Problems are WARN lines in category "Ppfx" that
// leave the container as it was.
#include "enginecore/Export.h"

#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>

class CTexture;
struct RRenderTargetSet;
struct RShaderBuffer;
namespace parser {
class call_iterator;
}

namespace FPPBuffer {
enum FLAGS : uint32_t {
    BUFFER_DEPTH_STENCIL = 1,
    BUFFER_FSAA = 2,
    BUFFER_TEMP = 4,
    BUFFER_SCREEN_FORMAT = 8,
    BUFFER_RENDER_TARGET = 16,
    BUFFER_UNORDERED_ACCESS = 32,
    BUFFER_ESRAM = 64,
    BUFFER_MIPMAPS = 128,
};
} // namespace FPPBuffer

/// Bits of SPPBuffer::m_Flags.
namespace FPPBufferRecord {
enum FLAGS : uint8_t {
    FSAA = 1u << 0,
    DEPTH_STENCIL = 1u << 1,
    SCREEN_FORMAT = 1u << 2,
    TEMP = 1u << 3,
    IN_TARGET_SET = 1u << 5,
    RENDER_TARGET = 1u << 6,
    UNORDERED_ACCESS = 1u << 7,
};
enum FLAGS2 : uint8_t {
    ESRAM = 1u << 0,
    MIPMAPS = 1u << 1,
};
} // namespace FPPBufferRecord

struct SPPBuffer {
    CTexture* m_Texture = nullptr;
    SPPBuffer* m_AliasOf = nullptr;
    RRenderTargetSet* m_RenderTarget = nullptr;
    ksl::string m_Name;
    uint32_t m_Format = 0xFFFF; ///< 0xFFFF: chosen from the bit depths
    int32_t m_AliasChained = 0;
    int16_t m_Width = 0;
    int16_t m_Height = 0;
    uint16_t m_WidthDivisor = 0; ///< 0: fixed width
    uint16_t m_HeightDivisor = 0;
    uint8_t m_ColourBits = 0;
    uint8_t m_AlphaBits = 0;
    uint8_t m_Flags = 0;
    uint8_t m_Flags2 = 0;
};

struct SPPDataBuffer {
    ksl::string m_Name;
    RShaderBuffer* m_Buffer = nullptr;
    uint32_t m_Count = 0;
};

namespace FPPTarget {
enum FLAGS : uint32_t {
    DEPTH = 1u << 0,
    OTHER = 1u << 1,
    BACK_BUFFER = 1u << 2,
};
enum COUNT : uint32_t {
    COUNT_MASK = 0x3FFFFFFFu,
    MSAA_ALIASING = 1u << 30,
    SRGB = 1u << 31,
};
} // namespace FPPTarget

struct SPPRenderTargetView {
    using ksl_relocatable = void; ///< a string and plain fields move bytewise
    static constexpr uint32_t MAX_TARGETS = 5;
    ksl::string m_Name;
    SPPBuffer* m_Targets[MAX_TARGETS] = {}; ///< null: the back buffer
    uint32_t m_TargetFlags[MAX_TARGETS] = {};
    RRenderTargetSet* m_Set = nullptr;
    uint32_t m_Count = 0; ///< target count and FPPTarget::COUNT options
};

class ENGINE_API CPPBufferContainer {
public:
    static constexpr int32_t MAX_BUFFERS = 96;
    static constexpr int32_t MAX_DATA_BUFFERS = 8;
    /// Longest flags text and Alias name the reader accepts (characters).
    static constexpr uint32_t MAX_TEXT = 127;

    CPPBufferContainer();
    CPPBufferContainer(const CPPBufferContainer&) = delete;
    CPPBufferContainer& operator=(const CPPBufferContainer&) = delete;
    virtual ~CPPBufferContainer();

    virtual SPPBuffer* FindBuffer(const char* name);

    /// One call of the "Buffers" function; false (silently) for a statement
    /// it does not know.
    bool ParseBufferScript(parser::call_iterator& it);

    void AddBuffer(const char* name, int32_t width, int32_t height, int32_t widthDivisor, int32_t heightDivisor,
                   int32_t colourBits, int32_t alphaBits, uint32_t flags, uint32_t format);
    void AddAlias(const char* name, const char* list);
    void AddRenderTargetView(const char* name, const char* targets);
    /// `format` 255 takes `stride` (a structured buffer).
    void AddDataBuffer(const char* name, uint32_t format, uint32_t stride, uint32_t count, uint32_t dataFlags);

    int32_t FindBufferIndex(const char* name) const;
    int32_t FindRenderTargetView(const char* name) const;
    int32_t FindDataBuffer(const char* name) const;

    static uint32_t ParseFormatName(const char* text);
    /// FPPBuffer bits of every word found in the text (letter case ignored).
    static uint32_t ParseBufferFlags(const char* text);
    /// The image format of a buffer declared by bit depths.
    static uint32_t FormatFromBits(uint32_t colourBits, uint32_t alphaBits);
    /// Width and height of a buffer on a screen of that size: divided sizes
    /// from the screen, raised to at least 1 and limited to `maxSize`.
    static void ResolveBufferSize(const SPPBuffer& buffer, uint32_t screenWidth, uint32_t screenHeight,
                                  uint32_t maxSize, uint32_t* width, uint32_t* height);

    /// Releases the device objects and forgets every buffer and set.
    void ReleaseAll();

    SPPBuffer m_Buffers[MAX_BUFFERS];
    int32_t m_NumBuffers = 0;
    SPPDataBuffer m_DataBuffers[MAX_DATA_BUFFERS];
    int32_t m_NumDataBuffers = 0;
    ksl::vector<SPPRenderTargetView> m_RenderTargetViews;
};
