#include "vfsys/fs/StrX.h"

#include <cstddef>
#include <string_view>

namespace {

inline char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Wildcard match of the whole text. Backtracks only to the last "*", so the
// cost stays proportional to pattern length times text length whatever the
// pattern: a hostile pattern cannot make a search explode.
template <bool FoldCase>
bool wild_match(std::string_view pat, std::string_view text)
{
    size_t p = 0, t = 0;
    size_t starP = std::string_view::npos, starT = 0;
    auto same = [](char a, char b) { return FoldCase ? fold(a) == fold(b) : a == b; };
    while (t < text.size()) {
        if (p < pat.size() && pat[p] == '*') {
            starP = p++;
            starT = t;
        }
        else if (p < pat.size() && (pat[p] == '?' || same(pat[p], text[t]))) {
            ++p;
            ++t;
        }
        else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        }
        else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*')
        ++p;
    return p == pat.size();
}

bool win_match_one(std::string_view pat, std::string_view text)
{
    if (wild_match<true>(pat, text))
        return true;
    // A final ".*" stands for "any extension or none".
    if (pat.size() >= 2 && pat.substr(pat.size() - 2) == ".*" && text.find('.') == std::string_view::npos)
        return wild_match<true>(pat.substr(0, pat.size() - 2), text);
    return false;
}

} // namespace

bool CStrX::check_c_str_x(const char* pattern, const char* text) const
{
    if (pattern == nullptr || text == nullptr)
        return false;
    return wild_match<false>(pattern, text);
}

bool CWinStrX::check_c_str_x(const char* pattern, const char* text) const
{
    if (pattern == nullptr || text == nullptr)
        return false;
    std::string_view list(pattern);
    const std::string_view name(text);
    while (!list.empty()) {
        const size_t semi = list.find(';');
        std::string_view one = list.substr(0, semi);
        list = semi == std::string_view::npos ? std::string_view() : list.substr(semi + 1);
        while (!one.empty() && one.front() == ' ')
            one.remove_prefix(1);
        if (!one.empty() && win_match_one(one, name))
            return true;
    }
    return false;
}
