// File-name functions. Every result is built in full or not at all: a name
// that does not fit its buffer comes out empty and is logged.
#include "vfsys/fs/FileNames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "FsLog.h"
#include "names/NameSplit.h"

namespace fs {

using detail::is_sep;
using detail::SNameParts;
using detail::split_name;

namespace {

// Pieces of a mangled name and of the C run time's splitter are limited to
// this many characters.
constexpr size_t kMaxPiece = 255;

inline char to_lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The normaliser proper, writing into out (cap bytes). in must not overlap
// out. Returns the length written, or npos when out is too small (callers give
// it strlen(in) + 1 bytes, which always suffice).
size_t normalize_into(char* out, size_t cap, const char* in, size_t n, bool keepCase)
{
    constexpr size_t npos = size_t(-1);
    size_t o = 0;
    bool overflow = false;
    auto put = [&](char c) {
        if (o + 1 < cap)
            out[o++] = c;
        else
            overflow = true;
    };
    auto putRange = [&](const char* s, size_t len) {
        for (size_t k = 0; k < len; ++k)
            put(s[k]);
    };

    size_t i = 0;
    bool prefixDone = false;
    // "//server/share": two separators, a server name, one separator, then a
    // character that is not a separator.
    if (n >= 2 && is_sep(in[0]) && is_sep(in[1])) {
        size_t s = 2;
        while (s < n && !is_sep(in[s]))
            ++s;
        if (s > 2 && s + 1 < n && is_sep(in[s]) && !is_sep(in[s + 1])) {
            size_t e = s + 1;
            while (e < n && !is_sep(in[e]))
                ++e;
            put('/');
            put('/');
            putRange(in + 2, s - 2);
            put('/');
            putRange(in + s + 1, e - s - 1);
            i = e;
            prefixDone = true;
        }
    }
    if (!prefixDone) {
        size_t k = 0;
        while (k < n && in[k] != '/' && in[k] != '\\' && in[k] != ':')
            ++k;
        if (k > 0 && k < n && in[k] == ':') {
            putRange(in, k + 1);
            i = k + 1;
        }
    }

    bool rooted = false;
    if (i < n && is_sep(in[i])) {
        put('/');
        while (i < n && is_sep(in[i]))
            ++i;
        rooted = true;
    }
    const size_t base = o;
    size_t components = 0;

    while (i < n) {
        const size_t start = i;
        while (i < n && !is_sep(in[i]))
            ++i;
        const std::string_view comp(in + start, i - start);
        while (i < n && is_sep(in[i]))
            ++i;
        if (comp.empty() || comp == ".")
            continue;
        if (comp == "..") {
            if (components > 0) {
                // The last component starts after the last "/" written past
                // the prefix and root, or at the base when it is the first.
                size_t lastStart = base;
                for (size_t p = o; p > base; --p) {
                    if (out[p - 1] == '/') {
                        lastStart = p;
                        break;
                    }
                }
                const std::string_view last(out + lastStart, o - lastStart);
                if (last != "..") {
                    o = lastStart > base ? lastStart - 1 : base;
                    --components;
                    continue;
                }
            }
            else if (rooted) {
                continue;
            }
        }
        if (components > 0)
            put('/');
        putRange(comp.data(), comp.size());
        ++components;
    }
    if (n > 0 && is_sep(in[n - 1]) && components > 0)
        put('/');

    if (overflow) {
        if (cap > 0)
            out[0] = '\0';
        return npos;
    }
    out[o] = '\0';
    if (!keepCase) {
        for (size_t k = 0; k < o; ++k)
            out[k] = to_lower_ascii(out[k]);
    }
    return o;
}

char* copy_piece(char* out, std::string_view piece, const char* func)
{
    if (!detail::copy_text(out, MAX_PATH_LEN, piece))
        FS_LOG_ERRR(func, "Name piece of %zu characters does not fit.\n", piece.size());
    return out;
}

ksl::string_base<char> to_string(std::string_view v) { return ksl::string_base<char>(v.data(), v.size()); }

bool pieces_fit(const SNameParts& p)
{
    return p.dir.size() <= kMaxPiece && p.fname.size() <= kMaxPiece && p.ext.size() <= kMaxPiece;
}

// Parses the hexadecimal digits after a mangling ampersand as "%x" would,
// without a formatter: an optional sign is not part of our format.
uint32_t parse_hex(std::string_view digits)
{
    uint32_t value = 0;
    for (char c : digits) {
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = uint32_t(c - 'A' + 10);
        else
            break;
        value = (value << 4) | d;
    }
    return value;
}

// Finds the mangled part of a name: returns false when the bare name holds no
// ampersand; otherwise the bare name before it and the flags after it.
bool find_mangled(const SNameParts& parts, std::string_view& bare, uint32_t& flags)
{
    const size_t amp = parts.fname.rfind('&');
    if (amp == std::string_view::npos) {
        bare = parts.fname;
        flags = 0;
        return false;
    }
    bare = parts.fname.substr(0, amp);
    flags = parse_hex(parts.fname.substr(amp + 1));
    return true;
}

} // namespace

namespace detail {

bool normalize_checked(char* out, size_t outSize, const char* in, bool keepCase)
{
    if (outSize == 0)
        return false;
    if (in == nullptr) {
        out[0] = '\0';
        return true;
    }
    // The result is never longer than the input, so scratch space of the
    // input's size always holds it, even while ".." components wait to be
    // resolved; it also frees out to overlap in.
    const size_t n = std::strlen(in);
    char stackScratch[512];
    char* scratch = n < sizeof(stackScratch) ? stackScratch : static_cast<char*>(std::malloc(n + 1));
    if (scratch == nullptr) {
        out[0] = '\0';
        return false;
    }
    const size_t len = normalize_into(scratch, n + 1, in, n, keepCase);
    const bool ok = len != size_t(-1) && len < outSize;
    if (ok)
        std::memcpy(out, scratch, len + 1);
    else
        out[0] = '\0';
    if (scratch != stackScratch)
        std::free(scratch);
    return ok;
}

} // namespace detail

void path_normalize(char* out, const char* in, bool keepCase)
{
    // In place the buffer holds the input, which the result never outgrows;
    // otherwise the caller's buffer is the usual MAX_PATH_LEN bytes.
    const size_t n = in != nullptr ? std::strlen(in) : 0;
    path_normalize(out, out == in ? n + 1 : size_t(MAX_PATH_LEN), in, keepCase);
}

bool path_normalize(char* out, size_t outSize, const char* in, bool keepCase)
{
    if (detail::normalize_checked(out, outSize, in, keepCase))
        return true;
    FS_LOG_ERRR("fs::path_normalize", "Name does not fit %zu characters: '%.64s...'\n", outSize, in);
    return false;
}

bool is_full_path(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return false;
    if (is_sep(text[0]))
        return true;
    size_t k = 0;
    while (text[k] != '\0' && text[k] != '/' && text[k] != '\\' && text[k] != ':')
        ++k;
    return k > 0 && text[k] == ':';
}

char* filename_get_ext(char* out, const char* name)
{
    return copy_piece(out, split_name(name).ext, "fs::filename_get_ext");
}
ksl::string_base<char> filename_get_ext(const char* name) { return to_string(split_name(name).ext); }

char* filename_get_name(char* out, const char* name)
{
    return copy_piece(out, split_name(name).fname, "fs::filename_get_name");
}
ksl::string_base<char> filename_get_name(const char* name) { return to_string(split_name(name).fname); }

char* filename_get_path(char* out, const char* name)
{
    const SNameParts p = split_name(name);
    // Drive and folder are adjacent in the name.
    const std::string_view both(name != nullptr ? name : "", p.drive.size() + p.dir.size());
    return copy_piece(out, both, "fs::filename_get_path");
}
ksl::string_base<char> filename_get_path(const char* name)
{
    const SNameParts p = split_name(name);
    return to_string(std::string_view(name != nullptr ? name : "", p.drive.size() + p.dir.size()));
}

char* filename_get_fname(char* out, const char* name)
{
    const SNameParts p = split_name(name);
    const std::string_view both(p.fname.data(), p.fname.size() + p.ext.size());
    return copy_piece(out, both, "fs::filename_get_fname");
}
ksl::string_base<char> filename_get_fname(const char* name)
{
    const SNameParts p = split_name(name);
    return to_string(std::string_view(p.fname.data(), p.fname.size() + p.ext.size()));
}

void remove_slash(char* text)
{
    if (text == nullptr)
        return;
    const size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == '/')
        text[n - 1] = '\0';
}

void append_slash(char* text, size_t bufferSize)
{
    if (text == nullptr)
        return;
    const size_t n = std::strlen(text);
    if (n == 0 || text[n - 1] == '/' || n + 1 >= bufferSize)
        return;
    text[n] = '/';
    text[n + 1] = '\0';
}

void filename_change_extension_inplace(char* name, const char* ext)
{
    if (name == nullptr)
        return;
    const SNameParts p = split_name(name);
    if (!detail::join_name(name, MAX_PATH_LEN, p.drive, p.dir, p.fname, ext != nullptr ? ext : ""))
        FS_LOG_ERRR("fs::filename_change_extension_inplace", "Name with extension '%s' exceeds %u characters.\n",
                    ext != nullptr ? ext : "", MAX_PATH_LEN - 1);
}

char* filename_build_path(char* out, const char* name, const char* folder, const char* bareName, const char* ext)
{
    const SNameParts p = split_name(name);
    const std::string_view drive = folder != nullptr ? std::string_view() : p.drive;
    const std::string_view dir = folder != nullptr ? std::string_view(folder) : p.dir;
    const std::string_view fname = bareName != nullptr ? std::string_view(bareName) : p.fname;
    const std::string_view e = ext != nullptr ? std::string_view(ext) : p.ext;
    if (!detail::join_name(out, MAX_PATH_LEN, drive, dir, fname, e))
        FS_LOG_ERRR("fs::filename_build_path", "Built name exceeds %u characters.\n", MAX_PATH_LEN - 1);
    return out;
}

ksl::string_base<char> filename_build_path(const char* name, const char* folder, const char* bareName, const char* ext)
{
    char buf[MAX_PATH_LEN];
    return ksl::string_base<char>(filename_build_path(buf, name, folder, bareName, ext));
}

char* filename_build_path_vq(char* out, size_t size, const char* name, const char* pattern, va_list args)
{
    (void)args;
    if (out == nullptr || size == 0)
        return out;
    out[0] = '\0';
    if (pattern == nullptr)
        return out;
    const SNameParts p = split_name(name);
    const std::string_view prefix(name != nullptr ? name : "", p.drive.size() + p.dir.size());
    size_t o = 0;
    bool fits = true;
    auto put = [&](std::string_view s) {
        if (!fits || s.empty())
            return;
        if (o + s.size() >= size) {
            fits = false;
            return;
        }
        std::memcpy(out + o, s.data(), s.size());
        o += s.size();
    };
    bool unknownDirective = false;
    for (const char* c = pattern; *c != '\0'; ++c) {
        if (*c == '%') {
            switch (c[1]) {
            case 'P':
                put(prefix);
                ++c;
                continue;
            case 'N':
                put(p.fname);
                ++c;
                continue;
            case 'E':
                put(p.ext);
                ++c;
                continue;
            case '%':
                put("%");
                ++c;
                continue;
            default: unknownDirective = true; break;
            }
        }
        put(std::string_view(c, 1));
    }
    if (unknownDirective)
        FS_LOG_WARN("fs::filename_build_path_vq",
                    "Pattern '%s' holds directives other than %%P, %%N and %%E; "
                    "they are copied as text.\n",
                    pattern);
    if (!fits) {
        out[0] = '\0';
        FS_LOG_ERRR("fs::filename_build_path_vq", "Name built from '%s' exceeds %zu characters.\n", pattern, size - 1);
        return out;
    }
    out[o] = '\0';
    return out;
}

char* filename_build_path_v(char* out, size_t size, const char* name, const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    filename_build_path_vq(out, size, name, pattern, args);
    va_end(args);
    return out;
}

ksl::string_base<char> filename_build_path_v(const char* name, const char* pattern, ...)
{
    char buf[MAX_PATH_LEN];
    va_list args;
    va_start(args, pattern);
    filename_build_path_vq(buf, sizeof(buf), name, pattern, args);
    va_end(args);
    return ksl::string_base<char>(buf);
}

void decompose_path(const char* text, ksl::list<ksl::string_base<char>>& list, ksl::string_base<char>* last)
{
    if (text == nullptr || text[0] == '\0')
        return;
    bool any = false;
    const char* c = text;
    while (*c != '\0') {
        while (*c != '\0' && is_sep(*c))
            ++c;
        const char* start = c;
        while (*c != '\0' && !is_sep(*c))
            ++c;
        if (c > start) {
            list.push_back(ksl::string_base<char>(start, size_t(c - start)));
            any = true;
        }
    }
    if (last != nullptr && any) {
        *last = list.back();
        list.pop_back();
    }
}

char* extract_path(char* out, size_t size, const char* text, bool withSlash)
{
    if (out == nullptr || size == 0)
        return out;
    out[0] = '\0';
    if (text == nullptr)
        return out;
    const char* sep = std::strrchr(text, '/');
    if (sep == nullptr)
        sep = std::strrchr(text, '\\');
    if (sep == nullptr)
        return out;
    const size_t len = size_t(sep - text);
    if (len + (withSlash ? 1 : 0) >= size)
        return out;
    std::memmove(out, text, len);
    if (withSlash)
        out[len] = '/';
    out[len + (withSlash ? 1 : 0)] = '\0';
    return out;
}

char* mangle_file_name(char* out, const char* name, uint32_t flags)
{
    const SNameParts p = split_name(name);
    char fname[kMaxPiece + 16];
    const int n = std::snprintf(fname, sizeof(fname), "%.*s&%04x", int(p.fname.size()), p.fname.data(), flags);
    if (!pieces_fit(p) || n < 0 || size_t(n) > kMaxPiece ||
        !detail::join_name(out, MAX_PATH_LEN, p.drive, p.dir, std::string_view(fname, size_t(n)), p.ext)) {
        out[0] = '\0';
        FS_LOG_ERRR("fs::mangle_file_name", "Mangled name of '%.64s' exceeds %u characters.\n", name, MAX_PATH_LEN - 1);
    }
    return out;
}

ksl::string_base<char> mangle_file_name(const char* name, uint32_t flags)
{
    char buf[MAX_PATH_LEN];
    return ksl::string_base<char>(mangle_file_name(buf, name, flags));
}

char* unmangle_file_name(const char* name, char* out, uint32_t& flags)
{
    const SNameParts p = split_name(name);
    std::string_view bare;
    const bool mangled = find_mangled(p, bare, flags);
    if (!detail::join_name(out, MAX_PATH_LEN, p.drive, p.dir, bare, p.ext))
        FS_LOG_ERRR("fs::unmangle_file_name", "Name exceeds %u characters.\n", MAX_PATH_LEN - 1);
    return mangled ? out : nullptr;
}

bool unmangle_file_name(const char* name, ksl::string_base<char>& out, uint32_t& flags)
{
    char buf[MAX_PATH_LEN];
    const bool mangled = unmangle_file_name(name, buf, flags) != nullptr;
    out = buf;
    return mangled;
}

ksl::string_base<char> unmangle_file_name_nameonly(const char* name)
{
    char buf[MAX_PATH_LEN];
    uint32_t flags = 0;
    unmangle_file_name(name, buf, flags);
    return ksl::string_base<char>(buf);
}

uint32_t unmangle_file_name_flagsonly(const char* name, uint32_t defaultFlags)
{
    std::string_view bare;
    uint32_t flags = 0;
    return find_mangled(split_name(name), bare, flags) ? flags : defaultFlags;
}

char* filename_change_extension(char* out, const char* path, const char* ext)
{
    const SNameParts p = split_name(path);
    if (!detail::join_name(out, MAX_PATH_LEN, p.drive, p.dir, p.fname, ext != nullptr ? std::string_view(ext) : p.ext))
        FS_LOG_ERRR("fs::filename_change_extension", "Name exceeds %u characters.\n", MAX_PATH_LEN - 1);
    return out;
}

ksl::string_base<char> filename_change_extension(const char* path, const char* ext)
{
    char buf[MAX_PATH_LEN];
    return ksl::string_base<char>(filename_change_extension(buf, path, ext));
}

char* filename_change_path(char* out, const char* path, const char* folder)
{
    return filename_build_path(out, path, folder, nullptr, nullptr);
}

ksl::string_base<char> filename_change_path(const char* path, const char* folder)
{
    return filename_build_path(path, folder, nullptr, nullptr);
}

} // namespace fs
