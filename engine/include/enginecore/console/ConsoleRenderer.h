#pragma once
// What the console and its debug panels need of the renderer: the debug
// font's metrics, the screen size and a way to emit textured quads from the
// skin texture. Until the renderer front end installs one, there is none:
// layout and input still work, nothing is drawn and there is no debug font.
#include "enginecore/Export.h"

#include <cstdint>

/// One quad of the skin texture (or one font glyph) in screen pixels.
struct SConsoleQuad {
    float m_X = 0.0f, m_Y = 0.0f, m_Width = 0.0f, m_Height = 0.0f;
    /// Skin region in pixels of the 256 x 256 layout; unused for glyphs.
    float m_U0 = 0.0f, m_V0 = 0.0f, m_U1 = 0.0f, m_V1 = 0.0f;
    uint32_t m_Colour = 0xFFFFFFFFu; ///< ARGB
    float m_Angle = 0.0f;            ///< rotation about the centre, radians
    char16_t m_Glyph = 0;            ///< non-zero: this character's glyph
};

class IConsoleRenderer {
public:
    /// The debug font's line height; 0 when the renderer has no debug font.
    virtual float GetLineHeight() const = 0;
    /// The glyph advance of a character; false when the font has no glyph.
    virtual bool GetGlyphAdvance(char16_t character, float& advance) const = 0;
    virtual float GetScreenWidth() const = 0;
    virtual float GetScreenHeight() const = 0;
    virtual float GetScreenScale() const = 0;
    virtual void SetScissor(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    /// Top-left viewport of that size; 0 x 0 restores the full screen.
    virtual void SetViewport(int32_t width, int32_t height) = 0;
    virtual void DrawQuad(const SConsoleQuad& quad) = 0;

protected:
    ~IConsoleRenderer() = default;
};

/// The installed renderer hook, or null.
ENGINE_API IConsoleRenderer* GetConsoleRenderer();
ENGINE_API void SetConsoleRenderer(IConsoleRenderer* renderer);

/// The debug font's advance of one character: the character's glyph, else
/// the substitute glyph 0xE29D; carriage return, line feed and characters
/// without either advance 0. 0 without a renderer.
ENGINE_API float ConsoleGlyphAdvance(char16_t character);
/// The debug font's line height; 0 without a renderer or font.
ENGINE_API float ConsoleLineHeight();
