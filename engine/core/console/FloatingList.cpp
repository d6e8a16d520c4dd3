// The console's floating hint list.
#include "enginecore/console/FloatingList.h"

#include "enginecore/console/ConsoleRenderer.h"
#include "enginecore/time/EngineClock.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t PackColour(float r, float g, float b, float a)
{
    auto channel = [](float v) { return uint32_t(int32_t(v * 255.0f)) & 0xFFu; };
    return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

} // namespace

CEngineGuiFloatingList::CEngineGuiFloatingList() : CEngineGuiNode(nullptr, 0, 0.0f, 0.0f, 100.0f, 100.0f, nullptr)
{
    m_CanvasCallback.m_List = this;
}

CEngineGuiFloatingList::~CEngineGuiFloatingList() { m_Canvas = nullptr; }

bool CEngineGuiFloatingList::Initialize()
{
    m_Canvas = AddNode(0, 0.0f, 0.0f, m_SizeX, m_SizeY, nullptr);
    if (m_Canvas == nullptr)
        return false;
    m_Canvas->m_Flags |= EEngineGuiFlags::CALLBACK_DRAWN;
    m_Canvas->m_Callback = &m_CanvasCallback;
    SetAnchor(m_AnchorX, m_AnchorY);
    UpdateLineLimit();
    SetSize(m_SizeX, m_SizeY);
    return true;
}

void CEngineGuiFloatingList::SetAnchor(float x, float y)
{
    m_AnchorX = x;
    m_AnchorY = y;
    m_X = x;
    m_Y = y;
}

void CEngineGuiFloatingList::SetSize(float width, float height)
{
    m_SizeX = std::max(width, m_MinX);
    m_SizeY = std::max(height, m_MinY);
    m_Width = m_SizeX;
    m_Height = m_SizeY;
    if (m_Canvas != nullptr) {
        m_Canvas->m_Width = m_SizeX;
        m_Canvas->m_Height = m_SizeY;
    }
}

void CEngineGuiFloatingList::Clear()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_ListItems.clear();
    m_Selected = 0;
}

void CEngineGuiFloatingList::AddItem(const char* text, float r, float g, float b, float a)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    SItem& item = m_ListItems.emplace_back();
    item.m_Text = text != nullptr ? text : "";
    item.m_Colour = PackColour(r, g, b, a);
}

void CEngineGuiFloatingList::GetHighlightColour(float colour[4]) const
{
    GetHighlightColourAt(engineclock::NowMs(), colour);
}

void CEngineGuiFloatingList::GetHighlightColourAt(int64_t timeMs, float colour[4]) const
{
    const double seconds = double(timeMs) * 0.001;
    const float s = float(std::sin(2.0 * 3.14159265358979 * seconds / double(m_PulsePeriod)));
    for (int i = 0; i < 4; ++i)
        colour[i] = m_HighlightB[i] * s + m_HighlightA[i] * (1.0f - s);
}

void CEngineGuiFloatingList::SetItems(const ksl::vector<ksl::pair<const char*, float>>& items)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_ListItems.clear();
    m_Selected = 0;
    for (const auto& entry : items) {
        if (int32_t(m_ListItems.size()) >= m_LineLimit)
            break;
        SItem& item = m_ListItems.emplace_back();
        item.m_Text = entry.first;
        item.m_Colour = entry.second < 1.0f ? PackColour(1, 1, 1, 1) : PackColour(0.6f, 0.6f, 0.6f, 1);
    }
    UpdateSize();
}

void CEngineGuiFloatingList::UpdateSize()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    float width = 0.0f, height = 0.0f;
    for (const SItem& item : m_ListItems) {
        float w = 0.0f, h = 0.0f;
        MeasureText(item.m_Text.c_str(), w, h);
        width = std::max(width, w);
        height += h;
    }
    SetSize(width + 10.0f, height + 20.0f);
}

void CEngineGuiFloatingList::UpdateLineLimit()
{
    const IConsoleRenderer* renderer = GetConsoleRenderer();
    const float lineHeight = ConsoleLineHeight();
    if (renderer == nullptr || lineHeight <= 0.0f)
        return;
    m_LineLimit = int32_t(std::max(renderer->GetScreenHeight() - m_AnchorY - 20.0f, 0.0f) / lineHeight);
}

uint32_t CEngineGuiFloatingList::GetItemCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_ListItems.size();
}

ksl::string CEngineGuiFloatingList::GetItemText(int32_t index)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (index < 0 || index >= int32_t(m_ListItems.size()))
        return ksl::string();
    return m_ListItems[index].m_Text;
}

void CEngineGuiFloatingList::Render()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    DrawTree(GetConsoleRenderer(), nullptr);
}

void CEngineGuiFloatingList::CanvasCallback::OnCustomDraw(CEngineGuiNode* node)
{
    if (m_List == nullptr || node != m_List->m_Canvas || m_List->m_ListItems.empty())
        return;
    const float lineHeight = std::floor(ConsoleLineHeight());
    float pulse[4];
    m_List->GetHighlightColour(pulse);
    const uint32_t highlight = PackColour(pulse[0], pulse[1], pulse[2], pulse[3]);
    float y = 10.0f;
    for (int32_t i = 0; i < int32_t(m_List->m_ListItems.size()); ++i, y += lineHeight) {
        if (i == m_List->m_Selected)
            node->FillRect(5.0f, y, m_List->m_SizeX - 10.0f, lineHeight, highlight);
        node->DrawText(5.0f, y, m_List->m_ListItems[i].m_Text.c_str(), m_List->m_ListItems[i].m_Colour);
    }
}
