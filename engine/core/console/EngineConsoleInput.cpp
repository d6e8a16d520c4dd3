// The engine console's keys: the queue, the line editor, the history and the
// hints of matching names.
#include "enginecore/console/EngineConsole.h"

#include "enginecore/console/EngineConsolePanel.h"
#include "enginecore/console/FloatingList.h"
#include "enginecore/console/Variable.h"
#include "enginecore/console/VariableGroup.h"

#include "ConsoleText.h"

#include "ksl/string.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace EScan {
enum CODE : uint32_t {
    ESCAPE = 1,
    BACKSPACE = 14,
    TAB = 15,
    ENTER = 28,
    LCTRL = 29,
    V = 47,
    LSHIFT = 42,
    RSHIFT = 54,
    LALT = 56,
    CAPSLOCK = 58,
    F1 = 59,
    F2 = 60,
    F9 = 67,
    KP_MINUS = 74,
    KP_ENTER = 156,
    RCTRL = 157,
    RALT = 184,
    HOME = 199,
    UP = 200,
    PAGE_UP = 201,
    LEFT = 203,
    RIGHT = 205,
    END = 207,
    DOWN = 208,
    PAGE_DOWN = 209,
    INSERT = 210,
    DELETE = 211,
};
} // namespace EScan

namespace {

constexpr int32_t MAX_LINE = CEngineConsole::LINE_CAPACITY - 1;
constexpr float UNMATCHED_COST = 1.0f;
constexpr float SKIP_COST = 0.0f;
constexpr float MISMATCH_COST = 1.0f;
constexpr float SCATTER_COST = 0.001f;
constexpr float KEEP_BELOW = 2.0f;

bool IsCtrl(uint32_t scan) { return scan == EScan::LCTRL || scan == EScan::RCTRL; }

bool IsAlt(uint32_t scan) { return scan == EScan::LALT || scan == EScan::RALT; }

struct SCell {
    float m_Cost = 0.0f;
    int32_t m_Last = -1;
    int32_t m_Words = 0;
};

} // namespace

bool ConsoleClipboardFromSdl(ksl::string& text)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_HasClipboardText() != SDL_TRUE)
        return false;
    char* clip = SDL_GetClipboardText();
    if (clip == nullptr)
        return false;
    text = clip;
    SDL_free(clip);
    return true;
}

uint32_t CEngineConsole::PushKey(uint32_t scanCode, uint8_t character, bool pressed)
{
    SConsoleKey key;
    key.m_ScanCode = scanCode;
    key.m_Character = character;
    key.m_Pressed = pressed ? 1 : 0;
    m_Keys.push_back(key);
    return m_Keys.size() - 1;
}

void CEngineConsole::ProcessKeys()
{
    // A handler may queue more keys; they wait for the next frame.
    ksl::vector<SConsoleKey> keys(EMem::ENGINE);
    keys.swap(m_Keys);
    for (const SConsoleKey& key : keys)
        HandleKey(key);
}

void CEngineConsole::HandleKeyDirect(uint32_t scanCode, uint8_t character, bool pressed)
{
    SConsoleKey key;
    key.m_ScanCode = scanCode;
    key.m_Character = character;
    key.m_Pressed = pressed ? 1 : 0;
    HandleKey(key);
}

void CEngineConsole::Open()
{
    if (!m_Closed)
        return;
    m_Closed = false;
    m_PanelHidden = m_SavedPanelHidden;
    if (m_ActivePanel != nullptr)
        m_ActivePanel->Activate();
}

void CEngineConsole::HandleKey(const SConsoleKey& key)
{
    if (key.m_Pressed == 0) {
        if (m_ActivePanel != nullptr)
            m_ActivePanel->OnKey(key.m_ScanCode, key.m_Character, false);
        if (IsCtrl(key.m_ScanCode))
            m_Ctrl = false;
        if (IsAlt(key.m_ScanCode))
            m_Alt = false;
        m_LastKey = -1;
        return;
    }
    if (IsCtrl(key.m_ScanCode))
        m_Ctrl = true;
    if (IsAlt(key.m_ScanCode))
        m_Alt = true;
    if (key.m_ScanCode == SCAN_CONSOLE_KEY && !m_SystemConsole) {
        if (m_Closed)
            Open();
        else
            Close();
        m_LastKey = -1;
        return;
    }
    if (m_Closed || m_SystemConsole) {
        if (key.m_ScanCode == EScan::KP_MINUS) {
            if (m_Ctrl)
                m_Settings.m_Display[1] = m_Settings.m_Display[1] >= 3 ? 0 : m_Settings.m_Display[1] + 1;
            else
                m_Settings.m_Display[0] = m_Settings.m_Display[0] >= 4 ? 0 : m_Settings.m_Display[0] + 1;
        }
        m_LastKey = -1;
        return;
    }
    if (key.m_ScanCode == EScan::F9) {
        if (IsFrozen())
            SetFrozen(false);
        else
            RequestFreeze();
    }
    else if (key.m_ScanCode == EScan::F2) {
        SelectNeighbourPanel(-1);
    }
    else if (key.m_ScanCode == EScan::F1) {
        SelectNeighbourPanel(1);
    }
    m_LastKey = int32_t(key.m_ScanCode);
    m_LastCharacter = key.m_Character;
    if (m_ActivePanel != nullptr)
        m_ActivePanel->OnKey(key.m_ScanCode, key.m_Character, true);
    else
        EditLine(key);
}

void CEngineConsole::SetLine(const char* text)
{
    console::CopyBounded(m_Line, text, LINE_CAPACITY);
    m_LineLength = int32_t(std::strlen(m_Line));
    m_Cursor = m_LineLength;
}

void CEngineConsole::EditLine(const SConsoleKey& key)
{
    switch (key.m_ScanCode) {
    case EScan::BACKSPACE:
        if (m_Cursor > 0) {
            std::memmove(m_Line + m_Cursor - 1, m_Line + m_Cursor, size_t(m_LineLength - m_Cursor + 1));
            --m_Cursor;
            --m_LineLength;
        }
        UpdateHints();
        return;
    case EScan::TAB:
        if (!m_Alt) {
            AcceptHint();
            HideHints();
        }
        return;
    case EScan::ENTER:
    case EScan::KP_ENTER: {
        if (m_LineLength == 0)
            return;
        if (m_HintList != nullptr && !m_HintList->IsHidden()) {
            AcceptHint();
            HideHints();
            return;
        }
        if (m_RecordingTarget != nullptr && m_Line[0] != '.')
            m_RecordingTarget->m_Lines.push_back(ksl::string(m_Line));
        AddHistory();
        char line[LINE_CAPACITY];
        std::memcpy(line, m_Line, sizeof(line));
        ExecuteLine(line);
        m_Line[0] = '\0';
        m_LineLength = 0;
        m_Cursor = 0;
        HideHints();
        return;
    }
    case EScan::DELETE:
        m_Line[0] = '\0';
        m_LineLength = 0;
        m_Cursor = 0;
        HideHints();
        return;
    case EScan::ESCAPE: HideHints(); return;
    case EScan::UP:
    case EScan::DOWN: {
        const bool up = key.m_ScanCode == EScan::UP;
        if (m_HintList == nullptr || m_HintList->IsHidden()) {
            if (up)
                HistoryBack();
            else
                HistoryForward();
            return;
        }
        // The highlight wraps round at either end.
        const int32_t count = int32_t(m_HintList->GetItemCount());
        if (count > 0)
            m_HintList->SetSelected((m_HintList->GetSelected() + (up ? count - 1 : 1)) % count);
        return;
    }
    case EScan::PAGE_UP:
    case EScan::PAGE_DOWN: {
        std::lock_guard<std::recursive_mutex> lock(m_StatisticsLock);
        for (uint32_t i = 0; i < m_Groups.size(); ++i) {
            if (m_Groups[i] != m_CurrentGroup)
                continue;
            if (key.m_ScanCode == EScan::PAGE_UP && i > 0)
                m_CurrentGroup = m_Groups[i - 1];
            else if (key.m_ScanCode == EScan::PAGE_DOWN && i + 1 < m_Groups.size())
                m_CurrentGroup = m_Groups[i + 1];
            break;
        }
        return;
    }
    case EScan::LEFT:
        if (m_Ctrl && m_Cursor > 0)
            --m_Cursor;
        return;
    case EScan::RIGHT:
        if (m_Ctrl && m_Cursor < m_LineLength)
            ++m_Cursor;
        return;
    case EScan::HOME:
    case EScan::END:
    case EScan::LSHIFT:
    case EScan::RSHIFT:
    case EScan::LALT:
    case EScan::RALT:
    case EScan::CAPSLOCK:
    case EScan::LCTRL:
    case EScan::RCTRL:
    case EScan::INSERT: return;
    case EScan::V:
        if (m_Ctrl) {
            Paste();
            return;
        }
        break;
    default: break;
    }
    const uint8_t c = key.m_Character;
    if (c >= 32 && c <= 127 && m_LineLength < MAX_LINE) {
        std::memmove(m_Line + m_Cursor + 1, m_Line + m_Cursor, size_t(m_LineLength - m_Cursor + 1));
        m_Line[m_Cursor] = char(c);
        ++m_Cursor;
        ++m_LineLength;
        m_HistoryPosition = int32_t(m_History.size());
        UpdateHints();
    }
}

void CEngineConsole::Paste()
{
    ksl::string text;
    if (m_Clipboard == nullptr || !m_Clipboard(text))
        return;
    const char* src = text.c_str();
    while (*src != '\0' && m_LineLength < MAX_LINE)
        m_Line[m_LineLength++] = *src++;
    m_Line[m_LineLength] = '\0';
    m_Cursor = m_LineLength;
}

void CEngineConsole::FreeHistory()
{
    for (char* entry : m_History)
        delete[] entry;
    m_History.clear();
    m_HistoryPosition = 0;
}

void CEngineConsole::AddHistory()
{
    if (m_History.empty() || std::strcmp(m_History.back(), m_Line) != 0)
        m_History.push_back(ksl::strdup(m_Line));
    m_HistoryPosition = int32_t(m_History.size());
}

void CEngineConsole::HistoryBack()
{
    if (m_History.empty())
        return;
    if (m_HistoryPosition == int32_t(m_History.size()))
        m_SavedLine = m_Line;
    m_HistoryPosition = std::max(m_HistoryPosition - 1, 0);
    SetLine(m_History[m_HistoryPosition]);
}

void CEngineConsole::HistoryForward()
{
    if (m_History.empty() || m_HistoryPosition >= int32_t(m_History.size()))
        return;
    ++m_HistoryPosition;
    if (m_HistoryPosition == int32_t(m_History.size())) {
        SetLine(m_SavedLine.c_str());
        m_SavedLine = "";
    }
    else {
        SetLine(m_History[m_HistoryPosition]);
    }
}

void CEngineConsole::HideHints()
{
    if (m_HintList != nullptr)
        m_HintList->SetHidden(true);
}

bool CEngineConsole::AcceptHint()
{
    if (m_HintList == nullptr || m_HintList->IsHidden() || m_HintList->GetItemCount() == 0)
        return false;
    const ksl::string name = m_HintList->GetItemText(m_HintList->GetSelected());
    ksl::string line = name;
    line += " ";
    SetLine(line.c_str());
    char usage[1024];
    GetUsage(name.c_str(), usage, sizeof(usage));
    if (usage[0] != '\0')
        Trace("%s", usage);
    return true;
}

void CEngineConsole::UpdateHints()
{
    if (m_HintMode != 1 || m_HintList == nullptr)
        return;
    if (std::strchr(m_Line, ' ') != nullptr) {
        m_HintList->Clear();
        m_HintList->UpdateSize();
        m_HintList->SetHidden(true);
        return;
    }
    ksl::vector<ksl::pair<const char*, float>> ranked(EMem::ENGINE);
    RankNames(m_Line, ranked);
    m_HintList->SetItems(ranked);
    m_HintList->SetHidden(ranked.empty());
}

void CEngineConsole::CollectNames(const char* prefix, uint32_t length, ksl::vector<const char*>& out)
{
    auto matches = [&](const char* name) {
        for (uint32_t i = 0; i < length; ++i) {
            if (name[i] == '\0' || console::FoldAscii(name[i]) != console::FoldAscii(prefix[i]))
                return false;
        }
        return true;
    };
    std::lock_guard<std::recursive_mutex> lock(m_StatisticsLock);
    for (const CVariableGroup* group : m_Groups)
        for (IVariable* v : group->GetVariables())
            if (matches(v->GetName()))
                out.push_back(v->GetName());
    for (const SConsoleCommand* command : m_Commands)
        if (matches(command->m_Name))
            out.push_back(command->m_Name);
}

float CEngineConsole::MatchCost(const char* pattern, const char* name, int32_t& wordKey)
{
    // The name as lower-case letters with a word number each: a word starts
    // at an upper-case letter or underscore after a character that is
    // neither.
    std::vector<char> letters;
    std::vector<int32_t> words;
    int32_t word = 0;
    for (size_t i = 0; name[i] != '\0'; ++i) {
        const char c = name[i];
        const bool upper = c >= 'A' && c <= 'Z';
        if ((upper || c == '_') && i > 0) {
            const char before = name[i - 1];
            if (!(before >= 'A' && before <= 'Z') && before != '_')
                ++word;
        }
        if (c == '_')
            continue;
        letters.push_back(console::FoldAscii(c));
        words.push_back(word);
    }
    if (letters.empty())
        return -1.0f;
    const size_t n = letters.size();
    std::vector<SCell> previous(n + 1), current(n + 1);
    for (size_t j = 0; j < n; ++j) {
        previous[j + 1] = previous[j];
        previous[j + 1].m_Cost += SKIP_COST;
    }
    for (const char* p = pattern; *p != '\0'; ++p) {
        current[0] = previous[0];
        current[0].m_Cost += UNMATCHED_COST;
        float rowMin = current[0].m_Cost;
        for (size_t j = 0; j < n; ++j) {
            SCell left = current[j];
            left.m_Cost += SKIP_COST;
            SCell up = previous[j + 1];
            up.m_Cost += UNMATCHED_COST;
            const SCell& from = previous[j];
            const bool otherWord = from.m_Last < 0 || words[j] != words[size_t(from.m_Last)];
            float step = MISMATCH_COST;
            if (letters[j] == *p) {
                if (otherWord)
                    step = (j > 0 && words[j - 1] == words[j]) ? SCATTER_COST : 0.0f;
                else
                    step = (from.m_Last + 1 < int32_t(j)) ? SCATTER_COST : 0.0f;
            }
            SCell diagonal;
            diagonal.m_Cost = from.m_Cost + step;
            diagonal.m_Last = int32_t(j);
            diagonal.m_Words = from.m_Words + (otherWord ? 1 : 0);
            if (left.m_Cost < diagonal.m_Cost && left.m_Cost < up.m_Cost)
                current[j + 1] = left;
            else if (diagonal.m_Cost <= up.m_Cost)
                current[j + 1] = diagonal;
            else
                current[j + 1] = up;
            rowMin = std::min(rowMin, current[j + 1].m_Cost);
        }
        previous.swap(current);
        if (rowMin >= KEEP_BELOW)
            break;
    }
    wordKey = words.back() - previous[n].m_Words + 1;
    return previous[n].m_Cost;
}

void CEngineConsole::RankNames(const char* line, ksl::vector<ksl::pair<const char*, float>>& out)
{
    std::string pattern;
    for (const char* p = line; *p != '\0'; ++p)
        if (*p != '_')
            pattern += console::FoldAscii(*p);
    ksl::vector<const char*> names(EMem::ENGINE);
    CollectNames("", 0, names);
    struct SRanked {
        const char* m_Name;
        float m_Cost;
        int32_t m_Key;
    };
    std::vector<SRanked> kept;
    for (const char* name : names) {
        int32_t key = 0;
        const float cost = MatchCost(pattern.c_str(), name, key);
        if (cost >= 0.0f && cost < KEEP_BELOW)
            kept.push_back({name, cost, key});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const SRanked& a, const SRanked& b) {
        if (a.m_Cost != b.m_Cost)
            return a.m_Cost < b.m_Cost;
        if (a.m_Key != b.m_Key)
            return a.m_Key < b.m_Key;
        return std::strcmp(a.m_Name, b.m_Name) < 0;
    });
    for (const SRanked& r : kept)
        out.push_back(ksl::pair<const char*, float>(r.m_Name, r.m_Cost));
}
