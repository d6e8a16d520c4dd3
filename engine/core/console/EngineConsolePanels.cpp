// The engine console's panels: registration, selection, closing, the render
// hook and start-up.
#include "enginecore/console/EngineConsole.h"

#include "enginecore/console/ConsoleRenderer.h"
#include "enginecore/console/EngineConsolePanel.h"
#include "enginecore/console/FloatingList.h"
#include "enginecore/profiler/Profiler.h"

#include "ConsoleText.h"

namespace {

constexpr const char* HISTORY_FILE = "out/ConsoleHistory_Engine.txt";
constexpr const char* SETTINGS_FILE = "out/EngineConsoleSettings.dat";
constexpr const char* RECORDED_FILE = "out/EngineRecordedCommands.txt";

} // namespace

void CEngineConsole::Initialize()
{
    const float lineHeight = ConsoleLineHeight();
    if (lineHeight <= 0.0f)
        return;
    m_TextAreaHeight = lineHeight * float(m_TextRows) + 1.0f;
    m_Initialized = true;
    ReadHistory(HISTORY_FILE);
    ReadSettings(SETTINGS_FILE);
    m_RecordedPath = RECORDED_FILE;
    ReadRecordedCommands(RECORDED_FILE);
    if (m_HintList == nullptr) {
        m_HintList = new CEngineGuiFloatingList();
        m_HintList->Initialize();
        m_HintList->m_Word = int32_t(0xFF0000FFu);
        m_HintList->UpdateSize();
        ReanchorHints();
        m_HintList->SetHidden(true);
    }
}

void CEngineConsole::SetTextRows(int32_t rows)
{
    m_TextRows = rows;
    m_TextAreaHeight = float(rows) * ConsoleLineHeight() + 1.0f;
    ReanchorHints();
}

void CEngineConsole::ReanchorHints()
{
    if (m_HintList == nullptr)
        return;
    const float lineHeight = ConsoleLineHeight();
    const float top = lineHeight > 0.0f ? 2.0f * lineHeight + m_TextAreaHeight : 0.0f;
    m_HintList->SetAnchor(10.0f, top + 10.0f);
    m_HintList->UpdateLineLimit();
}

void CEngineConsole::Close()
{
    if (m_Closed)
        return;
    if (m_ActivePanel != nullptr)
        m_ActivePanel->Deactivate();
    m_SavedPanelHidden = m_PanelHidden;
    m_PanelHidden = true;
    m_Closed = true;
    ResetProfileOpenCounts();
}

void CEngineConsole::RegisterPanel(CEngineConsolePanel* panel)
{
    if (panel == nullptr)
        return;
    panel->SetTextRows(m_TextRows);
    m_Panels.push_back(panel);
}

void CEngineConsole::SelectPanel(int32_t index)
{
    const bool valid = index >= 0 && index < int32_t(m_Panels.size());
    if (m_ActivePanel != nullptr) {
        if (valid && m_Panels[index] == m_ActivePanel)
            return;
        m_ActivePanel->Deactivate();
    }
    m_ActivePanel = nullptr;
    if (valid) {
        m_ActivePanel = m_Panels[index];
        m_ActivePanel->Activate();
    }
    ReanchorHints();
    if (m_ActivePanel != nullptr)
        HideHints();
}

void CEngineConsole::SelectPanelByName(const char* name)
{
    if (m_ActivePanel != nullptr) {
        if (name != nullptr && console::EqualNoCase(m_ActivePanel->GetName(), name))
            return;
        m_ActivePanel->Deactivate();
    }
    m_ActivePanel = nullptr;
    if (name != nullptr)
        for (CEngineConsolePanel* panel : m_Panels)
            if (console::EqualNoCase(panel->GetName(), name)) {
                m_ActivePanel = panel;
                panel->Activate();
                HideHints();
                return;
            }
    ReanchorHints();
}

void CEngineConsole::UnregisterPanel(CEngineConsolePanel* panel)
{
    if (panel == nullptr)
        return;
    if (panel == m_ActivePanel) {
        int32_t index = 0;
        while (index < int32_t(m_Panels.size()) && m_Panels[index] != panel)
            ++index;
        SelectPanel(index + 1);
        if (m_ActivePanel == panel) // only reachable when listed twice
            m_ActivePanel = nullptr;
    }
    for (uint32_t i = 0; i < m_Panels.size();) {
        if (m_Panels[i] == panel) {
            m_Panels[i] = m_Panels.back();
            m_Panels.pop_back();
        }
        else {
            ++i;
        }
    }
}

void CEngineConsole::SelectNeighbourPanel(int32_t step)
{
    int32_t index = -1;
    for (int32_t i = 0; i < int32_t(m_Panels.size()); ++i)
        if (m_Panels[i] == m_ActivePanel)
            index = i;
    if (m_ActivePanel == nullptr || index < 0)
        SelectPanel(step < 0 ? int32_t(m_Panels.size()) - 1 : 0);
    else
        SelectPanel(index + step);
    if (m_ActivePanel == nullptr)
        m_PanelHidden = true;
}

void CEngineConsole::ApplyPendingPanelVisibility()
{
    m_SystemConsole = false;
    if (m_ActivePanel != nullptr && m_PendingPanelVisibility != 255) {
        m_ActivePanel->SetShown(m_PendingPanelVisibility != 0);
        m_PanelHidden = m_PendingPanelVisibility == 0;
        m_PendingPanelVisibility = 255;
    }
}

void CEngineConsole::UpdatePanel()
{
    if (m_ActivePanel != nullptr)
        m_ActivePanel->ResetScale();
}

int32_t CEngineConsole::SetupDynRendering(int32_t passKind)
{
    if (passKind == 3) {
        if (m_ActivePanel == nullptr) {
            m_PanelHidden = true;
            return 1;
        }
        if (m_SystemConsole && !m_PanelHidden)
            m_ActivePanel->SetShown(false);
        m_PanelHidden = !m_ActivePanel->IsShown();
        m_ActivePanel->Draw(m_TextRows);
        return 1;
    }
    if (passKind == 4 && m_HintList != nullptr)
        m_HintList->Render();
    return 1;
}
