#pragma once
// Entry functions through which every module reads a keyword script. Each
// makes a reader, reads the script, destroys the reader and returns the first
// keyword of the tree (the caller deletes it). Null means the script was
// empty or missing, or reading failed (logged in category "CTCParse"). A returned tree is always complete.
//
// A declaration text ("!Rule(i, i)\n!Method(i)") is read as if it stood on
// its own lines in front of the script; errors then name the script's file,
// with line numbers counted from the declaration text's first line.
//
// The functions may run on several threads at once, each on its own script.
#include "vfsys/Export.h"

#include <cstdint>

struct CTCPARSE_KEYWORD;

/// Reads a script file; with `acceptUndeclared` calls need no declaration and
/// their parameters are read untyped.
VFSYS_API CTCPARSE_KEYWORD* Parser_GetTreeFromTextFile(const char* path, int32_t acceptUndeclared);

/// Reads a script file with a declaration text in front; null without
/// reading when either is null.
VFSYS_API CTCPARSE_KEYWORD* Parser_GetTreeFromTextFileDef(const char* path, const char* declarations, void* userData);

/// Reads `length` characters of a wide text; `path` (may be null) names it in
/// error reports and is the folder of its includes.
VFSYS_API CTCPARSE_KEYWORD* Parser_GetTreeFromMemory(const char16_t* text, uint32_t length, const char* path,
                                                     void* userData);

/// Reads a narrow script text with a declaration text in front; null when
/// either is null.
VFSYS_API CTCPARSE_KEYWORD* Parser_GetTreeFromStringDef(const char* text, const char* declarations);

/// With a declaration text Parser_GetTreeFromTextFileDef, without one
/// Parser_GetTreeFromTextFile (calls must be declared by the script).
VFSYS_API CTCPARSE_KEYWORD* Parser_GetTreeFromScriptFile(const char* path, const char* declarations);
