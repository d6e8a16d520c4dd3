#include "names/NameSplit.h"

#include <cstring>

namespace fs::detail {

SNameParts split_name(const char* name)
{
    SNameParts parts;
    if (name == nullptr)
        return parts;
    std::string_view rest(name);
    if (rest.size() >= 2 && rest[1] == ':') {
        parts.drive = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    const size_t lastSep = rest.find_last_of("/\\");
    if (lastSep != std::string_view::npos) {
        parts.dir = rest.substr(0, lastSep + 1);
        rest.remove_prefix(lastSep + 1);
    }
    const size_t dot = rest.rfind('.');
    if (dot != std::string_view::npos) {
        parts.fname = rest.substr(0, dot);
        parts.ext = rest.substr(dot);
    }
    else {
        parts.fname = rest;
    }
    return parts;
}

bool join_name(char* out, size_t size, std::string_view drive, std::string_view dir, std::string_view fname,
               std::string_view ext)
{
    if (size == 0)
        return false;
    const bool dirSep = !dir.empty() && !is_sep(dir.back());
    const bool extDot = !ext.empty() && ext.front() != '.';
    const size_t total = drive.size() + dir.size() + (dirSep ? 1 : 0) + fname.size() + (extDot ? 1 : 0) + ext.size();
    if (total >= size) {
        out[0] = '\0';
        return false;
    }
    // The pieces may point into out itself (in-place rebuilds), so the name
    // is assembled in scratch space first.
    char tmp[1024];
    char* buf = total < sizeof(tmp) ? tmp : new char[total + 1];
    char* p = buf;
    auto put = [&p](std::string_view s) {
        if (!s.empty())
            std::memcpy(p, s.data(), s.size());
        p += s.size();
    };
    put(drive);
    put(dir);
    if (dirSep)
        *p++ = '/';
    put(fname);
    if (extDot)
        *p++ = '.';
    put(ext);
    *p = '\0';
    std::memcpy(out, buf, total + 1);
    if (buf != tmp)
        delete[] buf;
    return true;
}

bool copy_text(char* out, size_t size, std::string_view text)
{
    if (size == 0)
        return false;
    if (text.size() >= size) {
        out[0] = '\0';
        return false;
    }
    if (!text.empty())
        std::memmove(out, text.data(), text.size());
    out[text.size()] = '\0';
    return true;
}

} // namespace fs::detail
