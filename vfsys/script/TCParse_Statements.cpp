// The statement grammar of keyword scripts: statement lists and blocks,
// directives (declarations and includes) and calls.
//
// Declarations live in a list (newest first) that is handed from statement to
// statement; a block removes the declarations made inside it when it ends.
// Constants belong to the reader and are not scoped. An included file is read
// by a reader of its own that borrows the includer's constants and
// declarations, and its calls stand where the include directive stood.
#include "vfsys/script/TCParse.h"

#include "ConstMap.h"
#include "ScriptInternal.h"

#include <cstdlib>
#include <cstring>

using namespace TCParseDetail;

namespace {

constexpr char16_t END = 0xFFFF;
// Longest combined path of an include (folder and name).
constexpr size_t MAX_INCLUDE_PATH = 319;

void DeleteDeclarationsUntil(CTCPARSE_KEYWORD*& decls, CTCPARSE_KEYWORD* keep)
{
    while (decls != nullptr && decls != keep) {
        CTCPARSE_KEYWORD* declaration = decls;
        decls = declaration->m_Next;
        declaration->m_Next = nullptr;
        delete declaration;
    }
}

// A path reduced for comparison: lower case, one kind of slash, no "." or
// empty segments, ".." applied where it can be. Two spellings of one file
// ("a/./b.scr", "A\\B.SCR") give the same text.
void CanonicalPath(const char* path, char* out, size_t size)
{
    size_t n = 0;
    const char* p = path;
    while (*p != '\0') {
        while (*p == '/' || *p == '\\')
            ++p;
        const char* start = p;
        while (*p != '\0' && *p != '/' && *p != '\\')
            ++p;
        const size_t length = static_cast<size_t>(p - start);
        if (length == 0 || (length == 1 && start[0] == '.'))
            continue;
        if (length == 2 && start[0] == '.' && start[1] == '.' && n > 0) {
            while (n > 0 && out[n - 1] != '/')
                --n;
            if (n > 0)
                --n;
            continue;
        }
        if (n + length + 2 >= size)
            break;
        out[n++] = '/';
        for (size_t i = 0; i < length; ++i) {
            char c = start[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            out[n++] = c;
        }
    }
    out[n] = '\0';
}

bool SamePath(const char* a, const char* b)
{
    char ca[1024];
    char cb[1024];
    CanonicalPath(a, ca, sizeof(ca));
    CanonicalPath(b, cb, sizeof(cb));
    return std::strcmp(ca, cb) == 0;
}

// Words are short: a plain loop beats a call of strcmp.
bool SameWord(const char* a, const char* b)
{
    for (; *a == *b; ++a, ++b)
        if (*a == '\0')
            return true;
    return false;
}

// Parameter kind of a declaration from its first letter; -1 for none.
int32_t KindFromLetter(char16_t letter, char16_t next)
{
    switch (letter) {
    case u'i':
    case u'I':
    case u'n':
    case u'N': return ETCParseType::INT;
    case u'f':
    case u'F': return ETCParseType::FLOAT;
    case u's':
    case u'S': return ETCParseType::STRING;
    case u'v':
    case u'V':
        if (next == u'3')
            return ETCParseType::VEC3;
        if (next == u'4')
            return ETCParseType::VEC4;
        return -1;
    default: return -1;
    }
}

} // namespace

CTCPARSE_KEYWORD* CTCParse::Parse(int32_t& error)
{
    error = 0;
    CTCPARSE_KEYWORD* decls = nullptr;
    CTCPARSE_KEYWORD* tree = ParseStatements(decls, error, false);
    delete decls;
    return tree;
}

CTCPARSE_KEYWORD* CTCParse::ParseBlock(CTCPARSE_KEYWORD*& decls, int32_t& error)
{
    // The nesting counts across includes, so a chain of files cannot add up
    // to a stack overflow either.
    if (m_Nesting >= TCPARSE_MAX_NESTING) {
        Error("block nesting limit (%d) exceeded", TCPARSE_MAX_NESTING);
        error = 1;
        return nullptr;
    }
    ++m_Nesting;
    CTCPARSE_KEYWORD* chain = ParseStatements(decls, error, true);
    --m_Nesting;
    return chain;
}

CTCPARSE_KEYWORD* CTCParse::ParseStatements(CTCPARSE_KEYWORD*& decls, int32_t& error, bool inBlock)
{
    CTCPARSE_KEYWORD* first = nullptr;
    CTCPARSE_KEYWORD* last = nullptr;
    CTCPARSE_KEYWORD* const declsAtStart = decls;
    auto append = [&](CTCPARSE_KEYWORD* chain) {
        if (chain == nullptr)
            return;
        if (last == nullptr)
            first = chain;
        else
            last->m_Next = chain;
        last = chain;
        while (last->m_Next != nullptr)
            last = last->m_Next;
    };

    SkipWhite();
    while (m_Position < m_Size) {
        const char16_t c = GetChar();
        if (c == u'$') {
            ReadConst(error);
        }
        else if (c == u'!') {
            CTCPARSE_KEYWORD* included = nullptr;
            ReadDirective(error, included, decls);
            append(included);
        }
        else if (c == u'}') {
            if (inBlock)
                break;
            Error("unexpected closing curly bracket");
            error = 1;
        }
        else {
            UngetChar();
            CTCPARSE_KEYWORD* call = ReadCall(decls, error);
            if (call != nullptr) {
                append(call);
                SkipWhite();
                const char16_t next = GetChar();
                if (next == u'{')
                    call->m_Child = ParseBlock(decls, error);
                else if (next == u';')
                    Error("unexpected semicolon");
                else
                    UngetChar();
            }
        }
        if (error != 0)
            break;
        SkipWhite();
    }
    if (inBlock)
        DeleteDeclarationsUntil(decls, declsAtStart);
    return first;
}

void CTCParse::ReadDirective(int32_t& error, CTCPARSE_KEYWORD*& includeResult, CTCPARSE_KEYWORD*& decls)
{
    char word[TCPARSE_MAX_WORD + 1];
    if (ReadWord(word) != 0) {
        Error("error in typedef");
        error = 1;
        return;
    }
    LowerAscii(word);
    SkipWhite();
    const char16_t c = GetChar();

    if (std::strcmp(word, "include") == 0) {
        if (c != u'(') {
            Error("left bracket expected in include");
            error = 1;
            return;
        }
        SkipWhite();
        CTCPARSE_STRING* name = ReadString(error);
        if (error != 0 || name == nullptr) {
            delete name;
            if (error == 0)
                error = 1;
            return;
        }
        SkipWhite();
        if (GetChar() != u')') {
            Error("right bracket expected in include");
            error = 1;
            delete name;
            return;
        }
        if (name->m_Text != nullptr && name->m_Text[0] != '\0')
            Include(name, error, includeResult, decls);
        delete name;
        return;
    }

    const bool ifInt = std::strcmp(word, "include_if_int") == 0;
    const bool ifFloat = std::strcmp(word, "include_if_float") == 0;
    if (ifInt || ifFloat) {
        UngetChar();
        CTCPARSE_STRING* name = nullptr;
        if (ReadIncludeIf(word, ifFloat, error, name))
            Include(name, error, includeResult, decls);
        delete name;
        return;
    }

    // A declaration: "!Name(kind, kind, ...)".
    if (c != u'(') {
        Error("left bracket expected in typedef");
        error = 1;
        return;
    }
    CTCPARSE_KEYWORD* declaration = new CTCPARSE_KEYWORD;
    std::memcpy(declaration->m_Name, word, sizeof(word));
    SkipWhite();
    char16_t next = GetChar();
    if (next != u')') {
        for (;;) {
            // Only the first letter of a kind counts ("int", "sName" ...).
            const char16_t after = m_Position < m_Size ? At(m_Position) : END;
            const int32_t kind = KindFromLetter(next, after);
            if (kind < 0) {
                Error("unexpected character in typedef");
                error = 1;
                delete declaration;
                return;
            }
            declaration->AppendParam(new CTCPARSE_PARAM(kind, nullptr, 0));
            do
                next = GetChar();
            while (next != u',' && next != u')' && !(next == END && m_ReadPastEnd));
            if (next != u',' && next != u')') {
                Error("unexpected character in typedef");
                error = 1;
                delete declaration;
                return;
            }
            if (next == u')')
                break;
            SkipWhite();
            next = GetChar();
        }
    }
    declaration->m_Next = decls;
    decls = declaration;
}

bool CTCParse::ReadIncludeIf(const char* word, bool isFloat, int32_t& error, CTCPARSE_STRING*& name)
{
    name = nullptr;
    auto fail = [&](const char* what) {
        Error("%s expected in '%s'", what, word);
        error = 1;
        return false;
    };
    if (GetChar() != u'(')
        return fail("left bracket");

    int32_t ints[2] = {0, 0};
    float floats[2] = {0.0f, 0.0f};
    int op = 0;
    for (int i = 0; i < 2; ++i) {
        SkipWhite();
        // Both forms report a bad value as "int expected".
        CTCPARSE_PARAM* value =
            isFloat ? static_cast<CTCPARSE_PARAM*>(ReadFloat(error)) : static_cast<CTCPARSE_PARAM*>(ReadInt(error));
        if (value == nullptr || error != 0) {
            delete value;
            return fail("int");
        }
        if (isFloat)
            floats[i] = static_cast<CTCPARSE_FLOAT*>(value)->m_Value;
        else
            ints[i] = static_cast<CTCPARSE_INT*>(value)->m_Value;
        delete value;
        if (i == 0) {
            SkipWhite();
            op = ReadOperator();
            if (op == 0)
                return fail("operator");
        }
    }
    SkipWhite();
    if (GetChar() != u',')
        return fail("comma");
    SkipWhite();
    name = ReadString(error);
    if (name == nullptr || error != 0) {
        delete name;
        name = nullptr;
        return fail("string");
    }
    SkipWhite();
    if (GetChar() != u')')
        return fail("right bracket");

    bool holds = false;
    if (isFloat) {
        const float a = floats[0];
        const float b = floats[1];
        // A NaN operand makes ==, < and <= true and !=, > and >= false.
        const bool nan = a != a || b != b;
        switch (op) {
        case 1: holds = nan || a == b; break;
        case 2: holds = !nan && a != b; break;
        case 3: holds = !nan && a > b; break;
        case 4: holds = nan || a < b; break;
        case 5: holds = !nan && a >= b; break;
        case 6: holds = nan || a <= b; break;
        default: break;
        }
    }
    else {
        const int32_t a = ints[0];
        const int32_t b = ints[1];
        switch (op) {
        case 1: holds = a == b; break;
        case 2: holds = a != b; break;
        case 3: holds = a > b; break;
        case 4: holds = a < b; break;
        case 5: holds = a >= b; break;
        case 6: holds = a <= b; break;
        default: break;
        }
    }
    return holds && name->m_Text != nullptr && name->m_Text[0] != '\0';
}

bool CTCParse::IsBeingRead(const char* path) const
{
    for (const CTCParse* reader = this; reader != nullptr; reader = reader->m_Parent)
        if (reader->m_OpenedPath != nullptr && SamePath(reader->m_OpenedPath, path))
            return true;
    return false;
}

void CTCParse::Include(const CTCPARSE_STRING* name, int32_t& error, CTCPARSE_KEYWORD*& includeResult,
                       CTCPARSE_KEYWORD*& decls)
{
    const char* file = name->m_Text;
    if (m_Debug && LogEnabled(Log::ELevel::DEBG))
        LogLine(Log::ELevel::DEBG, LOG_SOURCE, __LINE__, "[parser debug] including file: %s\n", file);

    // A name with a folder part is relative to the includer's folder; a bare
    // name is left to the file system.
    char path[MAX_INCLUDE_PATH + 1];
    const bool relative = std::strchr(file, '/') != nullptr || std::strchr(file, '\\') != nullptr;
    const size_t folderLength = relative ? std::strlen(m_Folder) : 0;
    const size_t fileLength = std::strlen(file);
    if (folderLength + fileLength > MAX_INCLUDE_PATH) {
        Error("include path too long (%d characters at most)", static_cast<int>(MAX_INCLUDE_PATH));
        error = 1;
        return;
    }
    std::memcpy(path, m_Folder, folderLength);
    std::memcpy(path + folderLength, file, fileLength + 1);

    if (m_IncludeDepth >= TCPARSE_MAX_INCLUDE_DEPTH) {
        Error("include depth limit (%d) exceeded", TCPARSE_MAX_INCLUDE_DEPTH);
        error = 1;
        return;
    }
    if (IsBeingRead(path)) {
        Error("recursive include of '%s'", path);
        error = 1;
        return;
    }

    CTCParse* child = new CTCParse(m_Debug, path, m_UserData, m_AcceptUndeclared);
    child->m_Parent = this;
    child->SetCallbacks(m_IntCallback, m_FloatCallback, m_Vec3Callback, m_Vec4Callback, m_StringCallback);
    child->m_Nesting = m_Nesting;
    child->m_IncludeDepth = m_IncludeDepth + 1;
    error = 0;

    // The included file reads with the includer's constants and hands back
    // every constant it ends with; a name defined again keeps the newest
    // definition, as it would within one file.
    child->m_ConstList = m_ConstList;
    m_ConstList = nullptr;
    child->m_ConstMap->Swap(*m_ConstMap);

    includeResult = child->ParseStatements(decls, error, false);

    m_ConstList = child->m_ConstList;
    child->m_ConstList = nullptr;
    m_ConstMap->Swap(*child->m_ConstMap);
    delete child;
}

CTCPARSE_KEYWORD* CTCParse::ReadCall(CTCPARSE_KEYWORD*& decls, int32_t& error)
{
    SkipWhite();
    CTCPARSE_KEYWORD* call = new CTCPARSE_KEYWORD(CTCPARSE_KEYWORD::SUnnamed{});
    auto fail = [&](const char* message) -> CTCPARSE_KEYWORD* {
        if (message != nullptr)
            Error("%s", message);
        error = 1;
        delete call;
        return nullptr;
    };
    if (ReadWord(call->m_Name) != 0)
        return fail("error in call");
    LowerAscii(call->m_Name);

    const CTCPARSE_KEYWORD* declaration = decls;
    while (declaration != nullptr && !SameWord(declaration->m_Name, call->m_Name))
        declaration = declaration->m_Next;
    if (declaration == nullptr && !m_AcceptUndeclared) {
        Error("unknown keyword %s", call->m_Name);
        return fail(nullptr);
    }

    SkipWhite();
    if (GetChar() != u'(')
        return fail("opening bracket expected");

    if (declaration != nullptr) {
        for (const CTCPARSE_PARAM* kind = declaration->m_Params; kind != nullptr; kind = kind->m_Next) {
            SkipWhite();
            call->AppendParam(ReadTyped(kind->m_Type, error));
            if (error != 0)
                return fail(nullptr);
            if (kind->m_Next != nullptr) {
                SkipWhite();
                if (GetChar() != u',')
                    return fail("comma expected");
            }
        }
    }
    else {
        for (;;) {
            CTCPARSE_PARAM* value = TryString();
            if (value == nullptr)
                value = TryVec4();
            if (value == nullptr)
                value = TryVec3();
            if (value == nullptr)
                value = TryInt();
            if (value == nullptr)
                value = TryFloat();
            if (value != nullptr)
                call->AppendParam(value);
            SkipWhite();
            const char16_t c = GetChar();
            if (c == u')') {
                UngetChar();
                break;
            }
            if (value == nullptr)
                return fail("cannot try parameter!");
        }
    }

    SkipWhite();
    if (GetChar() != u')')
        return fail("closing bracket expected");
    return call;
}
