#pragma once
// The small list that floats under a console's input line with the names
// that match what is being typed, one of them highlighted. It is a debug-GUI
// node (shown and hidden through its hidden flag) with one canvas child that
// draws the lines.
#include "enginecore/Export.h"
#include "enginecore/console/EngineGui.h"

#include "ksl/pair.h"
#include "ksl/string.h"
#include "ksl/vector.h"

#include <cstdint>
#include <mutex>

class ENGINE_API CEngineGuiFloatingList : public CEngineGuiNode {
public:
    struct SItem {
        using ksl_relocatable = void;
        ksl::string m_Text;
        uint32_t m_Colour = 0xFFFFFFFFu;
    };

    CEngineGuiFloatingList();
    ~CEngineGuiFloatingList();

    /// Creates the canvas; false when it cannot be created.
    bool Initialize();
    void SetSize(float width, float height);
    void Clear();
    /// Appends one line in the colour (r, g, b, a from 0 to 1). Takes the
    /// list's lock itself, so consoles on different threads may add lines.
    void AddItem(const char* text, float r, float g, float b, float a);
    /// The names in order, as many as the line limit allows; a weight below
    /// 1 shows white, others grey.
    void SetItems(const ksl::vector<ksl::pair<const char*, float>>& items);
    /// Fits the size to the items' texts.
    void UpdateSize();
    /// Lines that fit on the screen below the anchor (needs a debug font).
    void UpdateLineLimit();
    void SetAnchor(float x, float y);
    void Render();

    uint32_t GetItemCount();
    /// The text of item `index`, empty when out of range.
    ksl::string GetItemText(int32_t index);
    int32_t GetSelected() const { return m_Selected; }
    void SetSelected(int32_t index) { m_Selected = index; }
    int32_t GetLineLimit() const { return m_LineLimit; }
    float GetWidth() const { return m_SizeX; }
    float GetHeight() const { return m_SizeY; }
    /// The highlight bar's colour now (r, g, b, a); it swings between the two
    /// highlight colours, and past them, once per pulse period.
    void GetHighlightColour(float colour[4]) const;
    /// The same at the system time `timeMs`.
    void GetHighlightColourAt(int64_t timeMs, float colour[4]) const;
    void SetLineLimit(int32_t limit) { m_LineLimit = limit; }

private:
    class CanvasCallback : public IDebugCallback {
    public:
        void OnCustomDraw(CEngineGuiNode* node) override;
        CEngineGuiFloatingList* m_List = nullptr;
    };

    CEngineGuiNode* m_Canvas = nullptr;
    CanvasCallback m_CanvasCallback;
    float m_AnchorX = 0.0f, m_AnchorY = 0.0f;
    float m_SizeX = 100.0f, m_SizeY = 100.0f;
    float m_MinX = 60.0f, m_MinY = 32.0f;
    ksl::vector<SItem> m_ListItems{EMem::UI_SCRIPT};
    int32_t m_Selected = 0;
    int32_t m_LineLimit = 0;
    float m_HighlightA[4] = {1.0f, 1.0f, 0.0f, 0.4f};
    float m_HighlightB[4] = {1.0f, 1.0f, 0.0f, 0.6f};
    float m_PulsePeriod = 1.5f;
    std::recursive_mutex m_Lock;
};
