// The debug panels' node tree: construction, tabs, hit testing and drawing.
#include "enginecore/console/EngineGui.h"

#include "enginecore/console/ConsoleRenderer.h"

#include "enginecore/console/VariableGroup.h"

#include "ConsoleText.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

std::atomic<IConsoleRenderer*> g_Renderer{nullptr};

constexpr char16_t SUBSTITUTE_GLYPH = 0xE29D;
constexpr float TAB_HEIGHT = 16.0f;
constexpr int32_t TAB_ID_BASE = -1024;

/// Skin regions in pixels of the 256 x 256 layout.
struct SRegion {
    float l, t, r, b;
};
constexpr SRegion SOLID = {168, 102, 169, 103};
constexpr SRegion BORDER_CENTRE = {152, 156, 184, 188};
constexpr SRegion CHECK_BOX = {136, 2, 152, 18};
constexpr SRegion CHECK_TICK = {154, 2, 170, 18};
constexpr SRegion SLIDER_KNOB = {202, 113, 215, 129};
constexpr SRegion DIAL_FACE = {217, 20, 249, 52};
constexpr SRegion DIAL_NEEDLE = {217, 56, 249, 88};
constexpr SRegion LIST_ARROW = {202, 20, 215, 36};
constexpr SRegion LIST_DROP = {136, 38, 200, 54};
constexpr SRegion LIST_HIGHLIGHT = {136, 56, 200, 72};
constexpr SRegion SCROLL_TOP = {202, 38, 215, 51};
constexpr SRegion SCROLL_TRACK = {202, 51, 215, 60};
constexpr SRegion SCROLL_BOTTOM = {202, 60, 215, 73};
constexpr SRegion SCROLL_THUMB = {202, 75, 215, 91};

void Quad(IConsoleRenderer* r, float x, float y, float w, float h, const SRegion& region, uint32_t colour,
          float angle = 0.0f)
{
    SConsoleQuad q;
    q.m_X = std::floor(x);
    q.m_Y = std::floor(y);
    q.m_Width = w;
    q.m_Height = h;
    q.m_U0 = region.l;
    q.m_V0 = region.t;
    q.m_U1 = region.r;
    q.m_V1 = region.b;
    q.m_Colour = colour;
    q.m_Angle = angle;
    r->DrawQuad(q);
}

/// Left cap, stretched middle and right cap (caps 16 wide) of one skin row.
void ThreePart(IConsoleRenderer* r, float x, float y, float w, float h, float top, float bottom, uint32_t colour)
{
    Quad(r, x, y, 16.0f, h, {136, top, 152, bottom}, colour);
    Quad(r, x + 16.0f, y, std::max(w - 32.0f, 0.0f), h, {152, top, 184, bottom}, colour);
    Quad(r, x + std::max(w - 16.0f, 16.0f), y, 16.0f, h, {184, top, 200, bottom}, colour);
}

void NineSlice(IConsoleRenderer* r, float x, float y, float w, float h)
{
    const uint32_t c = 0xFFFFFFFFu;
    const float iw = std::max(w - 32.0f, 0.0f), ih = std::max(h - 32.0f, 0.0f);
    Quad(r, x, y, 16, 16, {136, 140, 152, 156}, c);
    Quad(r, x + 16, y, iw, 16, {152, 140, 184, 156}, c);
    Quad(r, x + 16 + iw, y, 16, 16, {184, 140, 200, 156}, c);
    Quad(r, x, y + 16, 16, ih, {136, 156, 152, 188}, c);
    Quad(r, x + 16, y + 16, iw, ih, BORDER_CENTRE, c);
    Quad(r, x + 16 + iw, y + 16, 16, ih, {184, 156, 200, 188}, c);
    Quad(r, x, y + 16 + ih, 16, 16, {136, 188, 152, 204}, c);
    Quad(r, x + 16, y + 16 + ih, iw, 16, {152, 188, 184, 204}, c);
    Quad(r, x + 16 + iw, y + 16 + ih, 16, 16, {184, 188, 200, 204}, c);
}

void Glyph(IConsoleRenderer* r, float x, float y, float advance, float height, char16_t c, uint32_t colour)
{
    SConsoleQuad q;
    q.m_X = x;
    q.m_Y = y;
    q.m_Width = advance;
    q.m_Height = height;
    q.m_Colour = colour;
    q.m_Glyph = c;
    r->DrawQuad(q);
}

char16_t Widen(char c)
{
    char16_t wide[2] = {};
    const char narrow[2] = {c, '\0'};
    console::WidenInto(narrow, wide, 2);
    return wide[0];
}

/// The scroll bar of an open list box: caps, track and a thumb when the
/// entries do not all fit.
void ScrollBar(IConsoleRenderer* r, float x, float y, float height, int32_t count, int32_t visible, int32_t first,
               bool hovered)
{
    const uint32_t colour = hovered ? 0xC8FFFFFFu : 0x96FFFFFFu;
    Quad(r, x, y, 13, 13, SCROLL_TOP, colour);
    const float track = std::max(height - 26.0f, 0.0f);
    Quad(r, x, y + 13, 13, track, SCROLL_TRACK, colour);
    Quad(r, x, y + 13 + track, 13, 13, SCROLL_BOTTOM, colour);
    if (count <= visible || count <= 0)
        return;
    const float thumb = std::max(8.0f, track * float(visible) / float(count));
    const float pos = (track - thumb) * float(first) / float(count - visible);
    Quad(r, x, y + 13 + pos, 13, thumb, SCROLL_THUMB, colour);
}

bool Contains(const SEngineGuiItem& item, float x, float y)
{
    float left = item.m_X, right = item.m_X + item.m_Width;
    float bottom = item.m_Y + item.m_Height;
    if (item.m_Kind == EEngineGuiItem::SLIDER) {
        left -= 6.5f;
        right += 6.5f;
    }
    if (item.m_Kind == EEngineGuiItem::LISTBOX && item.m_Open)
        bottom += 100.0f;
    return x >= left && x <= right && y >= item.m_Y && y <= bottom;
}

} // namespace

IConsoleRenderer* GetConsoleRenderer() { return g_Renderer.load(std::memory_order_acquire); }

void SetConsoleRenderer(IConsoleRenderer* renderer) { g_Renderer.store(renderer, std::memory_order_release); }

float ConsoleGlyphAdvance(char16_t character)
{
    const IConsoleRenderer* r = GetConsoleRenderer();
    if (r == nullptr || character == u'\r' || character == u'\n')
        return 0.0f;
    float advance = 0.0f;
    if (r->GetGlyphAdvance(character, advance) || r->GetGlyphAdvance(SUBSTITUTE_GLYPH, advance))
        return advance;
    return 0.0f;
}

float ConsoleLineHeight()
{
    const IConsoleRenderer* r = GetConsoleRenderer();
    return r != nullptr ? r->GetLineHeight() : 0.0f;
}

void IDebugCallback::OnCustomDraw(CEngineGuiNode*) {}

void IDebugCallback::OnTabSelected(CEngineGuiNode*, CEngineGuiNode*, bool) {}

CEngineGuiNode::CEngineGuiNode(CEngineGuiNode* parent, int32_t id, float x, float y, float width, float height,
                               const char* title)
    : m_X(x), m_Y(y), m_Width(width), m_Height(height), m_Id(id), m_Parent(parent), m_Title(title)
{
    if (parent != nullptr)
        m_Callback = parent->m_Callback;
    GetAbsolute(m_AbsX, m_AbsY);
}

CEngineGuiNode::~CEngineGuiNode() { Destroy(); }

void CEngineGuiNode::Destroy()
{
    for (CEngineGuiNode* child : m_Children)
        delete child;
    m_Children.clear();
}

CEngineGuiNode* CEngineGuiNode::AddNode(int32_t id, float x, float y, float width, float height, const char* title)
{
    CEngineGuiNode* node = new CEngineGuiNode(this, id, x, y, width, height, title);
    m_Children.push_back(node);
    return node;
}

SEngineGuiItem* CEngineGuiNode::AppendItem(const SEngineGuiItem& item)
{
    m_Items.push_back(item);
    SEngineGuiItem& added = m_Items.back();
    added.m_Node = this;
    return &added;
}

namespace {

SEngineGuiItem MakeItem(uint16_t kind, int32_t id, float x, float y, float width, float height)
{
    SEngineGuiItem item;
    item.m_Kind = kind;
    item.m_Id = id;
    item.m_X = x;
    item.m_Y = y;
    item.m_Width = width;
    item.m_Height = height;
    return item;
}

} // namespace

SEngineGuiItem* CEngineGuiNode::AddLabel(int32_t id, float x, float y, float width, float height, const char* text,
                                         uint32_t align)
{
    SEngineGuiItem item = MakeItem(EEngineGuiItem::LABEL, id, x, y, width, height);
    console::CopyBounded(item.m_Text, text, SEngineGuiItem::TEXT_SIZE);
    item.m_Align = align;
    if (width < 0.0f || height < 0.0f) {
        float w = 0.0f, h = 0.0f;
        MeasureText(item.m_Text, w, h);
        if (width < 0.0f)
            item.m_Width = w;
        if (height < 0.0f)
            item.m_Height = h;
    }
    return AppendItem(item);
}

SEngineGuiItem* CEngineGuiNode::AddButton(int32_t id, float x, float y, float width, float height, const char* caption)
{
    SEngineGuiItem item = MakeItem(EEngineGuiItem::BUTTON, id, x, y, width, height);
    console::CopyBounded(item.m_Text, caption, SEngineGuiItem::TEXT_SIZE);
    return AppendItem(item);
}

SEngineGuiItem* CEngineGuiNode::AddCheckBox(int32_t id, float x, float y, float width, float height, bool checked)
{
    SEngineGuiItem item = MakeItem(EEngineGuiItem::CHECKBOX, id, x, y, width, height);
    item.m_Checked = checked;
    return AppendItem(item);
}

SEngineGuiItem* CEngineGuiNode::AddListBox(int32_t id, float x, float y, float width)
{
    return AppendItem(MakeItem(EEngineGuiItem::LISTBOX, id, x, y, width, 16.0f));
}

SEngineGuiItem* CEngineGuiNode::AddSlider(int32_t id, float x, float y, float width, float height, int32_t minimum,
                                          int32_t maximum, int32_t value)
{
    SEngineGuiItem item = MakeItem(EEngineGuiItem::SLIDER, id, x, y, width, height);
    item.m_Min = minimum;
    item.m_Max = maximum;
    item.m_Value = value;
    return AppendItem(item);
}

SEngineGuiItem* CEngineGuiNode::AddBar(int32_t id, float x, float y, float width, float height, uint32_t colour0,
                                       uint32_t colour1, bool vertical)
{
    SEngineGuiItem item = MakeItem(EEngineGuiItem::BAR, id, x, y, width, height);
    item.m_Colour0 = colour0;
    item.m_Colour1 = colour1;
    item.m_Vertical = vertical;
    return AppendItem(item);
}

SEngineGuiItem* CEngineGuiNode::FindItem(int32_t id)
{
    for (SEngineGuiItem& item : m_Items)
        if (item.m_Id == id)
            return &item;
    for (CEngineGuiNode* child : m_Children)
        if (SEngineGuiItem* found = child->FindItem(id); found != nullptr)
            return found;
    return nullptr;
}

void CEngineGuiNode::SetHidden(bool hidden)
{
    if (hidden)
        m_Flags |= EEngineGuiFlags::HIDDEN;
    else
        m_Flags &= uint16_t(~EEngineGuiFlags::HIDDEN);
}

void CEngineGuiNode::MakeTabs(float tabWidth)
{
    if (!m_Items.empty())
        return;
    const int32_t count = int32_t(m_Children.size());
    for (int32_t i = 0; i < count; ++i) {
        CEngineGuiNode* child = m_Children[i];
        AddButton(TAB_ID_BASE - i, float(i) * tabWidth, 0.0f, tabWidth, TAB_HEIGHT,
                  child->m_Title != nullptr ? child->m_Title : "Frame");
        child->SetHidden(true);
        child->m_X = 0.0f;
        child->m_Y = TAB_HEIGHT;
        child->m_Width = m_Width;
        child->m_Height = m_Height - TAB_HEIGHT;
    }
    AddButton(TAB_ID_BASE - count, float(count) * tabWidth, 0.0f, tabWidth, TAB_HEIGHT, "Hide All");
    m_Flags |= EEngineGuiFlags::TABBED;
}

void CEngineGuiNode::SelectTab(int32_t index)
{
    if ((m_Flags & EEngineGuiFlags::TABBED) == 0 || m_Children.empty())
        return;
    for (int32_t i = 0; i < int32_t(m_Children.size()); ++i) {
        CEngineGuiNode* child = m_Children[i];
        child->SetHidden(i != index);
        child->m_X = 0.0f;
        child->m_Y = TAB_HEIGHT;
        child->m_Height = m_Height - TAB_HEIGHT;
    }
    for (SEngineGuiItem& item : m_Items) {
        if (item.m_Kind != EEngineGuiItem::BUTTON)
            continue;
        if (item.m_Id == TAB_ID_BASE - index)
            item.m_Flags |= EEngineGuiFlags::SELECTED_TAB;
        else
            item.m_Flags &= uint16_t(~EEngineGuiFlags::SELECTED_TAB);
    }
    if (m_Callback != nullptr)
        m_Callback->OnTabSelected(this, GetVisibleTab(), true);
}

CEngineGuiNode* CEngineGuiNode::GetVisibleTab() const
{
    if ((m_Flags & EEngineGuiFlags::TABBED) == 0)
        return nullptr;
    for (CEngineGuiNode* child : m_Children)
        if (!child->IsHidden())
            return child;
    return nullptr;
}

void CEngineGuiNode::GetAbsolute(float& x, float& y) const
{
    x = m_X;
    y = m_Y;
    for (const CEngineGuiNode* p = m_Parent; p != nullptr; p = p->m_Parent) {
        x += p->m_X;
        y += p->m_Y;
    }
}

void CEngineGuiNode::ClearHover()
{
    m_State &= uint16_t(~EEngineGuiState::HOVERED);
    for (SEngineGuiItem& item : m_Items)
        item.m_State &= uint16_t(~EEngineGuiState::HOVERED);
    for (CEngineGuiNode* child : m_Children)
        child->ClearHover();
}

bool CEngineGuiNode::UpdateHover(float x, float y)
{
    if ((m_Flags & (EEngineGuiFlags::HIDDEN | EEngineGuiFlags::DISABLED)) != 0)
        return false;
    const float lx = x - m_X, ly = y - m_Y;
    if (lx < 0.0f || ly < 0.0f || lx > m_Width || ly > m_Height) {
        ClearHover();
        return false;
    }
    m_State |= EEngineGuiState::HOVERED;
    bool taken = false;
    for (CEngineGuiNode* child : m_Children) {
        if (!taken && child->UpdateHover(lx, ly))
            taken = true;
        else
            child->ClearHover();
    }
    bool itemTaken = false;
    for (SEngineGuiItem& item : m_Items) {
        const bool usable = (item.m_Flags & (EEngineGuiFlags::HIDDEN | EEngineGuiFlags::DISABLED)) == 0;
        if (usable && !itemTaken && Contains(item, lx, ly)) {
            item.m_State |= EEngineGuiState::HOVERED;
            itemTaken = true;
        }
        else {
            item.m_State &= uint16_t(~EEngineGuiState::HOVERED);
        }
    }
    return true;
}

SEngineGuiTarget CEngineGuiNode::GetHovered()
{
    CEngineGuiNode* node = this;
    for (bool descended = true; descended;) {
        descended = false;
        for (CEngineGuiNode* child : node->m_Children)
            if ((child->m_State & EEngineGuiState::HOVERED) != 0) {
                node = child;
                descended = true;
                break;
            }
    }
    SEngineGuiTarget target;
    target.m_Node = node;
    for (SEngineGuiItem& item : node->m_Items)
        if (item.IsHovered()) {
            target.m_Item = &item;
            break;
        }
    return target;
}

void CEngineGuiNode::MeasureText(const char* text, float& width, float& height)
{
    width = 0.0f;
    height = 0.0f;
    if (text == nullptr)
        return;
    float line = 0.0f;
    uint32_t lines = 1;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') {
            width = std::max(width, line);
            line = 0.0f;
            ++lines;
            continue;
        }
        line += ConsoleGlyphAdvance(Widen(*p));
    }
    width = std::max(width, line);
    height = float(lines) * ConsoleLineHeight();
}

void DrawTextInBox(IConsoleRenderer* r, float x, float y, float width, float height, const char* text, uint32_t colour,
                   bool shadow, uint32_t align)
{
    if (r == nullptr || text == nullptr)
        return;
    float tw = 0.0f, th = 0.0f;
    CEngineGuiNode::MeasureText(text, tw, th);
    if ((align & EEngineGuiAlign::LEFT) == 0 && width > tw)
        x += (align & EEngineGuiAlign::RIGHT) != 0 ? width - tw : (width - tw) * 0.5f;
    if (height > th)
        y += (height - th) * 0.5f - 1.0f;
    x = std::ceil(x);
    y = std::ceil(y);
    const float right = x + width, bottom = y + height;
    const float lineHeight = r->GetLineHeight();
    const bool withShadow = shadow && (colour >> 24) >= 200;
    const uint32_t shade = ((colour >> 2) & 0x3F3F3Fu) | 0xFF000000u;
    float px = x, py = y;
    const float left = x;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') {
            px = left;
            py += lineHeight;
            continue;
        }
        if (py + lineHeight > bottom + 0.001f)
            break;
        const char16_t c = Widen(*p);
        const float advance = ConsoleGlyphAdvance(c);
        if (px + advance > right + 0.001f)
            break;
        if (*p != ' ') {
            if (withShadow) {
                Glyph(r, px - 1, py, advance, lineHeight, c, shade);
                Glyph(r, px + 1, py, advance, lineHeight, c, shade);
                Glyph(r, px, py - 1, advance, lineHeight, c, shade);
                Glyph(r, px, py + 1, advance, lineHeight, c, shade);
            }
            Glyph(r, px, py, advance, lineHeight, c, colour);
        }
        px += advance;
    }
}

void CEngineGuiNode::MapPoint(float& x, float& y) const
{
    if ((m_Flags & EEngineGuiFlags::ZOOMED) != 0) {
        x = m_PanX + m_ZoomX * x;
        y = m_PanY + m_ZoomY * y;
    }
}

void CEngineGuiNode::DrawText(float x, float y, const char* text, uint32_t colour)
{
    if (m_Painter == nullptr || text == nullptr)
        return;
    MapPoint(x, y);
    const float scale = (m_ZoomX + m_ZoomY) * 0.5f;
    const float lineHeight = m_Painter->GetLineHeight() * scale;
    float px = std::ceil(m_AbsX + x), py = std::ceil(m_AbsY + y);
    const float left = px;
    for (const char* p = text; *p != '\0'; ++p) {
        const char16_t c = Widen(*p);
        const float advance = ConsoleGlyphAdvance(c) * scale;
        if (*p == '\n') {
            px = left;
            py += lineHeight;
        }
        else if (*p == '\t') {
            const float step = 60.0f * advance;
            if (step > 0.0f) {
                const float rel = px - left;
                const float next = std::ceil(rel / step) * step;
                px = left + (next - rel <= 1e-7f ? rel : next);
            }
        }
        else {
            if (*p != ' ')
                Glyph(m_Painter, px, py, advance, lineHeight, c, colour);
            px += advance;
        }
    }
}

void CEngineGuiNode::DrawLine(float x0, float y0, float x1, float y1, uint32_t colour, float thickness)
{
    if (m_Painter == nullptr)
        return;
    MapPoint(x0, y0);
    MapPoint(x1, y1);
    const float dx = x1 - x0, dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float cx = m_AbsX + (x0 + x1) * 0.5f, cy = m_AbsY + (y0 + y1) * 0.5f;
    SConsoleQuad q;
    q.m_X = cx - length * 0.5f;
    q.m_Y = cy - thickness * 0.5f;
    q.m_Width = length;
    q.m_Height = thickness;
    q.m_U0 = SOLID.l;
    q.m_V0 = SOLID.t;
    q.m_U1 = SOLID.r;
    q.m_V1 = SOLID.b;
    q.m_Colour = colour;
    q.m_Angle = std::atan2(dy, dx);
    m_Painter->DrawQuad(q);
}

void CEngineGuiNode::FillRect(float x, float y, float width, float height, uint32_t colour)
{
    if (m_Painter == nullptr)
        return;
    MapPoint(x, y);
    Quad(m_Painter, m_AbsX + x, m_AbsY + y, width, height, SOLID, colour);
}

void CEngineGuiNode::DrawTree(IConsoleRenderer* r, const SEngineGuiItem* focus)
{
    if (IsHidden())
        return;
    m_AbsX = m_X + (m_Parent != nullptr ? m_Parent->m_AbsX : 0.0f);
    m_AbsY = m_Y + (m_Parent != nullptr ? m_Parent->m_AbsY : 0.0f);
    m_Rect[0] = m_AbsX;
    m_Rect[1] = m_AbsY;
    m_Rect[2] = m_AbsX + m_Width;
    m_Rect[3] = m_AbsY + m_Height;
    const bool drawn = !m_Items.empty() || (m_Flags & EEngineGuiFlags::CALLBACK_DRAWN) != 0 || m_Parent != nullptr;
    if (r != nullptr && drawn) {
        const float s = r->GetScreenScale();
        r->SetScissor(int32_t(m_Rect[0] * s), int32_t(m_Rect[1] * s), int32_t(std::floor(m_Rect[2] * s)) + 1,
                      int32_t(std::floor(m_Rect[3] * s)) + 1);
        if (m_Parent != nullptr)
            NineSlice(r, m_AbsX, m_AbsY, m_Width, m_Height);
        if ((m_Flags & EEngineGuiFlags::CALLBACK_DRAWN) != 0 && m_Callback != nullptr) {
            m_Painter = r;
            m_Callback->OnCustomDraw(this);
            m_Painter = nullptr;
        }
        for (const SEngineGuiItem& item : m_Items)
            if (&item != focus)
                DrawItem(r, item);
        if (focus != nullptr && focus->m_Node == this)
            DrawItem(r, *focus);
    }
    for (CEngineGuiNode* child : m_Children)
        child->DrawTree(r, focus);
}

void CEngineGuiNode::DrawItem(IConsoleRenderer* r, const SEngineGuiItem& item)
{
    if ((item.m_Flags & EEngineGuiFlags::HIDDEN) != 0)
        return;
    const float x = m_AbsX + item.m_X, y = m_AbsY + item.m_Y, w = item.m_Width, h = item.m_Height;
    const bool hovered = item.IsHovered(), pressed = item.IsPressed();
    const float lineHeight = r->GetLineHeight();
    switch (item.m_Kind) {
    case EEngineGuiItem::LABEL:
        if ((item.m_Colour >> 24) > 4)
            Quad(r, x, y, w, h, BORDER_CENTRE, item.m_Colour);
        DrawTextInBox(r, x, y, w, h, item.m_Text, item.m_TextColour, true, item.m_Align);
        break;
    case EEngineGuiItem::BUTTON: {
        const bool selectedTab = (item.m_Flags & EEngineGuiFlags::SELECTED_TAB) != 0;
        uint32_t layer1 = 0x96FFFFFFu, layer2 = 0x00FFFFFFu, text = 0xFFFFFFFFu;
        bool shadow = true;
        float ox = 0.0f, oy = 0.0f;
        if (pressed && !selectedTab) {
            ox = 1.0f;
            oy = 2.0f;
            layer1 = 0xC8FFFFFFu;
            layer2 = 0x3C000000u;
        }
        else if (selectedTab || hovered) {
            layer1 = 0xFFFFFFFFu;
            layer2 = 0xA0FFFFFFu;
            text = 0xFF000000u;
            shadow = false;
        }
        ThreePart(r, x + ox, y + oy, w, h, 75, 91, layer1);
        ThreePart(r, x + ox, y + oy, w, h, 94, 110, layer2);
        DrawTextInBox(r, x + ox, y + oy, w, h, item.m_Text, text, shadow, 0);
        break;
    }
    case EEngineGuiItem::CHECKBOX: {
        const float side = std::min(w, h);
        const float bx = x + (w - side) * 0.5f, by = y + (h - side) * 0.5f;
        Quad(r, bx, by, side, side, CHECK_BOX, pressed ? 0xFFFFFFFFu : hovered ? 0xC8FFFFFFu : 0x96FFFFFFu);
        if (item.m_Checked)
            Quad(r, bx, by, side, side, CHECK_TICK, 0xFFFFFFFFu);
        break;
    }
    case EEngineGuiItem::SLIDER: {
        const uint32_t alpha = item.m_Colour >> 24;
        ThreePart(r, x, y, w, h, 113, 129, (item.m_Colour & 0x00FFFFFFu) | ((alpha * alpha / 256) << 24));
        const float range = float(std::max(item.m_Max - item.m_Min, 1));
        const float centre = x + float(item.m_Value - item.m_Min) / range * w;
        if (hovered)
            Quad(r, centre - 8.0f, y, 16.0f, h, SLIDER_KNOB, 0xFFFFFFFFu);
        else
            Quad(r, centre - 7.0f, y + 1.0f, 14.0f, h - 2.0f, SLIDER_KNOB, 0xD0FFFFFFu);
        break;
    }
    case EEngineGuiItem::DIAL: {
        const int32_t range = item.m_Max - item.m_Min;
        const float f = range != 0 ? float(item.m_Value) / float(range) : 0.0f;
        const float red = std::clamp((1.0f - f) * 255.0f, 0.0f, 255.0f), green = std::clamp(f * 255.0f, 0.0f, 255.0f);
        const uint32_t tint = hovered ? 0xFF000000u | (uint32_t(red) << 16) | (uint32_t(green) << 8)
                                      : 0x66000000u | (uint32_t(red * 0.5f) << 16) | (uint32_t(green * 0.5f) << 8);
        Quad(r, x, y, h, h, DIAL_FACE, tint);
        Quad(r, x, y, h, h, DIAL_NEEDLE, 0xFFFFFFFFu, f * 1.5f * 3.14159265f - 0.75f * 3.14159265f);
        break;
    }
    case EEngineGuiItem::LISTBOX: {
        const uint32_t box = hovered && !pressed ? 0xFFFFFFFFu : 0x66000000u;
        ThreePart(r, x, y, w - 13.0f, h, 20, 36, box);
        Quad(r, x + w - 13.0f, y, 13.0f, h, LIST_ARROW, pressed ? 0xFF969696u : hovered ? 0xC8FFFFFFu : 0x96FFFFFFu);
        if (item.m_Selected >= 0 && item.m_Selected < item.m_EntryCount && item.m_Entries != nullptr)
            DrawTextInBox(r, x, y, w - 13.0f, h, item.m_Entries[item.m_Selected],
                          hovered && !pressed ? 0xFF000000u : 0x96C8C8C8u, !hovered, 0);
        if (!item.m_Open || lineHeight <= 0.0f)
            break;
        const float top = y + std::floor(0.9f * h);
        Quad(r, x, top, w - 13.0f, 100.0f, LIST_DROP, 0xFFC8C8C8u);
        ScrollBar(r, x + w - 13.0f, top + 2.0f, 98.0f, item.m_EntryCount, std::max(int32_t(100.0f / lineHeight), 1),
                  item.m_FirstRow, hovered);
        float rowY = top + 2.0f;
        for (int32_t row = std::max(item.m_FirstRow, 0); row < item.m_EntryCount; ++row, rowY += lineHeight) {
            if (rowY + lineHeight > top + 100.0f)
                break;
            if (row == item.m_HoveredRow)
                Quad(r, x, rowY - 2.0f, w - 13.0f, lineHeight + 4.0f, LIST_HIGHLIGHT, 0xFFC8C8C8u);
            if (item.m_Entries != nullptr)
                DrawTextInBox(r, x, rowY, w - 13.0f, lineHeight, item.m_Entries[row], 0xFF000000u, false, 0);
        }
        break;
    }
    case EEngineGuiItem::BAR: {
        Quad(r, x, y, w, h, SOLID, hovered ? 0xFF303030u : 0xFF000000u);
        Quad(r, x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f, SOLID, 0xFF101010u);
        const float v = std::clamp(item.m_BarValue, 0.0f, 1.0f);
        const uint32_t c = ColourLerp(item.m_Colour0, item.m_Colour1, v);
        if (item.m_Vertical) {
            const float fh = (h - 2.0f) * v;
            Quad(r, x + 1.0f, y + h - 1.0f - fh, w - 2.0f, fh, SOLID, c);
        }
        else {
            Quad(r, x + 1.0f, y + 1.0f, (w - 2.0f) * v, h - 2.0f, SOLID, c);
        }
        DrawTextInBox(r, x, y, w, h, item.m_Text, item.m_TextColour, true, 0);
        break;
    }
    default: break;
    }
}
