#include "vfsys/fs/Path.h"

#include <cstdlib>
#include <cstring>

#include "FsLog.h"
#include "names/NameSplit.h"
#include "vfsys/fs/FileNames.h"

namespace fs {

namespace {

// Working buffers of Set and the text constructor.
constexpr size_t kWorkSize = path::MAX_TEXT_LEN + 1;
constexpr size_t kFileInlineMax = 30;
constexpr size_t kPathInlineMax = 29;

inline void lower_in_place(char* s)
{
    for (; *s != '\0'; ++s)
        if (*s >= 'A' && *s <= 'Z')
            *s = char(*s - 'A' + 'a');
}

char* heap_copy(const char* text, size_t n, size_t extra)
{
    char* p = static_cast<char*>(ksl::heap_alloc(n + 1 + extra));
    std::memcpy(p, text, n);
    p[n] = '\0';
    return p;
}

} // namespace

path::path() : m_Flags(INSTALLED)
{
    m_File.buf[0] = '\0';
    m_Path.buf[0] = '\0';
}

path::path(const char* text, bool lowercase) : path()
{
    (void)lowercase; // a constructed path is always lower case
    if (text == nullptr)
        return;
    char work[kWorkSize];
    if (!detail::normalize_checked(work, sizeof(work), text, false)) {
        FS_LOG_ERRR("fs::path::path", "Name longer than %zu characters refused: '%.64s...'\n", MAX_TEXT_LEN, text);
        return;
    }
    char* slash = std::strrchr(work, '/');
    if (slash == nullptr) {
        Set(nullptr, work, true);
        return;
    }
    // The folder keeps its "/" so that a rooted name keeps its root.
    char file[kWorkSize];
    std::strcpy(file, slash + 1);
    slash[1] = '\0';
    Set(work, file, true);
}

path::path(const path& other) : path() { CopyFrom(other); }

path::path(path&& other) noexcept : m_File(other.m_File), m_Path(other.m_Path), m_Flags(other.m_Flags)
{
    other.m_Flags &= ~uint32_t(FILE_ON_HEAP | PATH_ON_HEAP);
    other.m_File.buf[0] = '\0';
    other.m_Path.buf[0] = '\0';
}

path& path::operator=(const path& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

path& path::operator=(path&& other) noexcept
{
    if (this != &other) {
        Release();
        m_File = other.m_File;
        m_Path = other.m_Path;
        m_Flags = other.m_Flags;
        other.m_Flags &= ~uint32_t(FILE_ON_HEAP | PATH_ON_HEAP);
        other.m_File.buf[0] = '\0';
        other.m_Path.buf[0] = '\0';
    }
    return *this;
}

// A copy is exact, flags included: the parts are already normalised, and a
// path that keeps the spelling of a native name must keep it when copied.
void path::CopyFrom(const path& other)
{
    Release();
    const char* f = other.FileName();
    const char* p = other.PathName();
    StorePart(m_File, FILE_ON_HEAP, f, std::strlen(f), kFileInlineMax);
    StorePart(m_Path, PATH_ON_HEAP, p, std::strlen(p), kPathInlineMax);
    m_Flags = (other.m_Flags & ~uint32_t(FILE_ON_HEAP | PATH_ON_HEAP)) | (m_Flags & (FILE_ON_HEAP | PATH_ON_HEAP));
}

void path::Release()
{
    if (m_Flags & FILE_ON_HEAP)
        ksl::heap_free(m_File.heap);
    if (m_Flags & PATH_ON_HEAP)
        ksl::heap_free(m_Path.heap);
    m_Flags &= ~uint32_t(FILE_ON_HEAP | PATH_ON_HEAP);
    m_File.buf[0] = '\0';
    m_Path.buf[0] = '\0';
}

void path::StorePart(UPart& part, uint32_t heapFlag, const char* text, size_t n, size_t inlineMax)
{
    // A folder that does not end in "/" yet gets one; the heap block of a
    // folder has room for it (length + 2).
    const bool isFolder = heapFlag == PATH_ON_HEAP;
    const bool addSlash = isFolder && n > 0 && text[n - 1] != '/';
    if (n <= inlineMax) {
        std::memcpy(part.buf, text, n);
        part.buf[n] = '\0';
        if (addSlash) {
            part.buf[n] = '/';
            part.buf[n + 1] = '\0';
        }
        return;
    }
    part.heap = heap_copy(text, n, isFolder ? 1 : 0);
    if (addSlash) {
        part.heap[n] = '/';
        part.heap[n + 1] = '\0';
    }
    m_Flags |= heapFlag;
}

bool path::Set(const char* folder, const char* file, bool lowercase)
{
    Release();
    m_Flags = INSTALLED | (lowercase ? uint32_t(LOWERCASED) : 0u);
    char work[kWorkSize];
    if (folder != nullptr) {
        if (!detail::normalize_checked(work, sizeof(work), folder, !lowercase)) {
            FS_LOG_ERRR("fs::path::Set", "Folder longer than %zu characters refused: '%.64s...'\n", MAX_TEXT_LEN,
                        folder);
            return false;
        }
        StorePart(m_Path, PATH_ON_HEAP, work, std::strlen(work), kPathInlineMax);
    }
    if (file != nullptr) {
        if (!detail::normalize_checked(work, sizeof(work), file, !lowercase)) {
            FS_LOG_ERRR("fs::path::Set", "File name longer than %zu characters refused: '%.64s...'\n", MAX_TEXT_LEN,
                        file);
            Release();
            return false;
        }
        StorePart(m_File, FILE_ON_HEAP, work, std::strlen(work), kFileInlineMax);
    }
    return true;
}

char* path::FullName(char* buf, size_t size) const
{
    const size_t np = std::strlen(PathName());
    const size_t nf = std::strlen(FileName());
    if (buf == nullptr || np + nf + 1 > size)
        return nullptr;
    std::memcpy(buf, PathName(), np);
    std::memcpy(buf + np, FileName(), nf + 1);
    return buf;
}

void path::FullName(ksl::string_base<char>& out) const
{
    char buf[MAX_PATH_LEN];
    if (FullName(buf, sizeof(buf)) != nullptr)
        out = buf;
    else
        out.clear();
}

const char* path::Ext() const { return std::strrchr(FileName(), '.'); }

void path::ExtReplace(const char* ext)
{
    char full[MAX_PATH_LEN];
    if (FullName(full, sizeof(full)) == nullptr)
        full[0] = '\0';
    const detail::SNameParts p = detail::split_name(full);
    char rebuilt[MAX_PATH_LEN];
    if (!detail::join_name(rebuilt, sizeof(rebuilt), p.drive, p.dir, p.fname, ext != nullptr ? ext : "")) {
        FS_LOG_ERRR("fs::path::ExtReplace", "Name with extension '%s' exceeds %u characters.\n",
                    ext != nullptr ? ext : "", MAX_PATH_LEN - 1);
        return;
    }
    *this = path(rebuilt, true);
}

bool path::operator==(const path& other) const
{
    return std::strcmp(PathName(), other.PathName()) == 0 && std::strcmp(FileName(), other.FileName()) == 0;
}

void path::SetInstalled(bool installed)
{
    if (installed)
        m_Flags |= INSTALLED;
    else
        m_Flags &= ~uint32_t(INSTALLED);
}

void path::Lowercase()
{
    if (m_Flags & LOWERCASED)
        return;
    m_Flags |= LOWERCASED;
    lower_in_place((m_Flags & FILE_ON_HEAP) ? m_File.heap : m_File.buf);
    lower_in_place((m_Flags & PATH_ON_HEAP) ? m_Path.heap : m_Path.buf);
}

size_t path::calc_wasted_space() const
{
    const size_t wf = (m_Flags & FILE_ON_HEAP) ? 24 : 31 - std::strlen(m_File.buf);
    const size_t wp = (m_Flags & PATH_ON_HEAP) ? 24 : 31 - std::strlen(m_Path.buf);
    return wf + wp;
}

size_t path::calc_occupied_space() const
{
    size_t n = sizeof(path);
    if (m_Flags & FILE_ON_HEAP)
        n += std::strlen(m_File.heap) + 1;
    if (m_Flags & PATH_ON_HEAP)
        n += std::strlen(m_Path.heap) + 1;
    return n;
}

} // namespace fs
