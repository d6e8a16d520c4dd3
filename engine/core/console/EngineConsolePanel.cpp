// A debug panel: layout for the console's text rows, mouse routing into its
// widget tree, activation and drawing.
#include "enginecore/console/EngineConsolePanel.h"

#include "enginecore/console/ConsoleRenderer.h"
#include "enginecore/console/EngineConsole.h"
#include "enginecore/console/VariableGroup.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t DEFAULT_ROWS = 18;
constexpr float DROP_HEIGHT = 100.0f;
constexpr float SCROLL_WIDTH = 13.0f;
constexpr float TRACK_LENGTH = 98.0f;
constexpr uint16_t BUTTON_LEFT = 1u << 0, BUTTON_MIDDLE = 1u << 1, BUTTON_RIGHT = 1u << 2;

/// Rows an open list box shows at once (0 without a font).
int32_t VisibleRows() { return FontLinesPerHundredPixels(ConsoleLineHeight()); }

void ClampFirstRow(SEngineGuiItem& item)
{
    const int32_t r = VisibleRows();
    const int32_t last = r < item.m_EntryCount - 1 ? item.m_EntryCount - 1 - r : item.m_EntryCount - 1;
    item.m_FirstRow = std::max(0, std::min(item.m_FirstRow, last));
}

/// Where an open list box's scroll column starts (relative to its top):
/// the upper arrow, then the track, then the lower arrow.
float ScrollTop(const SEngineGuiItem& item) { return std::floor(0.9f * item.m_Height) + 2.0f; }

void CloseLostLists(CEngineGuiNode* node)
{
    for (SEngineGuiItem& item : node->m_Items)
        if (item.m_Kind == EEngineGuiItem::LISTBOX && item.m_Open && !item.IsHovered())
            item.m_Open = false;
    for (CEngineGuiNode* child : node->m_Children)
        CloseLostLists(child);
}

} // namespace

CEngineConsolePanel::CEngineConsolePanel(int32_t memoryCategory) : m_Root(nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, nullptr)
{
    (void)memoryCategory; // the node arrays use the console's category
    m_Root.m_Callback = this;
}

CEngineConsolePanel::~CEngineConsolePanel()
{
    if (CEngineConsole* console = GetEngineConsole(); console != nullptr)
        console->UnregisterPanel(this);
    m_Root.Destroy();
}

void CEngineConsolePanel::OnMouseNotice(float, float, uint16_t) {}

void CEngineConsolePanel::OnWheelAt(float, float, int32_t) {}

void CEngineConsolePanel::OnWheel(int32_t) {}

void CEngineConsolePanel::OnKeyNotice(uint32_t, uint8_t, bool) {}

void CEngineConsolePanel::OnLayoutChanged() {}

void CEngineConsolePanel::OnItemActivated(SEngineGuiItem*) {}

void CEngineConsolePanel::SetRows(int32_t rows)
{
    m_Rows = rows;
    const IConsoleRenderer* renderer = GetConsoleRenderer();
    const float screenWidth = renderer != nullptr ? renderer->GetScreenWidth() : 0.0f;
    m_Width = screenWidth;
    m_Height = float(rows) * ConsoleLineHeight();
    m_Root.m_X = 0.0f;
    m_Root.m_Y = 0.0f;
    m_Root.m_Width = m_Width;
    m_Root.m_Height = m_Height;
    if (screenWidth != m_LastScreenWidth) {
        m_LastScreenWidth = screenWidth;
        OnLayoutChanged();
    }
}

void CEngineConsolePanel::SetTextRows(int32_t rows)
{
    m_OwnRows = rows;
    CEngineConsole* console = GetEngineConsole();
    if (console == nullptr)
        return;
    if (m_SavedConsoleRows < 0)
        m_SavedConsoleRows = console->GetTextRows();
    if (m_Active != 0 && rows > 3)
        console->SetTextRows(rows);
}

void CEngineConsolePanel::Activate()
{
    if (CEngineConsole* console = GetEngineConsole(); console != nullptr) {
        if (m_SavedConsoleRows < 0)
            m_SavedConsoleRows = console->GetTextRows();
        const int32_t rows = m_OwnRows < 0 ? DEFAULT_ROWS : m_OwnRows;
        if (rows >= 4)
            console->SetTextRows(rows);
    }
    m_Active = 1;
}

void CEngineConsolePanel::Deactivate()
{
    if (CEngineConsole* console = GetEngineConsole(); console != nullptr && m_SavedConsoleRows > 3)
        console->SetTextRows(m_SavedConsoleRows);
    m_SavedConsoleRows = -1;
    m_Active = 0;
}

void CEngineConsolePanel::ResetScale()
{
    m_ScaleX = 1.0f;
    m_ScaleY = 1.0f;
    SetRows(m_Rows);
}

void CEngineConsolePanel::Draw(int32_t rows)
{
    SetRows(rows);
    IConsoleRenderer* renderer = GetConsoleRenderer();
    m_Root.DrawTree(renderer, m_CapturedItem);
    if (renderer == nullptr)
        return;
    const float scale = renderer->GetScreenScale();
    renderer->SetViewport(int32_t(m_Width * scale) + 1,
                          int32_t(std::min(m_Height * scale + 33.0f, renderer->GetScreenHeight())));
    if (m_Shown != 0) {
        SConsoleQuad cursor;
        cursor.m_X = m_MouseX - 2.0f;
        cursor.m_Y = m_MouseY - 4.0f;
        cursor.m_Width = 32.0f;
        cursor.m_Height = 32.0f;
        cursor.m_U0 = 0.0f;
        cursor.m_V0 = 224.0f;
        cursor.m_U1 = 32.0f;
        cursor.m_V1 = 256.0f;
        renderer->DrawQuad(cursor);
    }
    renderer->SetViewport(0, 0);
}

void CEngineConsolePanel::OnKey(uint32_t scanCode, uint8_t character, bool pressed)
{
    if (pressed && (character == 'M' || character == 'm'))
        SetShown(m_Shown == 0);
    OnKeyNotice(scanCode, character, pressed);
}

void CEngineConsolePanel::ActivateItem(SEngineGuiItem* item)
{
    if (item == nullptr)
        return;
    CEngineGuiNode* node = item->m_Node;
    if (node != nullptr && (node->m_Flags & EEngineGuiFlags::TABBED) != 0)
        node->SelectTab(-1024 - item->m_Id);
    else
        OnItemActivated(item);
}

void CEngineConsolePanel::PressItem(SEngineGuiItem* item, float x, float y)
{
    float nx = 0.0f, ny = 0.0f;
    item->m_Node->GetAbsolute(nx, ny);
    const float left = nx + item->m_X, top = ny + item->m_Y;
    switch (item->m_Kind) {
    case EEngineGuiItem::BUTTON: item->m_State |= EEngineGuiState::PRESSED; break;
    case EEngineGuiItem::CHECKBOX:
        item->m_State |= EEngineGuiState::PRESSED;
        item->m_Checked = !item->m_Checked;
        ActivateItem(item);
        break;
    case EEngineGuiItem::SLIDER:
        if (x >= left && x <= left + item->m_Width && y >= top && y <= top + item->m_Height && item->m_Width > 0.0f) {
            item->m_Value = item->m_Min + int32_t(float(item->m_Max - item->m_Min) * (x - left) / item->m_Width);
            ActivateItem(item);
        }
        break;
    case EEngineGuiItem::BAR: ActivateItem(item); break;
    default: break;
    }
}

void CEngineConsolePanel::ReleaseItem(SEngineGuiItem* item, float x, float y)
{
    float nx = 0.0f, ny = 0.0f;
    item->m_Node->GetAbsolute(nx, ny);
    const float left = nx + item->m_X, top = ny + item->m_Y;
    const float w = item->m_Width, h = item->m_Height;
    switch (item->m_Kind) {
    case EEngineGuiItem::BUTTON:
        item->m_State &= uint16_t(~EEngineGuiState::PRESSED);
        ActivateItem(item);
        break;
    case EEngineGuiItem::CHECKBOX: item->m_State &= uint16_t(~EEngineGuiState::PRESSED); break;
    case EEngineGuiItem::SLIDER: PressItem(item, x, y); break;
    case EEngineGuiItem::BAR: ActivateItem(item); break;
    case EEngineGuiItem::LISTBOX: {
        const float rx = x - left, ry = y - top;
        if (rx >= w - h && ry >= 0.0f && ry <= h) {
            item->m_Open = !item->m_Open;
            break;
        }
        if (!item->m_Open)
            break;
        if (rx < w - SCROLL_WIDTH && ry > h) {
            const float lineHeight = ConsoleLineHeight();
            if (lineHeight <= 0.0f)
                break;
            const int32_t row = int32_t((ry - h) / lineHeight) + item->m_FirstRow;
            if (row == item->m_HoveredRow && row >= 0 && row < item->m_EntryCount) {
                item->m_Selected = row;
                item->m_Open = false;
                ActivateItem(item);
            }
            break;
        }
        if (rx >= w - SCROLL_WIDTH) {
            const float t = ScrollTop(*item);
            if (ry >= t && ry < t + h)
                --item->m_FirstRow;
            else if (ry >= t + TRACK_LENGTH - h)
                ++item->m_FirstRow;
            ClampFirstRow(*item);
        }
        break;
    }
    default: break;
    }
}

void CEngineConsolePanel::ScrollTrack(SEngineGuiItem* item, float offset)
{
    // The track lies between the two arrows; a list box too high for one
    // has no track to follow.
    const float track = TRACK_LENGTH - 2.0f * item->m_Height;
    const int32_t visible = VisibleRows();
    if (track <= 0.0f || visible <= 0)
        return;
    const float fraction = std::clamp(offset / track, 0.0f, 1.0f);
    item->m_FirstRow = int32_t(float(std::max(item->m_EntryCount - visible, 0)) * fraction + 0.5f);
    ClampFirstRow(*item);
}

void CEngineConsolePanel::Drag(const SEngineGuiTarget& target, float x, float y, int32_t steps)
{
    SEngineGuiItem* item = target.m_Item;
    if (item == nullptr) {
        CEngineGuiNode* node = target.m_Node;
        if (node != nullptr && (node->m_Flags & EEngineGuiFlags::ZOOMABLE) != 0) {
            node->m_ZoomX = std::max(node->m_ZoomX + float(steps) * 0.01f, 0.05f);
            node->m_ZoomY = std::max(node->m_ZoomY + float(steps) * 0.01f, 0.05f);
        }
        return;
    }
    float nx = 0.0f, ny = 0.0f;
    item->m_Node->GetAbsolute(nx, ny);
    const float left = nx + item->m_X, top = ny + item->m_Y;
    switch (item->m_Kind) {
    case EEngineGuiItem::SLIDER: {
        const float fraction = item->m_Width > 0.0f ? std::clamp((x - left) / item->m_Width, 0.0f, 1.0f) : 0.0f;
        item->m_Value = item->m_Min + int32_t(float(item->m_Max - item->m_Min) * fraction);
        ActivateItem(item);
        break;
    }
    case EEngineGuiItem::DIAL:
        item->m_Value = std::clamp(item->m_Value + steps, std::min(item->m_Min, item->m_Max), item->m_Max);
        ActivateItem(item);
        break;
    case EEngineGuiItem::LISTBOX: {
        const float rx = x - left, ry = y - top;
        const int32_t direction = steps <= 0 ? 1 : -1;
        const float t = ScrollTop(*item);
        const bool onColumn = item->m_Open && rx >= item->m_Width - SCROLL_WIDTH && ry >= t;
        const bool onTrack = onColumn && ry >= t + item->m_Height && ry < t + TRACK_LENGTH - item->m_Height;
        if (item->m_Open && !onColumn && ry > item->m_Height) {
            item->m_FirstRow += direction;
            ClampFirstRow(*item);
        }
        else if (onTrack) {
            ScrollTrack(item, ry - t - item->m_Height);
        }
        else if (!onColumn) {
            item->m_Selected =
                item->m_EntryCount > 0 ? std::clamp(item->m_Selected + direction, 0, item->m_EntryCount - 1) : -1;
            ActivateItem(item);
        }
        break;
    }
    default: break;
    }
}

void CEngineConsolePanel::UpdateListRows(CEngineGuiNode* node, float x, float y)
{
    const float lineHeight = ConsoleLineHeight();
    for (SEngineGuiItem& item : node->m_Items) {
        if (item.m_Kind != EEngineGuiItem::LISTBOX || !item.m_Open || lineHeight <= 0.0f)
            continue;
        float nx = 0.0f, ny = 0.0f;
        node->GetAbsolute(nx, ny);
        const float rx = x - nx - item.m_X, ry = y - ny - item.m_Y;
        if (rx < 0.0f || rx >= item.m_Width - SCROLL_WIDTH || ry <= item.m_Height)
            continue;
        const int32_t row = int32_t((ry - item.m_Height) / lineHeight) + item.m_FirstRow;
        if (row < item.m_EntryCount)
            item.m_HoveredRow = row;
    }
    for (CEngineGuiNode* child : node->m_Children)
        UpdateListRows(child, x, y);
}

bool CEngineConsolePanel::OnMouseMove(float x, float y, float wheel, bool notify)
{
    if (m_Shown == 0)
        return false;
    m_PrevMouseX = m_MouseX;
    m_PrevMouseY = m_MouseY;
    const float mx = x * m_ScaleX, my = y * m_ScaleY;
    const bool inside = mx >= 0.0f && my >= 0.0f && mx <= m_Width && my <= m_Height;
    m_MouseX = std::clamp(mx, 0.0f, std::max(m_Width, 0.0f));
    m_MouseY = std::clamp(my, 0.0f, std::max(m_Height, 0.0f));
    if (m_CapturedItem == nullptr && m_CapturedNode == nullptr) {
        m_Root.UpdateHover(m_MouseX, m_MouseY);
        CloseLostLists(&m_Root);
        UpdateListRows(&m_Root, m_MouseX, m_MouseY);
        if (std::fabs(wheel) > 0.01f)
            Drag(m_Root.GetHovered(), m_MouseX, m_MouseY, int32_t(-wheel * 0.01f));
    }
    else if (m_CapturedNode != nullptr && (m_Buttons & BUTTON_MIDDLE) != 0 &&
             (m_CapturedNode->m_Flags & EEngineGuiFlags::ZOOMABLE) != 0 &&
             (m_CapturedNode->m_Flags & (EEngineGuiFlags::ZOOMED | EEngineGuiFlags::PANNABLE)) != 0) {
        m_CapturedNode->m_PanX += m_MouseX - m_PrevMouseX;
        m_CapturedNode->m_PanY += m_MouseY - m_PrevMouseY;
    }
    else if (m_CapturedItem != nullptr && (m_Buttons & BUTTON_MIDDLE) == 0) {
        SEngineGuiTarget target;
        target.m_Node = m_CapturedItem->m_Node;
        target.m_Item = m_CapturedItem;
        Drag(target, m_MouseX, m_MouseY, 0);
    }
    if (inside && notify) {
        OnMouseNotice(m_MouseX, m_MouseY, m_Buttons);
        if (std::fabs(wheel) > 0.01f) {
            OnWheelAt(m_MouseX, m_MouseY, int32_t(wheel * 0.01f));
            OnWheel(int32_t(wheel * 0.01f));
        }
    }
    return inside;
}

bool CEngineConsolePanel::OnMouseInput(int32_t axis, float amount, uint32_t buttonEvent)
{
    if (m_Shown == 0)
        return false;
    bool changed = false;
    float wheel = 0.0f;
    float x = m_MouseX / m_ScaleX, y = m_MouseY / m_ScaleY;
    if (axis == 0)
        x -= amount;
    else if (axis == 1)
        y -= amount;
    else if (axis == 2)
        wheel = amount;
    if (axis >= 0) {
        OnMouseMove(x, y, wheel, false);
        changed = true;
    }
    const uint32_t button = buttonEvent & 0xFFu;
    const bool pressed = (buttonEvent & ~0xFFu) != 0;
    uint16_t bit = 0;
    if (button == 1)
        bit = BUTTON_LEFT;
    else if (button == 4)
        bit = BUTTON_MIDDLE;
    else if (button == 2)
        bit = BUTTON_RIGHT;
    if (bit != 0) {
        changed = true;
        const bool pointer = bit == BUTTON_LEFT || bit == BUTTON_MIDDLE;
        if (pressed) {
            m_Buttons |= bit;
            if (pointer && m_CapturedItem == nullptr && m_CapturedNode == nullptr) {
                const SEngineGuiTarget hovered = m_Root.GetHovered();
                if (hovered.m_Item != nullptr) {
                    m_CapturedItem = hovered.m_Item;
                    PressItem(m_CapturedItem, m_MouseX, m_MouseY);
                }
                else if (hovered.m_Node != nullptr && hovered.m_Node != &m_Root) {
                    m_CapturedNode = hovered.m_Node;
                }
            }
        }
        else {
            m_Buttons &= uint16_t(~bit);
            if (pointer && m_CapturedItem != nullptr) {
                SEngineGuiItem* item = m_CapturedItem;
                m_CapturedItem = nullptr;
                ReleaseItem(item, m_MouseX, m_MouseY);
            }
            if (pointer)
                m_CapturedNode = nullptr;
        }
    }
    const bool inside = m_MouseX >= 0.0f && m_MouseY >= 0.0f && m_MouseX <= m_Width && m_MouseY <= m_Height;
    if (changed) {
        OnMouseNotice(m_MouseX, m_MouseY, m_Buttons);
        if (std::fabs(wheel) > 0.01f) {
            OnWheelAt(m_MouseX, m_MouseY, int32_t(wheel * 0.01f));
            OnWheel(int32_t(wheel * 0.01f));
        }
    }
    return inside;
}
