// Services table: texts, localisation and the UI platform.
#include "enginecore/game/Game.h"
#include "enginecore/kernel/LocText.h"
#include "enginecore/kernel/StringHash.h"
#include "enginecore/kernel/TextHelpers.h"
#include "enginecore/services/Tools.h"

#include <clocale>
#include <cstring>

namespace {

// The UI platform index (0 PC) and the UI debug flag: state of the table's
// own, read by the UI manager when it exists.
int32_t g_UiPlatform = 0;
int32_t g_UiDebugFlag = 0;

constexpr uint32_t SHIFT_LIMIT = 255;

ksl::string_base<char> Shift(const ksl::string_base<char>& text, int sign)
{
    ksl::string_base<char> out(text);
    const uint32_t n = out.length() < SHIFT_LIMIT ? out.length() : SHIFT_LIMIT;
    for (uint32_t i = 0; i < n; ++i)
        out[i] = char(uint8_t(uint8_t(out[i]) + sign * int(i)));
    return out;
}

template <class C>
struct SXmlEntity {
    C m_Char;
    const char* m_Entity;
};

// Characters in this order: the ampersand first, so later entities are not escaped twice.
constexpr SXmlEntity<char> XML_ENTITIES[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\'', "&apos;"}, {'"', "&quot;"}};

template <class C>
int32_t EscapeXmlText(ksl::string_base<C>& text)
{
    int32_t replaced = 0;
    ksl::string_base<C> out;
    out.reserve(text.length());
    for (uint32_t i = 0; i < text.length(); ++i) {
        const C c = text[i];
        const char* entity = nullptr;
        for (const auto& e : XML_ENTITIES)
            if (c == C(e.m_Char))
                entity = e.m_Entity;
        if (entity == nullptr) {
            out.push_back(c);
            continue;
        }
        for (const char* p = entity; *p != 0; ++p)
            out.push_back(C(*p));
        ++replaced;
    }
    text.swap(out);
    return replaced;
}

template <class C>
bool MatchesAt(const ksl::string_base<C>& text, uint32_t pos, const char* entity)
{
    for (uint32_t k = 0; entity[k] != 0; ++k)
        if (pos + k >= text.length() || text[pos + k] != C(entity[k]))
            return false;
    return true;
}

template <class C>
int32_t UnescapeXmlText(ksl::string_base<C>& text)
{
    int32_t replaced = 0;
    ksl::string_base<C> out;
    out.reserve(text.length());
    for (uint32_t i = 0; i < text.length();) {
        bool done = false;
        if (text[i] == C('&')) {
            for (const auto& e : XML_ENTITIES) {
                if (MatchesAt(text, i, e.m_Entity)) {
                    out.push_back(C(e.m_Char));
                    i += uint32_t(std::strlen(e.m_Entity));
                    ++replaced;
                    done = true;
                    break;
                }
            }
        }
        if (!done)
            out.push_back(text[i++]);
    }
    text.swap(out);
    return replaced;
}

} // namespace

ksl::string_base<char> ITools::GetRuntimeLocaleName()
{
    const char* name = std::setlocale(LC_ALL, nullptr);
    return ksl::string_base<char>(name != nullptr ? name : "");
}

ksl::string_base<char> ITools::GetTextLocale()
{
    CGame* game = CGame::GetGame();
    if (game == nullptr)
        return {};
    return ksl::string_base<char>(game->m_LocaleId[0] != 0 ? game->m_LocaleId : game->m_FallbackLocaleId);
}

ksl::string_base<char> ITools::GetSpeechLocale()
{
    CGame* game = CGame::GetGame();
    if (game == nullptr)
        return {};
    return game->m_SpeechId[0] != 0 ? ksl::string_base<char>(game->m_SpeechId) : GetTextLocale();
}

ksl::string_base<char> ITools::GetRegion()
{
    CGame* game = CGame::GetGame();
    return game != nullptr ? ksl::string_base<char>(game->m_Region) : ksl::string_base<char>();
}

ksl::string_base<char16_t> ITools::Localize(const ksl::string_base<char>& key)
{
    if (key.empty())
        return {};
    return TranslateKey(key.c_str());
}

ksl::string_base<char16_t> ITools::LocalizeWide(const ksl::string_base<char16_t>& text)
{
    return TranslateText(text.c_str());
}

bool ITools::HasTextKey(const ksl::string_base<char>& key) { return Subst_Find(key.c_str()) != nullptr; }

bool ITools::LoadTextScript(const ksl::string_base<char>& path, int32_t flags)
{
    return ::LoadTextScript(path.c_str(), flags != 0) != 0;
}

bool ITools::AddWideText(const ksl::string_base<char>& key, const ksl::string_base<char16_t>& text, int32_t flags)
{
    return AddText(key.c_str(), text.c_str(), flags != 0);
}

bool ITools::LoadTextTable(const ksl::string_base<char>& path, bool clearFirst)
{
    return Subst_Load(path.c_str(), clearFirst);
}

bool ITools::MergeTextTable(const ksl::string_base<char>& path) { return Subst_Load(path.c_str(), false); }

void ITools::SaveTextTable(const ksl::string_base<char>& path) { Subst_Save(path.c_str()); }

void ITools::ClearTextTable() { Subst_Clear(); }

void ITools::SplitText(ksl::vector<ksl::string_base<char16_t>>* pieces, const ksl::string_base<char16_t>& text,
                       const ksl::string_base<char16_t>& separators, bool keepSeparators, bool singleSeparators)
{
    if (pieces != nullptr)
        SplitWideText(text.c_str(), separators.c_str(), keepSeparators, singleSeparators, *pieces);
}

ksl::string_base<char> ITools::ShiftTextUp(const ksl::string_base<char>& text) { return Shift(text, 1); }
ksl::string_base<char> ITools::ShiftTextDown(const ksl::string_base<char>& text) { return Shift(text, -1); }

void ITools::SetUiPlatform(int32_t platform) { g_UiPlatform = platform; }
void ITools::SetUiDebugFlag(int32_t value) { g_UiDebugFlag = value; }
int32_t ITools::GetUiPlatform() { return g_UiPlatform; }
bool ITools::IsUiPlatformPc() { return GetUiPlatform() == 0; }
bool ITools::IsUiPlatformConsole() { return GetUiPlatform() != 0; }
bool ITools::IsUiPlatformFirst() { return GetUiPlatform() == 1; }
bool ITools::IsUiPlatformSecond() { return GetUiPlatform() == 2; }

int32_t ITools::EscapeXml(ksl::string_base<char>& text) { return EscapeXmlText(text); }
int32_t ITools::EscapeXmlWide(ksl::string_base<char16_t>& text) { return EscapeXmlText(text); }
int32_t ITools::UnescapeXml(ksl::string_base<char>& text) { return UnescapeXmlText(text); }
int32_t ITools::UnescapeXmlWide(ksl::string_base<char16_t>& text) { return UnescapeXmlText(text); }
