// Entry functions of the keyword script reader (see ParserWrapper.h).
#include "vfsys/script/ParserWrapper.h"

#include "ScriptInternal.h"
#include "vfsys/LogMessage.h"
#include "vfsys/fs/WholeFile.h"
#include "vfsys/script/TCParse.h"

#include <cstdlib>
#include <cstring>

using namespace TCParseDetail;

namespace {

// Reads with a made reader and destroys it; a failed reading destroys the
// partial tree and logs "[function] " followed by `failure`.
template <class... Args>
CTCPARSE_KEYWORD* ReadAndRelease(CTCParse* reader, const char* function, const char* failure, Args... args)
{
    reader->ClearCallbacks();
    int32_t error = 0;
    CTCPARSE_KEYWORD* tree = reader->Parse(error);
    delete reader;
    if (error == 0)
        return tree;
    delete tree;
    if (LogEnabled(Log::ELevel::ERRR)) {
        CLogMessage message(Log::ELevel::ERRR, LOG_CATEGORY, LOG_SOURCE_WRAPPER, __LINE__, function);
        message.Append("[%s] ", function);
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
        message.Print(failure, args...);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    }
    return nullptr;
}

// declarations + "\r\n" + text + "\r\n" as one wide text; null when memory
// cannot be had.
char16_t* Combine(const char* declarations, const char16_t* wideText, size_t textLength, uint32_t& length)
{
    const size_t declLength = std::strlen(declarations);
    const size_t total = declLength + textLength + 4;
    if (total > 0x7FFFFFF0u)
        return nullptr;
    char16_t* out = static_cast<char16_t*>(std::malloc((total + 1) * sizeof(char16_t)));
    if (out == nullptr)
        return nullptr;
    AnsiToWide(declarations, static_cast<uint32_t>(declLength), out);
    size_t n = declLength;
    out[n++] = u'\r';
    out[n++] = u'\n';
    std::memcpy(out + n, wideText, textLength * sizeof(char16_t));
    n += textLength;
    out[n++] = u'\r';
    out[n++] = u'\n';
    out[n] = 0;
    length = static_cast<uint32_t>(n);
    return out;
}

// Reads a text that Combine made, handing the buffer to the reader instead
// of copying it; reports like Parser_GetTreeFromMemory.
CTCPARSE_KEYWORD* ReadCombined(char16_t* text, uint32_t length, const char* path, void* userData)
{
    if (text == nullptr)
        return nullptr;
    CTCParse* reader = NewReaderOver(text, length, path, userData);
    if (reader == nullptr)
        return nullptr;
    return ReadAndRelease(reader, "Parser_GetTreeFromMemory", "Cannot parse memory buffer!\n");
}

} // namespace

CTCPARSE_KEYWORD* Parser_GetTreeFromTextFile(const char* path, int32_t acceptUndeclared)
{
    CTCParse* reader = new CTCParse(false, path, nullptr, acceptUndeclared != 0);
    return ReadAndRelease(reader, "Parser_GetTreeFromTextFile", "Cannot parse file '%s'\n",
                          path != nullptr ? path : "");
}

CTCPARSE_KEYWORD* Parser_GetTreeFromMemory(const char16_t* text, uint32_t length, const char* path, void* userData)
{
    CTCParse* reader = new CTCParse(text, length, path, userData);
    return ReadAndRelease(reader, "Parser_GetTreeFromMemory", "Cannot parse memory buffer!\n");
}

CTCPARSE_KEYWORD* Parser_GetTreeFromTextFileDef(const char* path, const char* declarations, void* userData)
{
    if (path == nullptr || declarations == nullptr)
        return nullptr;
    char16_t* file = fs::load_wide_string(path);
    if (file == nullptr) {
        if (LogEnabled(Log::ELevel::WARN))
            LogLine(Log::ELevel::WARN, LOG_SOURCE_WRAPPER, __LINE__, "[%s] Cannot open %s\n",
                    "Parser_GetTreeFromTextFileDef", path);
        return nullptr;
    }
    uint32_t length = 0;
    char16_t* text = Combine(declarations, file, WideLength(file), length);
    std::free(file);
    return ReadCombined(text, length, path, userData);
}

CTCPARSE_KEYWORD* Parser_GetTreeFromStringDef(const char* text, const char* declarations)
{
    if (text == nullptr || declarations == nullptr)
        return nullptr;
    // A narrow text is read as it is, without a wide copy.
    const size_t declLength = std::strlen(declarations);
    const size_t textLength = std::strlen(text);
    const size_t total = declLength + textLength + 4;
    if (total > 0x7FFFFFF0u)
        return nullptr;
    char* combined = static_cast<char*>(std::malloc(total + 1));
    if (combined == nullptr)
        return nullptr;
    std::memcpy(combined, declarations, declLength);
    std::memcpy(combined + declLength, "\r\n", 2);
    std::memcpy(combined + declLength + 2, text, textLength);
    std::memcpy(combined + total - 2, "\r\n", 3);
    CTCParse* reader = NewReaderOverNarrow(combined, static_cast<uint32_t>(total), nullptr, nullptr);
    if (reader == nullptr)
        return nullptr;
    return ReadAndRelease(reader, "Parser_GetTreeFromMemory", "Cannot parse memory buffer!\n");
}

CTCPARSE_KEYWORD* Parser_GetTreeFromScriptFile(const char* path, const char* declarations)
{
    if (declarations != nullptr)
        return Parser_GetTreeFromTextFileDef(path, declarations, nullptr);
    return Parser_GetTreeFromTextFile(path, 0);
}
