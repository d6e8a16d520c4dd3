#pragma once
// The debug panels' widget toolkit: a tree of rectangles (nodes) holding
// widgets (items), laid out relative to their parents, hit-tested and driven
// by the mouse, and drawn as quads of the skin texture through the console's
// renderer hook. Panels (CEngineConsolePanel) own one root node each.
//
// Threads: the main thread only (panels are driven by the console's keys,
// the mouse and the frame's drawing).
#include "enginecore/Export.h"

#include "ksl/vector.h"

#include <cstdint>

class CEngineGuiNode;
class IConsoleRenderer;

namespace EEngineGuiItem {
enum TYPE : uint16_t {
    LABEL = 1,
    BUTTON = 2,
    SLIDER = 3,
    DIAL = 4,
    CHECKBOX = 5,
    LISTBOX = 6,
    NODE = 8,
    BAR = 9,
};
} // namespace EEngineGuiItem

namespace EEngineGuiState {
enum FLAGS : uint16_t {
    PRESSED = 1u << 1,
    HOVERED = (1u << 2) | (1u << 3),
};
} // namespace EEngineGuiState

namespace EEngineGuiFlags {
enum FLAGS : uint16_t {
    HIDDEN = 1u << 0,
    DISABLED = 1u << 1,
    CALLBACK_DRAWN = 1u << 2,
    TABBED = 1u << 3,
    ZOOMED = 1u << 4,
    PANNABLE = 1u << 5,
    ZOOMABLE = 1u << 6,
    SELECTED_TAB = 1u << 7, ///< items: shown as the selected tab
};
} // namespace EEngineGuiFlags

/// Label alignment flags; anything else centres.
namespace EEngineGuiAlign {
enum FLAGS : uint32_t {
    LEFT = 1,
    RIGHT = 2,
};
} // namespace EEngineGuiAlign

struct SEngineGuiItem {
    static constexpr uint32_t TEXT_SIZE = 128;

    float m_X = 0.0f, m_Y = 0.0f, m_Width = 0.0f, m_Height = 0.0f;
    uint16_t m_State = 0;
    uint16_t m_Flags = 0;
    uint16_t m_Kind = 0;
    uint32_t m_Colour = 0; ///< label background / slider track, ARGB
    int32_t m_Id = 0;
    CEngineGuiNode* m_Node = nullptr;

    char m_Text[TEXT_SIZE] = {}; ///< label text, button caption, bar text
    uint32_t m_Align = 0;
    uint32_t m_TextColour = 0xFFFFFFFFu;
    int32_t m_Min = 0, m_Max = 0, m_Value = 0; ///< slider, dial
    bool m_Checked = false;
    const char* const* m_Entries = nullptr; ///< list box; owned by the panel
    int32_t m_EntryCount = 0;
    int32_t m_Selected = -1;
    int32_t m_HoveredRow = -1;
    int32_t m_FirstRow = 0;
    bool m_Open = false;
    float m_BarValue = 0.0f;
    uint32_t m_Colour0 = 0, m_Colour1 = 0;
    bool m_Vertical = false;

    bool IsHovered() const { return (m_State & EEngineGuiState::HOVERED) != 0; }
    bool IsPressed() const { return (m_State & EEngineGuiState::PRESSED) != 0; }
};

/// Drawing and tab notifications of a node tree.
class ENGINE_API IDebugCallback {
public:
    virtual void OnCustomDraw(CEngineGuiNode* node);
    virtual void OnTabSelected(CEngineGuiNode* tabbed, CEngineGuiNode* visibleTab, bool first);
    virtual ~IDebugCallback() = default;
};

/// Either a node or one of its items (null item: the node itself).
struct SEngineGuiTarget {
    CEngineGuiNode* m_Node = nullptr;
    SEngineGuiItem* m_Item = nullptr;
};

class ENGINE_API CEngineGuiNode {
public:
    CEngineGuiNode(CEngineGuiNode* parent, int32_t id, float x, float y, float width, float height, const char* title);
    ~CEngineGuiNode();
    CEngineGuiNode(const CEngineGuiNode&) = delete;
    CEngineGuiNode& operator=(const CEngineGuiNode&) = delete;

    CEngineGuiNode* AddNode(int32_t id, float x, float y, float width, float height, const char* title);
    /// A negative width or height takes the measured text size.
    SEngineGuiItem* AddLabel(int32_t id, float x, float y, float width, float height, const char* text, uint32_t align);
    SEngineGuiItem* AddButton(int32_t id, float x, float y, float width, float height, const char* caption);
    SEngineGuiItem* AddCheckBox(int32_t id, float x, float y, float width, float height, bool checked);
    SEngineGuiItem* AddListBox(int32_t id, float x, float y, float width);
    SEngineGuiItem* AddSlider(int32_t id, float x, float y, float width, float height, int32_t minimum, int32_t maximum,
                              int32_t value);
    SEngineGuiItem* AddBar(int32_t id, float x, float y, float width, float height, uint32_t colour0, uint32_t colour1,
                           bool vertical);
    SEngineGuiItem* AppendItem(const SEngineGuiItem& item);
    /// The first item with that id here, else in the children depth-first.
    SEngineGuiItem* FindItem(int32_t id);

    /// Turns the children into tabs (only on a node without items).
    void MakeTabs(float tabWidth);
    void SelectTab(int32_t index);
    CEngineGuiNode* GetVisibleTab() const;
    /// Frees every child node.
    void Destroy();

    /// Hover state from a point relative to the parent; true when inside.
    bool UpdateHover(float x, float y);
    void ClearHover();
    SEngineGuiTarget GetHovered();
    /// Absolute position from the parents' positions.
    void GetAbsolute(float& x, float& y) const;

    /// Lays out and draws the tree (nothing is drawn without a renderer).
    void DrawTree(IConsoleRenderer* renderer, const SEngineGuiItem* focus);

    // Custom-drawing primitives (coordinates relative to the node).
    void DrawText(float x, float y, const char* text, uint32_t colour);
    void DrawLine(float x0, float y0, float x1, float y1, uint32_t colour, float thickness);
    void FillRect(float x, float y, float width, float height, uint32_t colour);
    /// Width of the widest line and line count x line height.
    static void MeasureText(const char* text, float& width, float& height);

    bool IsHidden() const { return (m_Flags & EEngineGuiFlags::HIDDEN) != 0; }
    void SetHidden(bool hidden);

    float m_X, m_Y, m_Width, m_Height;
    uint16_t m_State = 1;
    uint16_t m_Flags = 0;
    uint16_t m_Kind = EEngineGuiItem::NODE;
    int32_t m_Word = -1; ///< free word for the owner (the hint list's colour)
    int32_t m_Id;
    CEngineGuiNode* m_Parent;
    ksl::vector<SEngineGuiItem> m_Items{EMem::ENGINE};
    ksl::vector<CEngineGuiNode*> m_Children{EMem::ENGINE};
    float m_AbsX = 0.0f, m_AbsY = 0.0f;
    float m_PanX = 0.0f, m_PanY = 0.0f;
    float m_ZoomX = 1.0f, m_ZoomY = 1.0f;
    float m_Rect[4] = {};
    IDebugCallback* m_Callback = nullptr;
    IConsoleRenderer* m_Painter = nullptr; ///< set while drawn through the callback
    const char* m_Title;

private:
    void DrawItem(IConsoleRenderer* renderer, const SEngineGuiItem& item);
    void MapPoint(float& x, float& y) const;
};

/// Draws text into a box: clipped at the right and bottom edges, with an
/// optional shadow. Used by items and by panels' own drawing.
ENGINE_API void DrawTextInBox(IConsoleRenderer* renderer, float x, float y, float width, float height, const char* text,
                              uint32_t colour, bool shadow, uint32_t align);
