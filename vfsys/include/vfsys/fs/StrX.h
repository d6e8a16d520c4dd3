#pragma once
// Name-pattern matchers. The searches of the sources test names through the
// one virtual operation, so a search can take either rule set:
//  - CStrX / CConstStrX: the file system's own rules. "?" matches any one
//    character, "*" any run (also none), every other character only itself,
//    letter case counting; the whole name must be matched.
//  - CWinStrX / CConstWinStrX: the rules of the platform's file dialogs. Letter
//    case does not count, the pattern may be a ';' list of patterns (blanks
//    before each are skipped), and a final ".*" also matches a name without
//    any extension, so "*.*" matches every name.
// The matchers keep no state: one object may be used from several threads.
#include "vfsys/Export.h"

class VFSYS_API CStrX {
public:
    virtual ~CStrX() = default;
    /// True when the pattern matches the whole text; false for a null argument.
    virtual bool check_c_str_x(const char* pattern, const char* text) const;
    bool Match(const char* pattern, const char* text) const { return check_c_str_x(pattern, text); }
};

class VFSYS_API CConstStrX : public CStrX {};

class VFSYS_API CWinStrX : public CStrX {
public:
    bool check_c_str_x(const char* pattern, const char* text) const override;
};

class VFSYS_API CConstWinStrX : public CWinStrX {};
