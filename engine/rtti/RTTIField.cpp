// The base field: descriptor parsing, additional data and the descriptor
// writers of the class dump.
#include "enginecore/rtti/RTTIField.h"

#include "enginecore/rtti/RTTIManager.h"

#include <cstring>
#include <strings.h>

namespace {

struct SPacket {
    const char* m_Name;
    const char* m_Text;
};

// Looked up in this order; the writer takes the first non-empty text found.
constexpr SPacket PACKETS[] = {
    {"all", ""}, {"mesh", ".msh"}, {"sound", ".ogg .wav"}, {"script", ".scr"}, {"dds", ".dds"},
};

struct SWord {
    const char* m_Word;
    uint32_t m_Bit;
};

constexpr SWord EDIT_WORDS[] = {
    {"EDIT", 0x1},
    {"COMBO", 0x2},
    {"SPINNER", 0x4},
    {"CHECKBOX", 0x8},
    {"EXPANDABLE", 0x10},
    {"BROWSE_COLOR", 0x20},
    {"BROWSE_OBJECT", 0x40},
    {"BROWSE_FILE", 0x80},
    {"BROWSE_MESH", 0x100},
    {"BROWSE_SOUND", 0x1000},
    {"ADVANCED", 0x2000},
    {"CONTEXT", 0x4000},
    {"SHOW_DESCRIPTION", 0x8000},
    {"SLIDER", 0x20000},
    {"BROWSE_ELEM", 0x40000},
    {"BROWSE_CLASS", 0x80000},
    {"BROWSE_FX", 0x100000},
    {"BROWSE_SKIN", 0x200000},
    {"FNAME_EXT_ONLY", 0x400000},
    {"CHECK_STATUS", 0x800000},
    {"BROWSE_MIMIC", 0x1000000},
    {"BROWSE_STRINGS", 0x2000000},
    {"BROWSE_ANIM", 0x4000000},
    {"CALLBACK", 0x8000000},
    {"RANDOMIZE_BUTTON", 0x10000000},
    {"SAVE_FILE", 0x20000000},
    {"BROWSE_RTTIOBJECT", 0x40000000},
    {"TRIGGER_BUTTON", 0x80000000},
    {"UI_TEXTURE", 0x100},
    {"UI_SCRIPT", 0x80},
    {"UI_MATERIAL", 0x100000},
    {"UI_ELEMENT", 0x40000},
    {"UI_VISUAL", 0x200000},
    {"UI_FONT", 0x4000000},
    {"UI_MULTILINE", 0x8000},
};

// The editor item's words and their order.
constexpr SWord EDIT_WRITER_WORDS[] = {
    {"EDIT", 0x1},
    {"COMBO", 0x2},
    {"SPINNER", 0x4},
    {"CHECKBOX", 0x8},
    {"EXPANDABLE", 0x10},
    {"BROWSE_COLOR", 0x20},
    {"BROWSE_OBJECT", 0x40},
    {"BROWSE_FILE", 0x80},
    {"BROWSE_MESH", 0x100},
    {"BROWSE_ELEM", 0x40000},
    {"ADVANCED", 0x2000},
    {"CONTEXT", 0x4000},
    {"SHOW_DESCRIPTION", 0x8000},
    {"BROWSE_CLASS", 0x80000},
    {"BROWSE_STRINGS", 0x2000000},
    {"BROWSE_SOUND", 0x1000},
};

bool Contains(const char* value, const char* word) { return value != nullptr && std::strstr(value, word) != nullptr; }

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/// "k:" + words joined by '|' + ";", or "" without words.
ksl::string JoinItem(char key, const ksl::vector<const char*>& words)
{
    ksl::string out;
    if (words.empty())
        return out;
    out.push_back(key);
    out.push_back(':');
    for (uint32_t i = 0; i < words.size(); ++i) {
        if (i != 0)
            out.push_back('|');
        out.append(words[i]);
    }
    out.push_back(';');
    return out;
}

bool FieldItem(void* context, char key, const char* value)
{
    static_cast<CRTTIField*>(context)->ParseInitToken(key, value);
    return true;
}

} // namespace

bool RTTIParseItems(const char* text, bool (*item)(void* context, char key, const char* value), void* context)
{
    if (text == nullptr || text[0] == 0)
        return true;
    ksl::string copy(text);
    char* cursor = const_cast<char*>(copy.c_str());
    for (;;) {
        while (IsWhite(*cursor))
            ++cursor;
        if (*cursor == 0)
            return true;
        const char key = *cursor++;
        if (*cursor != ':')
            return false;
        ++cursor;
        char* end = std::strchr(cursor, ';');
        if (end == nullptr)
            return false;
        *end = 0;
        item(context, key, cursor);
        cursor = end + 1;
    }
}

CRTTIField::CRTTIField() = default;

CRTTIField::CRTTIField(const CRTTIField& other)
    : m_InitFlag(other.m_InitFlag), m_Name(other.m_Name), m_Type(other.m_Type), m_Flags(other.m_Flags),
      m_EditFlags(other.m_EditFlags), m_Category(other.m_Category), m_Description(other.m_Description),
      m_AdditionalData(other.m_AdditionalData), m_PreviousName(other.m_PreviousName)
{
}

CRTTIField& CRTTIField::operator=(const CRTTIField& other)
{
    if (this != &other) {
        m_InitFlag = other.m_InitFlag;
        m_Name = other.m_Name;
        m_Type = other.m_Type;
        m_Flags = other.m_Flags;
        m_EditFlags = other.m_EditFlags;
        m_Category = other.m_Category;
        m_Description = other.m_Description;
        m_AdditionalData = other.m_AdditionalData;
        m_PreviousName = other.m_PreviousName;
    }
    return *this;
}

CRTTIField::~CRTTIField() = default;

bool CRTTIField::ParseInitToken(char key, const char* value)
{
    switch (key) {
    case 'a':
    case 'A': AddAdditionalDataString(value); break;
    case 'c':
    case 'C': m_Category = value; break;
    case 'd':
    case 'D': m_Description = value; break;
    case 'e':
    case 'E': ParseEditFlags(value); break;
    case 'f':
    case 'F': ParseFieldFlags(value); break;
    case 'n':
    case 'N': m_PreviousName = value; break;
    case 'p':
    case 'P': UnpackAdditionalDataPacket(value); break;
    default: break;
    }
    return true;
}

void CRTTIField::ParseFieldFlags(const char* value)
{
    if (Contains(value, "EDIT"))
        m_Flags |= FRTTIFieldFlags::EDIT;
    if (Contains(value, "EXPOSE"))
        m_Flags |= FRTTIFieldFlags::EXPOSE;
    if (Contains(value, "DONT_SERIALIZE"))
        m_Flags &= ~uint32_t(FRTTIFieldFlags::SERIALIZE);
    if (Contains(value, "SAVEGAME"))
        m_Flags |= FRTTIFieldFlags::SAVEGAME;
    if (Contains(value, "REPLICATE"))
        m_Flags |= FRTTIFieldFlags::REPLICATE;
    if (Contains(value, "GATHER"))
        m_Flags |= FRTTIFieldFlags::GATHER;
}

void CRTTIField::ParseEditFlags(const char* value)
{
    uint32_t flags = 0;
    for (const SWord& w : EDIT_WORDS)
        if (Contains(value, w.m_Word))
            flags |= w.m_Bit;
    if ((flags & FRTTIEditFlags::CONTROL_KIND_MASK) == 0)
        m_EditFlags |= flags;
    else
        m_EditFlags = flags;
}

void CRTTIField::SetAdditionalData(const char* text) { m_AdditionalData = text; }

bool CRTTIField::GetDataRange(uint32_t&, uint32_t&) const { return false; }

bool CRTTIField::Copy(CRTTIObject* destination, const CRTTIObject* source) const
{
    if (destination == nullptr || source == nullptr)
        return false;
    const ksl::string text = ToString(source);
    FromString(destination, text.c_str());
    return true;
}

bool CRTTIField::Exchange(CRTTIObject* a, CRTTIObject* b) const
{
    if (a == nullptr || b == nullptr)
        return false;
    const ksl::string textA = ToString(a);
    const ksl::string textB = ToString(b);
    FromString(a, textB.c_str());
    FromString(b, textA.c_str());
    return true;
}

bool CRTTIField::IsPrivateObject() const { return false; }

const CCompressionInfo* CRTTIField::GetCompressionInfo() const { return nullptr; }

int CRTTIField::GetCompressedFieldType() const { return 0; }

ksl::string CRTTIField::ClampString(const char* text) const { return ksl::string(text); }

bool CRTTIField::Initialize(const char* name, const char* descriptor, uint8_t flag)
{
    m_InitFlag = flag;
    m_Name = name;
    return RTTIParseItems(descriptor, &FieldItem, this);
}

void CRTTIField::AssignName(const char* name, uint8_t) { m_Name = name; }

bool CRTTIField::CmpName(const char* name) const
{
    if (name == nullptr)
        return m_Name.empty();
    return m_Name == name;
}

void CRTTIField::AddAdditionalData(const char* text)
{
    if (text == nullptr)
        return;
    if (!m_AdditionalData.empty())
        m_AdditionalData.push_back('|');
    m_AdditionalData.append(text);
}

void CRTTIField::AddAdditionalDataString(const char* text)
{
    if (text == nullptr)
        return;
    ksl::string data(text);
    data.push_back('|');
    data.append(m_AdditionalData);
    m_AdditionalData.take(data);
}

void CRTTIField::UnpackAdditionalDataPacket(const char* name)
{
    if (name == nullptr)
        return;
    for (const SPacket& p : PACKETS)
        if (strcasecmp(p.m_Name, name) == 0) {
            AddAdditionalDataString(p.m_Text);
            return;
        }
}

void CRTTIField::GetClassListFromAdditionalData(ksl::vector<const CRTTI*>& classes) const
{
    classes.clear();
    CRTTIManager* manager = GetRTTIManager();
    const char* data = m_AdditionalData.c_str();
    while (*data != 0) {
        const char* bar = std::strchr(data, '|');
        const uint32_t n =
            bar != nullptr ? static_cast<uint32_t>(bar - data) : static_cast<uint32_t>(std::strlen(data));
        if (n != 0) {
            const ksl::string name(data, n);
            if (const CRTTI* cls = manager->FindScriptClass(name.c_str()))
                classes.push_back(cls);
        }
        if (bar == nullptr)
            break;
        data = bar + 1;
    }
}

bool CRTTIField::EatWhiteChars(const char*& cursor)
{
    if (cursor == nullptr)
        return false;
    while (IsWhite(*cursor))
        ++cursor;
    return *cursor != 0;
}

const char* CRTTIField::GetEditorName() const
{
    return (m_EditFlags & FRTTIEditFlags::SHOW_DESCRIPTION) != 0 ? m_Description.c_str() : m_Name.c_str();
}

void CRTTIField::SetExpanded(bool on) const
{
    if (on)
        m_Flags |= FRTTIFieldFlags::EXPANDED;
    else
        m_Flags &= ~uint32_t(FRTTIFieldFlags::EXPANDED);
}

void CRTTIField::SetPresetFlag(bool on) const
{
    if (on)
        m_Flags |= FRTTIFieldFlags::PRESET_MARK;
    else
        m_Flags &= ~uint32_t(FRTTIFieldFlags::PRESET_MARK);
}

ksl::string CRTTIField::GetFlagsDescriptor() const
{
    ksl::vector<const char*> words;
    if (m_Flags & FRTTIFieldFlags::EDIT)
        words.push_back("EDIT");
    if (m_Flags & FRTTIFieldFlags::EXPOSE)
        words.push_back("EXPOSE");
    if ((m_Flags & FRTTIFieldFlags::SERIALIZE) == 0)
        words.push_back("DONT_SERIALIZE");
    if (m_Flags & FRTTIFieldFlags::SAVEGAME)
        words.push_back("SAVEGAME");
    if (m_Flags & FRTTIFieldFlags::REPLICATE)
        words.push_back("REPLICATE");
    return JoinItem('f', words);
}

ksl::string CRTTIField::GetEditFlagsDescriptor() const
{
    ksl::vector<const char*> words;
    for (const SWord& w : EDIT_WRITER_WORDS)
        if (m_EditFlags & w.m_Bit)
            words.push_back(w.m_Word);
    return JoinItem('e', words);
}

ksl::string CRTTIField::GetAdditionalDataDescriptor() const
{
    ksl::string out;
    if (m_AdditionalData.empty())
        return out;
    for (const SPacket& p : PACKETS)
        if (p.m_Text[0] != 0 && Contains(m_AdditionalData.c_str(), p.m_Text)) {
            out.append("p:");
            out.append(p.m_Name);
            out.push_back(';');
            return out;
        }
    out.append("a:");
    out.append(m_AdditionalData);
    out.push_back(';');
    return out;
}

ksl::string CRTTIField::GetNumericSettingsDescriptor() const { return ksl::string(); }
