#pragma once
// A renderer hook with a fixed-pitch debug font (8 x 16 pixels, no glyph for
// 0xE29D) on an 800 x 600 screen that keeps every quad it is given.
#include "enginecore/console/ConsoleRenderer.h"

#include <vector>

class CFakeConsoleRenderer : public IConsoleRenderer {
public:
    CFakeConsoleRenderer() { SetConsoleRenderer(this); }
    ~CFakeConsoleRenderer() { SetConsoleRenderer(nullptr); }

    float GetLineHeight() const override { return 16.0f; }
    bool GetGlyphAdvance(char16_t c, float& advance) const override
    {
        if (c == 0xE29D)
            return false;
        advance = 8.0f;
        return true;
    }
    float GetScreenWidth() const override { return 800.0f; }
    float GetScreenHeight() const override { return 600.0f; }
    float GetScreenScale() const override { return 1.0f; }
    void SetScissor(int32_t, int32_t, int32_t, int32_t) override {}
    void SetViewport(int32_t, int32_t) override {}
    void DrawQuad(const SConsoleQuad& quad) override { m_Quads.push_back(quad); }

    std::vector<SConsoleQuad> m_Quads;
};
