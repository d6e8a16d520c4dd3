// Loading of the game's texts and the translate and add operations (see
// enginecore/kernel/LocText.h).
#include "enginecore/kernel/LocText.h"

#include "enginecore/kernel/StringHash.h"
#include "vfsys/StringUtil.h"
#include "vfsys/script/ParserWrapper.h"
#include "vfsys/script/TCParse.h"

#include <strings.h>

namespace {

constexpr const char* PLATFORM_NAME = "pc";
// Keys of text scripts are shorter than this.
constexpr size_t MAX_SCRIPT_KEY = 100;

void AddFromStatement(const CTCPARSE_KEYWORD* statement, bool replace)
{
    const CTCPARSE_PARAM* key = statement->GetParam(0);
    if (key == nullptr || key->m_Type != ETCParseType::STRING)
        return;
    const char* keyText = static_cast<const CTCPARSE_STRING*>(key)->m_Text;
    if (keyText == nullptr || std::strlen(keyText) >= MAX_SCRIPT_KEY)
        return;
    const CTCPARSE_PARAM* text = statement->GetParam(1);
    const char16_t* wide = u"";
    if (text != nullptr && text->m_Type == ETCParseType::STRING &&
        static_cast<const CTCPARSE_STRING*>(text)->m_WideText != nullptr)
        wide = static_cast<const CTCPARSE_STRING*>(text)->m_WideText;
    AddText(keyText, wide, replace);
}

} // namespace

void LoadGameTexts()
{
    if (Subst_Load("common_texts_all.bin", true)) {
        LoadTextScript("texts_temp.scr", true);
        return;
    }
    // A damaged table may have added part of itself before it stopped; the
    // script alone gives the texts, as if the table were missing.
    Subst_Clear();
    LoadTextScript("texts.scr", false);
}

int LoadTextScript(const char* path, bool replace)
{
    // Text scripts declare nothing: their statements are read untyped.
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromTextFile(path, 1);
    if (tree == nullptr)
        return 0;
    for (const CTCPARSE_KEYWORD* k = tree; k != nullptr; k = k->m_Next) {
        if (strcasecmp(k->m_Name, "String") == 0) {
            AddFromStatement(k, replace);
        }
        else if (strcasecmp(k->m_Name, "PlatformSpecific") == 0) {
            const char* platform = k->GetStringParam(0);
            if (platform == nullptr || strcasecmp(platform, PLATFORM_NAME) != 0)
                continue;
            for (const CTCPARSE_KEYWORD* inner = k->m_Child; inner != nullptr; inner = inner->m_Next)
                if (strcasecmp(inner->m_Name, "String") == 0)
                    AddFromStatement(inner, replace);
        }
    }
    delete tree;
    return 1;
}

ksl::wstring ExpandCharacterCodes(const char16_t* text)
{
    ksl::wstring result(text);
    static const char16_t s_Marker[] = u"&ascii(";
    constexpr uint32_t markerLength = 7;
    // Every round removes the seven characters of the marker and inserts at
    // most one, so the loop ends.
    for (;;) {
        const uint32_t at = result.find(s_Marker);
        if (at == ksl::wstring::npos)
            break;
        uint32_t end = at + markerLength;
        uint32_t code = 0;
        while (end < result.length() && result[end] != u')') {
            const char16_t c = result[end];
            if (c >= u'0' && c <= u'9' && code <= 0xFFFF)
                code = code * 10 + static_cast<uint32_t>(c - u'0');
            ++end;
        }
        if (end < result.length())
            ++end; // the ')'
        result.erase(at, end - at);
        // Code 0 would end the text where it stands; codes above 16 bits
        // have no character.
        if (code != 0 && code <= 0xFFFF) {
            const char16_t character[2] = {static_cast<char16_t>(code), 0};
            result.insert(at, character);
        }
    }
    return result;
}

bool AddText(const char* key, const char16_t* text, bool replace)
{
    const ksl::wstring expanded = ExpandCharacterCodes(text != nullptr ? text : u"");
    Subst_Add(key, expanded.c_str(), replace);
    return true;
}

ksl::wstring TranslateText(const char16_t* text)
{
    if (text == nullptr || text[0] == 0)
        return ksl::wstring();
    return Subst_Translate(text, 0);
}

ksl::wstring TranslateKey(const char* key)
{
    if (key == nullptr || key[0] == '\0')
        return ksl::wstring();
    const ksl::wstring wide = ksl::to_wide(key);
    return Subst_Translate(wide.c_str(), 0);
}
