#pragma once
// One debug panel over the game (sound monitor, physics monitor, ...): a root
// node of widgets laid out across the screen's width for a number of text
// rows, driven by the mouse while its shown flag is set, and told about keys,
// activation and its widgets by the engine console. Subclasses fill the
// nodes and give the panel its name.
#include "enginecore/Export.h"
#include "enginecore/console/EngineGui.h"

#include <cstdint>

class ENGINE_API CEngineConsolePanel : public IDebugCallback {
public:
    explicit CEngineConsolePanel(int32_t memoryCategory);
    ~CEngineConsolePanel() override;

    virtual void SetShown(bool shown) { m_Shown = shown ? 1 : 0; }
    /// The panel's name; the console selects panels by it.
    virtual const char* GetName() const = 0;
    virtual void OnMouseNotice(float x, float y, uint16_t buttons);
    virtual void OnWheelAt(float x, float y, int32_t steps);
    virtual void OnWheel(int32_t steps);
    virtual void OnKeyNotice(uint32_t scanCode, uint8_t character, bool pressed);
    virtual void Activate();
    virtual void Deactivate();
    virtual void OnLayoutChanged();
    virtual void OnItemActivated(SEngineGuiItem* item);

    /// Lays the panel out for `rows` text rows across the screen's width.
    void SetRows(int32_t rows);
    /// The panel's own text rows (the console's at registration).
    void SetTextRows(int32_t rows);
    void ResetScale();
    /// Draws the node tree, the viewport and the mouse cursor.
    void Draw(int32_t rows);
    /// Mouse moved to (x, y) with the wheel; true when inside the panel.
    bool OnMouseMove(float x, float y, float wheel, bool notify);
    /// Relative axis motion (0 x, 1 y, 2 wheel) and a button event (low
    /// byte: 1 left, 2 right, 4 middle; higher bits: pressed).
    bool OnMouseInput(int32_t axis, float amount, uint32_t buttonEvent);
    /// A pressed M flips the shown flag; then the key notice.
    void OnKey(uint32_t scanCode, uint8_t character, bool pressed);

    /// Press and release of an item, dragging and wheel steps over it.
    void PressItem(SEngineGuiItem* item, float x, float y);
    void ReleaseItem(SEngineGuiItem* item, float x, float y);
    void Drag(const SEngineGuiTarget& target, float x, float y, int32_t steps);
    /// Shows a tab of a tabbed node, else the item activated notice.
    void ActivateItem(SEngineGuiItem* item);

    bool IsShown() const { return m_Shown != 0; }
    bool IsActive() const { return m_Active != 0; }
    int32_t GetTextRows() const { return m_OwnRows; }
    CEngineGuiNode& GetRoot() { return m_Root; }
    float GetMouseX() const { return m_MouseX; }
    float GetMouseY() const { return m_MouseY; }
    void SetMouseScale(float x, float y)
    {
        m_ScaleX = x;
        m_ScaleY = y;
    }

protected:
    float m_Width = 0.0f, m_Height = 0.0f;
    float m_MouseX = 0.0f, m_MouseY = 0.0f;
    float m_PrevMouseX = 0.0f, m_PrevMouseY = 0.0f;
    int32_t m_Shown = 1;
    float m_ScaleX = 1.0f, m_ScaleY = 1.0f;
    SEngineGuiItem* m_CapturedItem = nullptr;
    CEngineGuiNode* m_CapturedNode = nullptr;
    int32_t m_Rows = 0;
    float m_LastScreenWidth = -1.0f;
    uint16_t m_Buttons = 0;
    int32_t m_OwnRows = -1;
    int32_t m_SavedConsoleRows = -1;
    uint8_t m_Active = 0;
    CEngineGuiNode m_Root;

private:
    void UpdateListRows(CEngineGuiNode* node, float x, float y);
    void ScrollTrack(SEngineGuiItem* item, float offset);
};
