#pragma once
// Keyword text scripts: the reader, its value records and the tree it builds.
//
// A keyword script is a list of statements: constant definitions
// ("$Speed(f, 2.5)"), directives ("!Rule(i, i)", "!include(\"x.scr\")",
// "!include_if_int(...)", "!include_if_float(...)") and calls of declared
// keywords ("Rule(10, 3)"), where a call may open a block in braces. Reading a
// script gives a chain of CTCPARSE_KEYWORD records, one per call, each owning
// its typed parameter records, its child block and every keyword after it.
//
// Most callers never see CTCParse: they use the Parser_GetTree* entry
// functions (vfsys/script/ParserWrapper.h), walk the tree and delete its first
// keyword. A reader has no lock: keep each on one thread; separate readers
// share nothing.
//
// Limits that keep hostile scripts harmless: a word is at most 99 characters,
// blocks nest at most TCPARSE_MAX_NESTING deep, includes at most
// TCPARSE_MAX_INCLUDE_DEPTH deep and never include a file that is already
// being read.
#include "vfsys/Export.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class CTCParse;
struct SConstMap;

namespace TCParseDetail {
/// A reader over a wide text that the reader takes over (no copy): `text`
/// holds `length` characters and a terminating zero and was allocated with
/// malloc; it is freed with the reader, or at once when no reader can be
/// made (null then).
CTCParse* NewReaderOver(char16_t* text, uint32_t length, const char* path, void* userData);
/// The same over a narrow (Windows-1252) text, read as it is: its characters
/// are widened one by one as the reader meets them.
CTCParse* NewReaderOverNarrow(char* text, uint32_t length, const char* path, void* userData);
} // namespace TCParseDetail

/// Components of a vec3 and vec4 value as the script reader stores them.
struct STCParseVec3 {
    float x, y, z;
};
struct STCParseVec4 {
    float x, y, z, w;
};

namespace ETCParseType {
/// Type of a value record; also the parameter kinds of a declaration.
enum TYPE : int32_t {
    INT = 0,
    FLOAT = 1,
    STRING = 2,
    VEC3 = 3,
    VEC4 = 4,
};
} // namespace ETCParseType

/// Longest word (name) of a script, without its terminator.
constexpr int TCPARSE_MAX_WORD = 99;
/// Deepest block nesting, counted across includes.
constexpr int TCPARSE_MAX_NESTING = 200;
/// Deepest chain of includes.
constexpr int TCPARSE_MAX_INCLUDE_DEPTH = 32;

/// A parameter record: the base of the value records, and on its own the
/// record of a declared parameter kind. A record frees its own texts but never
/// its successor: whoever owns a list frees it record by record.
struct VFSYS_API CTCPARSE_PARAM {
    CTCPARSE_PARAM* m_Next = nullptr;
    int32_t m_Type = ETCParseType::INT;
    char* m_VarName = nullptr; ///< owned copy of the name after '%', else null
    char m_Component = 0;      ///< suffix of a float variable (%speed.x gives 'x')

    CTCPARSE_PARAM(int32_t type, const char* varName, char component);
    virtual ~CTCPARSE_PARAM();

    /// Records come from the chunks of the script-tree memory (freed record by
    /// record, on any thread); `new` and `delete` are used as for any class.
    static void* operator new(size_t size);
    static void operator delete(void* p);

    /// A copy of this record alone (its value and variable name; the component
    /// becomes 0; no successor).
    virtual CTCPARSE_PARAM* CloneOne() const;
    /// A copy of this record and of every record after it.
    CTCPARSE_PARAM* Clone() const;
    /// Frees this record and every record after it.
    static void DeleteList(CTCPARSE_PARAM* first);

    /// "int", "float", "string", "vec3" or "vec4"; "?" for another value.
    static const char* TypeName(int32_t type);

    CTCPARSE_PARAM(const CTCPARSE_PARAM&) = delete;
    CTCPARSE_PARAM& operator=(const CTCPARSE_PARAM&) = delete;
};

struct VFSYS_API CTCPARSE_INT : CTCPARSE_PARAM {
    int32_t m_Value;
    CTCPARSE_INT(int32_t value, const char* varName = nullptr);
    CTCPARSE_PARAM* CloneOne() const override;
};

struct VFSYS_API CTCPARSE_FLOAT : CTCPARSE_PARAM {
    float m_Value;
    CTCPARSE_FLOAT(float value, const char* varName = nullptr, char component = 0);
    CTCPARSE_PARAM* CloneOne() const override;
};

/// A text kept both ways: the narrow text and its wide form (Windows-1252).
struct VFSYS_API CTCPARSE_STRING : CTCPARSE_PARAM {
    char* m_Text = nullptr;         ///< owned, null for none
    char16_t* m_WideText = nullptr; ///< owned, null for none

    CTCPARSE_STRING(const char* text, const char* varName = nullptr);
    CTCPARSE_STRING(const char16_t* wideText, const char* varName = nullptr);
    ~CTCPARSE_STRING() override;
    CTCPARSE_PARAM* CloneOne() const override;
};

struct VFSYS_API CTCPARSE_VEC3 : CTCPARSE_PARAM {
    float x, y, z;
    CTCPARSE_VEC3(float ax, float ay, float az, const char* varName = nullptr);
    CTCPARSE_PARAM* CloneOne() const override;
};

struct VFSYS_API CTCPARSE_VEC4 : CTCPARSE_PARAM {
    float x, y, z, w;
    CTCPARSE_VEC4(float ax, float ay, float az, float aw, const char* varName = nullptr);
    CTCPARSE_PARAM* CloneOne() const override;
};

/// One call of a script tree; also the record of a declaration and of a named
/// constant. Owns its parameters, its child chain and every keyword after it:
/// deleting the first keyword of a chain deletes the whole tree.
struct VFSYS_API CTCPARSE_KEYWORD {
    char m_Name[TCPARSE_MAX_WORD + 1];
    CTCPARSE_PARAM* m_Params = nullptr;
    CTCPARSE_KEYWORD* m_Next = nullptr;
    CTCPARSE_KEYWORD* m_Child = nullptr;
    uint32_t m_Hash = 0xFFFFFFFFu;

    CTCPARSE_KEYWORD() : m_Name{} {}
    /// For the reader, which writes the name right away: only its first
    /// byte is set (an empty name), the rest is left as it is.
    struct SUnnamed {};
    explicit CTCPARSE_KEYWORD(SUnnamed) { m_Name[0] = '\0'; }
    /// From the script-tree memory, like the value records.
    static void* operator new(size_t size);
    static void operator delete(void* p);
    /// Writes the chain that starts here, with every child chain, in the
    /// compiled form to a stream opened for binary writing; false when a write
    /// failed.
    virtual bool SaveCompiled(FILE* out) const;
    virtual ~CTCPARSE_KEYWORD();

    /// CTCParse::HashName of the name, computed on first use.
    uint32_t GetHash();
    /// The narrow text of parameter `index` when it exists and is a string.
    const char* GetStringParam(int index) const;
    /// Parameter 1 as a vec4; zero if absent or of another type.
    STCParseVec4 GetVec4Param() const;
    /// Parameter `index`, or null.
    const CTCPARSE_PARAM* GetParam(int index) const;
    /// A copy of the whole chain that starts here (names, hashes, parameters,
    /// child chains).
    CTCPARSE_KEYWORD* Clone() const;
    /// Appends a parameter record at the end of the list (takes it over).
    void AppendParam(CTCPARSE_PARAM* param);

    CTCPARSE_KEYWORD(const CTCPARSE_KEYWORD&) = delete;
    CTCPARSE_KEYWORD& operator=(const CTCPARSE_KEYWORD&) = delete;
};

/// The reader of one script (and one more per included file). See the top of
/// this file; the statement grammar is in TCParse_Statements.cpp.
class VFSYS_API CTCParse {
public:
    typedef bool (*IntVarCallback)(int32_t* out, const char* name, void* userData);
    typedef bool (*FloatVarCallback)(float* out, const char* name, char component, void* userData);
    typedef bool (*Vec3VarCallback)(STCParseVec3* out, const char* name, void* userData);
    typedef bool (*Vec4VarCallback)(STCParseVec4* out, const char* name, void* userData);
    /// Writes a terminated text of at most 255 characters into `out` (256 bytes).
    typedef bool (*StringVarCallback)(char* out, const char* name, void* userData);

    static constexpr int FOLDER_SIZE = 256;
    static constexpr int FILENAME_SIZE = 260;
    static constexpr int STRING_VAR_SIZE = 256;

    /// Reads the whole file as wide text. A file that cannot be read logs
    /// "Cannot open %s" (WARN) and leaves a reader that reads nothing.
    CTCParse(bool debug, const char* path, void* userData, bool acceptUndeclared);
    /// Copies `length` characters of `text`; `path` (may be null) names the
    /// text in error reports.
    CTCParse(const char16_t* text, uint32_t length, const char* path, void* userData);
    virtual ~CTCParse();

    /// Reports an error of the script at the current line (log, validator).
    /// Never stops the reading by itself.
    virtual void Error(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    /// Reads the whole script; `error` tells whether reading failed. Returns
    /// the chain of calls (null for none); after a failure the chain is
    /// incomplete and the caller deletes it.
    CTCPARSE_KEYWORD* Parse(int32_t& error);

    void SetCallbacks(IntVarCallback intCb, FloatVarCallback floatCb, Vec3VarCallback vec3Cb, Vec4VarCallback vec4Cb,
                      StringVarCallback stringCb);
    void ClearCallbacks() { SetCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr); }
    void SetAcceptUndeclared(bool accept) { m_AcceptUndeclared = accept; }
    void SetUserData(void* userData) { m_UserData = userData; }

    bool HasText() const { return m_Text != nullptr || m_Bytes != nullptr; }
    int32_t GetLine() const { return m_Line; }
    const char* GetFileName() const { return m_FileName; }
    const char* GetFolder() const { return m_Folder; }

    /// Hash of a name for the constant map: case-insensitive over A to Z.
    static uint32_t HashName(const char* name);

    // ---- character layer ------------------------------------------------
    /// The next character (0xFFFF at the end, without advancing).
    char16_t GetChar()
    {
        if (m_Position >= m_Size) {
            m_ReadPastEnd = true;
            return 0xFFFF;
        }
        m_ReadPastEnd = false;
        const char16_t c = At(m_Position++);
        if (c == u'\n')
            ++m_Line;
        return c;
    }
    void UngetChar()
    {
        // Giving back the end of the text gives back nothing: the last real
        // character stays read.
        if (m_ReadPastEnd) {
            m_ReadPastEnd = false;
            return;
        }
        if (m_Position == 0)
            return;
        --m_Position;
        if (At(m_Position) == u'\n')
            --m_Line;
    }
    /// Skips white space and comments; -1 at the end of the text, else 0.
    int SkipWhite()
    {
        // Most calls stand before a word or a value already.
        if (m_Position < m_Size) {
            const char16_t c = At(m_Position);
            if (c != u' ' && c != u'\r' && c != u'\n' && c != u'\t' && c != u'/')
                return 0;
        }
        return SkipWhiteRun();
    }
    int SkipBlockComment();
    /// Reads a word of [A-Za-z0-9_] into `out` (TCPARSE_MAX_WORD + 1 bytes):
    /// 0, 1 on the word limit, -1 when the text ended.
    int ReadWord(char* out);
    int ReadSuffix(char* component);
    /// 1 "==", 2 "!=", 3 ">", 4 "<", 5 ">=", 6 "<=", 0 for none.
    int ReadOperator();

    // ---- value readers --------------------------------------------------
    CTCPARSE_INT* ReadInt(int32_t& error);
    CTCPARSE_FLOAT* ReadFloat(int32_t& error);
    CTCPARSE_VEC3* ReadVec3(int32_t& error);
    CTCPARSE_VEC4* ReadVec4(int32_t& error);
    CTCPARSE_STRING* ReadString(int32_t& error);
    CTCPARSE_PARAM* ReadTyped(int32_t type, int32_t& error);

    CTCPARSE_STRING* TryString();
    CTCPARSE_VEC4* TryVec4();
    CTCPARSE_VEC3* TryVec3();
    CTCPARSE_INT* TryInt();
    CTCPARSE_FLOAT* TryFloat();

    void ReadConst(int32_t& error);
    CTCPARSE_KEYWORD* FindConst(const char* name, int32_t wantedType, int32_t& error);

    // ---- statements -----------------------------------------------------
    CTCPARSE_KEYWORD* ParseStatements(CTCPARSE_KEYWORD*& decls, int32_t& error, bool inBlock);
    void ReadDirective(int32_t& error, CTCPARSE_KEYWORD*& includeResult, CTCPARSE_KEYWORD*& decls);
    void Include(const CTCPARSE_STRING* name, int32_t& error, CTCPARSE_KEYWORD*& includeResult,
                 CTCPARSE_KEYWORD*& decls);
    CTCPARSE_KEYWORD* ReadCall(CTCPARSE_KEYWORD*& decls, int32_t& error);

    CTCParse(const CTCParse&) = delete;
    CTCParse& operator=(const CTCParse&) = delete;

private:
    friend CTCParse* TCParseDetail::NewReaderOver(char16_t*, uint32_t, const char*, void*);
    friend CTCParse* TCParseDetail::NewReaderOverNarrow(char*, uint32_t, const char*, void*);
    struct SAdopt {};
    CTCParse(char16_t* text, uint32_t length, const char* path, void* userData, SAdopt);
    CTCParse(char* text, uint32_t length, const char* path, void* userData, SAdopt);
    /// The character at `index` (below m_Size) of whichever text is held.
    char16_t At(uint32_t index) const
    {
        if (m_Bytes == nullptr)
            return m_Text[index];
        const unsigned char c = m_Bytes[index];
        return c < 0x80 ? char16_t(c) : Widen(c);
    }
    static char16_t Widen(unsigned char c);
    /// Calls f with the text held (either kind of character) and returns its answer.
    template <class F>
    auto OverText(F f) const
    {
        return m_Bytes != nullptr ? f(m_Bytes) : f(static_cast<const char16_t*>(m_Text));
    }
    /// Room for `count` characters in the scratch buffer (grown on demand);
    /// false when memory cannot be had.
    bool ReserveScratch(uint32_t count);
    int SkipWhiteRun();

    void SetPath(const char* path);
    bool IsBeingRead(const char* path) const;
    int ReadVarName(char* name, int32_t& error);
    /// What follows the first character of a typed number: the sign or first
    /// digit of a literal (negative tells which), or the name of a constant of
    /// wantedType, looked up into constant (null when unknown).
    enum class ENumberStart {
        LITERAL,
        CONSTANT,
        FAILED
    };
    ENumberStart ReadNumberStart(char16_t first, int32_t wantedType, bool& negative, CTCPARSE_KEYWORD*& constant,
                                 int32_t& error);
    bool ReadDigits(int64_t& intValue, bool& overflow, int& digitCount);
    CTCPARSE_PARAM* TryVecN(int count);
    void AddConst(CTCPARSE_KEYWORD* keyword);
    CTCPARSE_KEYWORD* ParseBlock(CTCPARSE_KEYWORD*& decls, int32_t& error);
    bool ReadIncludeIf(const char* word, bool isFloat, int32_t& error, CTCPARSE_STRING*& name);

    bool m_Debug = false;
    char m_Folder[FOLDER_SIZE] = {};
    char m_FileName[FILENAME_SIZE] = {};
    char16_t* m_Text = nullptr;
    const unsigned char* m_Bytes = nullptr; ///< a narrow text held instead of m_Text
    char16_t* m_Scratch = nullptr;
    uint32_t m_ScratchSize = 0;
    uint32_t m_Size = 0;
    uint32_t m_Position = 0;
    int32_t m_Line = 1;
    bool m_ReadPastEnd = false; // the last GetChar met the end: nothing to give back
    CTCParse* m_Parent = nullptr;
    bool m_AcceptUndeclared = false;
    CTCPARSE_KEYWORD* m_ConstList = nullptr;
    SConstMap* m_ConstMap = nullptr;
    IntVarCallback m_IntCallback = nullptr;
    FloatVarCallback m_FloatCallback = nullptr;
    Vec3VarCallback m_Vec3Callback = nullptr;
    Vec4VarCallback m_Vec4Callback = nullptr;
    StringVarCallback m_StringCallback = nullptr;
    void* m_UserData = nullptr;
    // Guards of hostile scripts: block nesting (carried into includes) and
    // the number of readers above this one.
    int m_Nesting = 0;
    int m_IncludeDepth = 0;
    // The path exactly as opened, to find include cycles; empty for memory.
    char* m_OpenedPath = nullptr;
};
