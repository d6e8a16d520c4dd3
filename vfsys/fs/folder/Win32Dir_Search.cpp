// The folder source's searches over its name table and its duplicate reports.
#include "vfsys/fs/Win32Dir.h"

#include <cstdio>
#include <cstring>

#include "folder/NamePool.h"
#include "folder/Win32DirNames.h"
#include "names/NameList.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/StrX.h"

using fs::detail::bare_length;
using fs::detail::SNameBucket;
using fs::detail::SNameNode;

namespace {

// Pushes a record with the full virtual name at the front of the list.
void push_name(FS_NAME*& list, const fs::path& path)
{
    char* name = new char[fs::MAX_PATH_LEN];
    if (path.FullName(name, fs::MAX_PATH_LEN) == nullptr) {
        delete[] name;
        return;
    }
    fs::detail::push_record(list, name);
}

const char* extension_of(const char* file)
{
    const char* dot = std::strrchr(file, '.');
    return dot != nullptr ? dot : "";
}

void add_line(ksl::list<ksl::string_base<char>>& lines, int count, const char* base, const fs::path& p,
              const char* reason)
{
    char line[1024];
    if (reason != nullptr)
        std::snprintf(line, sizeof(line), "%i. %s%s%s %s", count, base, p.PathName(), p.FileName(), reason);
    else
        std::snprintf(line, sizeof(line), "%i. %s%s%s", count, base, p.PathName(), p.FileName());
    lines.push_back(ksl::string_base<char>(line));
}

} // namespace

FS_NAME* CWin32_dir::Search(const char* folder, const char* pattern, bool subtree)
{
    const fs::SearchCallback callback = fs::get_search_callback();
    const CWinStrX matcher;
    const size_t nq = folder != nullptr ? std::strlen(folder) : 0;
    FS_NAME* list = nullptr;
    for (uint32_t i = 0; i < BUCKET_COUNT; ++i) {
        for (const SNameNode* n = m_Buckets[i].m_First; n != nullptr; n = n->m_Next) {
            const char* stored = n->m_Path.PathName();
            if (folder != nullptr) {
                const size_t ns = bare_length(stored);
                if (subtree) {
                    if (ns < nq || std::memcmp(stored, folder, nq) != 0 || (ns > nq && stored[nq] != '/'))
                        continue;
                }
                else if (!fs::detail::folders_match(stored, ns, folder, nq)) {
                    continue;
                }
            }
            if (pattern != nullptr && !matcher.check_c_str_x(pattern, n->m_Path.FileName()))
                continue;
            if (callback != nullptr)
                callback(n->m_Path.FileName(), stored);
            else
                push_name(list, n->m_Path);
        }
    }
    return list;
}

FS_NAME* CWin32_dir::SearchSubstring(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return nullptr;
    FS_NAME* list = nullptr;
    char folder[fs::path::MAX_TEXT_LEN + 2];
    for (uint32_t i = 0; i < BUCKET_COUNT; ++i) {
        for (const SNameNode* n = m_Buckets[i].m_First; n != nullptr; n = n->m_Next) {
            const char* stored = n->m_Path.PathName();
            const size_t ns = bare_length(stored);
            if (ns >= sizeof(folder))
                continue;
            std::memcpy(folder, stored, ns);
            folder[ns] = '\0';
            if (std::strstr(folder, text) != nullptr)
                push_name(list, n->m_Path);
        }
    }
    return list;
}

void CWin32_dir::ListDuplicates(ksl::list<ksl::string_base<char>>& lines, const char* extension)
{
    const char* base = m_NativeBase.PathName();
    for (uint32_t i = 0; i < BUCKET_COUNT; ++i) {
        for (const SNameNode* n = m_Buckets[i].m_First; n != nullptr; n = n->m_Next) {
            if (extension != nullptr && std::strcmp(extension_of(n->m_Path.FileName()), extension) != 0)
                continue;
            int count = 0;
            for (const SNameNode* m = n->m_Next; m != nullptr; m = m->m_Next) {
                if (std::strcmp(m->m_Path.FileName(), n->m_Path.FileName()) != 0)
                    continue;
                if (count == 0)
                    add_line(lines, 0, base, n->m_Path, nullptr);
                add_line(lines, ++count, base, m->m_Path, nullptr);
            }
        }
    }
}

void CWin32_dir::FindDuplicates(const ksl::vector<CWin32_dir*>& sources, ksl::list<ksl::string_base<char>>& lines,
                                const ksl::vector<ksl::string_base<char>>& extensions)
{
    static const char kOther[] = "(different path when overriding in other filesystem source)";
    static const char kSame[] = "(duplicated resource in the same filesystem source)";
    for (uint32_t i = 0; i < BUCKET_COUNT; ++i) {
        for (uint32_t s = 0; s < sources.size(); ++s) {
            const CWin32_dir* src = sources[s];
            for (const SNameNode* n = src->m_Buckets[i].m_First; n != nullptr; n = n->m_Next) {
                const char* file = n->m_Path.FileName();
                const char* ext = extension_of(file);
                bool listed = false;
                for (const ksl::string_base<char>& e : extensions)
                    listed = listed || e == ext;
                int count = 0;
                auto report = [&](const CWin32_dir* owner, const SNameNode* m, const char* reason) {
                    if (count == 0)
                        add_line(lines, 0, src->GetNativeBase(), n->m_Path, nullptr);
                    add_line(lines, ++count, owner->GetNativeBase(), m->m_Path, reason);
                };
                // Later names of this source, then every name of later sources.
                for (const SNameNode* m = n->m_Next; m != nullptr; m = m->m_Next)
                    if (listed && std::strcmp(m->m_Path.FileName(), file) == 0)
                        report(src, m, kSame);
                for (uint32_t t = s + 1; t < sources.size(); ++t) {
                    const CWin32_dir* other = sources[t];
                    for (const SNameNode* m = other->m_Buckets[i].m_First; m != nullptr; m = m->m_Next)
                        if (std::strcmp(m->m_Path.FileName(), file) == 0 &&
                            std::strcmp(m->m_Path.PathName(), n->m_Path.PathName()) != 0)
                            report(other, m, kOther);
                }
            }
        }
    }
}
