// The keyword script reader: construction, the character layer, constants and
// the error report. Values are read in TCParse_Values.cpp, statements in
// TCParse_Statements.cpp.
#include "vfsys/script/TCParse.h"

#include "ConstMap.h"
#include "ScriptInternal.h"
#include "vfsys/StartupValidator.h"
#include "vfsys/fs/WholeFile.h"

#include "ksl/codepage.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

using namespace TCParseDetail;

namespace {

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

template <class C>
bool IsWordChar(C c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Copies at most size - 1 characters and terminates.
void CopyField(char* out, size_t size, const char* text)
{
    size_t n = std::strlen(text);
    if (n >= size)
        n = size - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

} // namespace

// ---- construction -------------------------------------------------------------

CTCParse::CTCParse(bool debug, const char* path, void* userData, bool acceptUndeclared)
    : m_Debug(debug), m_AcceptUndeclared(acceptUndeclared), m_ConstMap(new SConstMap), m_UserData(userData)
{
    SetPath(path);
    char16_t* text = path != nullptr ? fs::load_wide_string(path) : nullptr;
    const uint32_t length = WideLength(text);
    // The reader reads the text with a line break appended, so that a last
    // line without one reads like any other.
    if (text != nullptr && length <= 0x7FFFFFF0u) {
        const size_t bytes = (static_cast<size_t>(length) + 3) * sizeof(char16_t);
        if (char16_t* grown = static_cast<char16_t*>(std::realloc(text, bytes))) {
            m_Text = grown;
            text = nullptr;
        }
    }
    std::free(text);
    if (m_Text == nullptr) {
        if (LogEnabled(Log::ELevel::WARN))
            LogLine(Log::ELevel::WARN, LOG_SOURCE, __LINE__, "Cannot open %s\n", path != nullptr ? path : "(null)");
        return;
    }
    m_Text[length] = u'\r';
    m_Text[length + 1] = u'\n';
    m_Text[length + 2] = 0;
    m_Size = length + 2;
}

CTCParse::CTCParse(const char16_t* text, uint32_t length, const char* path, void* userData)
    : m_ConstMap(new SConstMap), m_UserData(userData)
{
    if (path != nullptr)
        SetPath(path);
    if (text == nullptr || length > 0x7FFFFFF0u)
        length = 0;
    m_Text = static_cast<char16_t*>(std::malloc((static_cast<size_t>(length) + 1) * sizeof(char16_t)));
    if (m_Text == nullptr)
        return;
    if (length != 0)
        std::memcpy(m_Text, text, static_cast<size_t>(length) * sizeof(char16_t));
    m_Text[length] = 0;
    m_Size = length;
}

CTCParse::CTCParse(char16_t* text, uint32_t length, const char* path, void* userData, SAdopt)
    : m_ConstMap(new SConstMap), m_UserData(userData)
{
    if (path != nullptr)
        SetPath(path);
    m_Text = text;
    m_Size = text != nullptr ? length : 0;
}

CTCParse::CTCParse(char* text, uint32_t length, const char* path, void* userData, SAdopt)
    : m_ConstMap(new SConstMap), m_UserData(userData)
{
    if (path != nullptr)
        SetPath(path);
    m_Bytes = reinterpret_cast<const unsigned char*>(text);
    m_Size = text != nullptr ? length : 0;
}

CTCParse* TCParseDetail::NewReaderOverNarrow(char* text, uint32_t length, const char* path, void* userData)
{
    if (text == nullptr || length > 0x7FFFFFF0u) {
        std::free(text);
        return nullptr;
    }
    return new CTCParse(text, length, path, userData, CTCParse::SAdopt{});
}

char16_t CTCParse::Widen(unsigned char c) { return ksl::cp1252_to_utf16(c); }

CTCParse* TCParseDetail::NewReaderOver(char16_t* text, uint32_t length, const char* path, void* userData)
{
    if (text == nullptr || length > 0x7FFFFFF0u) {
        std::free(text);
        return nullptr;
    }
    return new CTCParse(text, length, path, userData, CTCParse::SAdopt{});
}

bool CTCParse::ReserveScratch(uint32_t count)
{
    if (count <= m_ScratchSize)
        return true;
    // Doubling from a line's worth: a quoted string grows it a few times at
    // most, and no longer than the text it came from.
    uint64_t size = m_ScratchSize != 0 ? m_ScratchSize : 256;
    while (size < count)
        size *= 2;
    char16_t* grown = static_cast<char16_t*>(std::realloc(m_Scratch, static_cast<size_t>(size) * sizeof(char16_t)));
    if (grown == nullptr)
        return false;
    m_Scratch = grown;
    m_ScratchSize = static_cast<uint32_t>(size < 0xFFFFFFFFu ? size : 0xFFFFFFFFu);
    return true;
}

CTCParse::~CTCParse()
{
    std::free(m_Text);
    std::free(const_cast<unsigned char*>(m_Bytes));
    std::free(m_Scratch);
    std::free(m_OpenedPath);
    delete m_ConstList;
    delete m_ConstMap;
}

void CTCParse::SetPath(const char* path)
{
    if (path == nullptr)
        return;
    // Longer paths are still opened and recognised in full; only the copies
    // used in reports are cut.
    m_OpenedPath = StrDup(path);
    CopyField(m_FileName, sizeof(m_FileName), path);
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    const char* cut = slash > backslash ? slash : backslash;
    if (cut != nullptr) {
        size_t n = static_cast<size_t>(cut - path) + 1;
        if (n >= sizeof(m_Folder))
            n = sizeof(m_Folder) - 1;
        std::memcpy(m_Folder, path, n);
        m_Folder[n] = '\0';
    }
}

void CTCParse::SetCallbacks(IntVarCallback intCb, FloatVarCallback floatCb, Vec3VarCallback vec3Cb,
                            Vec4VarCallback vec4Cb, StringVarCallback stringCb)
{
    m_IntCallback = intCb;
    m_FloatCallback = floatCb;
    m_Vec3Callback = vec3Cb;
    m_Vec4Callback = vec4Cb;
    m_StringCallback = stringCb;
}

uint32_t CTCParse::HashName(const char* name)
{
    if (name == nullptr)
        return 0xFFFFFFFFu;
    uint32_t h = 0;
    for (size_t i = 0; name[i] != '\0'; ++i) {
        char c = name[i];
        if (i < 1024 && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        h = h * 41u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
    }
    return h;
}

// ---- character layer --------------------------------------------------------

int CTCParse::SkipBlockComment()
{
    while (m_Position < m_Size) {
        const char16_t c = GetChar();
        if (c == u'*' && m_Position < m_Size && At(m_Position) == u'/') {
            GetChar();
            return 0;
        }
    }
    return -1;
}

int CTCParse::SkipWhiteRun()
{
    while (m_Position < m_Size) {
        // Blanks, tabs and line breaks in one run over the text (ASCII: the
        // same test for either kind of character).
        int32_t lines = 0;
        const uint32_t stop = OverText([&](const auto* text) {
            uint32_t i = m_Position;
            for (; i < m_Size; ++i) {
                const auto c = text[i];
                if (c != ' ' && c != '\r' && c != '\n' && c != '\t')
                    break;
                lines += c == '\n';
            }
            return i;
        });
        m_Line += lines;
        if (stop != m_Position)
            m_ReadPastEnd = false;
        m_Position = stop;
        if (stop == m_Size)
            break;
        if (At(stop) != u'/')
            return 0;
        GetChar();
        const char16_t next = GetChar();
        if (next == u'/') {
            while (m_Position < m_Size && GetChar() != u'\n') {
            }
        }
        else if (next == u'*') {
            SkipBlockComment();
        }
        else {
            UngetChar();
            UngetChar();
            return 0;
        }
    }
    return -1;
}

int CTCParse::ReadWord(char* out)
{
    // Word characters hold no line break: the run is scanned in place.
    int n = 0;
    m_Position = OverText([&](const auto* text) {
        uint32_t i = m_Position;
        for (; i < m_Size && n < TCPARSE_MAX_WORD && IsWordChar(text[i]); ++i)
            out[n++] = static_cast<char>(text[i]);
        return i;
    });
    out[n] = '\0';
    if (m_Position >= m_Size) {
        m_ReadPastEnd = true;
        return -1;
    }
    m_ReadPastEnd = false;
    if (n == TCPARSE_MAX_WORD && IsWordChar(At(m_Position))) {
        Error("word limit (%d) exceeded", TCPARSE_MAX_WORD + 1);
        return 1;
    }
    return 0;
}

int CTCParse::ReadSuffix(char* component)
{
    *component = 0;
    const char16_t c = GetChar();
    if (c != u'.') {
        UngetChar();
        return 0;
    }
    char word[TCPARSE_MAX_WORD + 1];
    const int result = ReadWord(word);
    const size_t n = std::strlen(word);
    if (n != 0)
        *component = word[n - 1];
    return result;
}

int CTCParse::ReadOperator()
{
    const char16_t first = GetChar();
    const char16_t second = GetChar();
    if (first == u'=' && second == u'=')
        return 1;
    if (first == u'!' && second == u'=')
        return 2;
    if (first == u'>') {
        if (second == u'=')
            return 5;
        UngetChar();
        return 3;
    }
    if (first == u'<') {
        if (second == u'=')
            return 6;
        UngetChar();
        return 4;
    }
    return 0;
}

// ---- constants --------------------------------------------------------------

void CTCParse::AddConst(CTCPARSE_KEYWORD* keyword)
{
    keyword->m_Next = m_ConstList;
    m_ConstList = keyword;
    m_ConstMap->Set(keyword->GetHash(), keyword);
}

CTCPARSE_KEYWORD* CTCParse::FindConst(const char* name, int32_t wantedType, int32_t& error)
{
    CTCPARSE_KEYWORD* keyword = m_ConstMap->Find(HashName(name));
    if (keyword == nullptr) {
        Error("WARNING unknown const name '%s'", name);
        return nullptr;
    }
    if (strcasecmp(keyword->m_Name, name) != 0) {
        error = 1;
        Error("'%s' hash collision with '%s'", name, keyword->m_Name);
        return nullptr;
    }
    if (keyword->m_Params == nullptr || keyword->m_Params->m_Type != wantedType) {
        error = 1;
        Error("'%s' const type != '%s'", name, CTCPARSE_PARAM::TypeName(wantedType));
        return nullptr;
    }
    return keyword;
}

// ---- error report -----------------------------------------------------------

void CTCParse::Error(const char* format, ...)
{
    // Every buffer of a report is this call's own, so readers on other
    // threads never mix their reports.
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);

    if (m_Parent != nullptr)
        m_Parent->Error("%s", message);

    const bool logOn = LogEnabled(Log::ELevel::ERRR);
    if (logOn)
        LogLine(Log::ELevel::ERRR, LOG_SOURCE, __LINE__, "%s: in file '%s' in line %d\n", message, m_FileName, m_Line);
    if (!HasText())
        return;

    // The source line around the position: after the last line break before
    // it (index 0 never counts as one) up to the next line break.
    const uint32_t position = m_Position < m_Size ? m_Position : m_Size;
    uint32_t start = 0;
    for (uint32_t i = position; i >= 2; --i) {
        if (IsLineBreak(At(i - 1))) {
            start = i;
            break;
        }
    }
    uint32_t end = position;
    while (end < m_Size && !IsLineBreak(At(end)))
        ++end;
    if (start > end)
        start = end;

    char sourceLine[1025];
    uint32_t count = end - start;
    if (count > 1024)
        count = 1024;
    for (uint32_t i = 0; i < count; ++i) {
        const char16_t c = At(start + i);
        sourceLine[i] = c < 0x80 ? static_cast<char>(c) : '?';
    }
    sourceLine[count] = '\0';
    char* narrow = nullptr;
    {
        char16_t wide[1025];
        for (uint32_t i = 0; i < count; ++i)
            wide[i] = At(start + i);
        wide[count] = 0;
        narrow = WideToAnsiDup(wide);
    }
    const char* lineText = narrow != nullptr ? narrow : sourceLine;

    if (CValidator* validator = g_StartupValidator) {
        char location[512];
        std::snprintf(location, sizeof(location), "%s, ln %d", m_FileName, m_Line);
        CValidationIssueTemplate* kind = ValidatorRegisterIssue(validator, "CTCParse error", 1, nullptr);
        char text[2100];
        std::snprintf(text, sizeof(text), "%s: %s", lineText, message);
        ValidatorAdd(validator, kind, nullptr, location, text);
    }
    if (logOn)
        LogLine(Log::ELevel::ERRR, LOG_SOURCE, __LINE__, "%s\n", lineText);
    std::free(narrow);
}
