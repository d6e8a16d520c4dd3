#include "vfsys/fs/Dir.h"

#include <cstring>

#include "ksl/list.h"
#include "ksl/string.h"
#include "vfsys/fs/FileNames.h"

namespace fs {

namespace {

int compare_names(const char* a, const char* b)
{
    return ksl::cstr_compare(a != nullptr ? a : "", b != nullptr ? b : "");
}

bool same_name(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// Characters that name shares with the start of text, counted up to the first
// difference or the end of name.
size_t shared_run(const char* name, const char* text)
{
    size_t n = 0;
    if (name == nullptr)
        return 0;
    while (name[n] != '\0' && name[n] == text[n])
        ++n;
    return n;
}

} // namespace

dir::~dir() { destroy(); }

void dir::set_name(const char* name)
{
    char* copy = ksl::strdup(name);
    delete[] m_Name;
    m_Name = copy;
}

dir* dir::add_child(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    dir* child = new dir;
    child->set_name(name);
    child->m_Parent = this;
    dir** link = &m_FirstChild;
    while (*link != nullptr && compare_names((*link)->m_Name, name) <= 0)
        link = &(*link)->m_NextSibling;
    child->m_NextSibling = *link;
    *link = child;
    return child;
}

// From the given node, step into the child that shares the longest start
// with the text (the first on a tie, at least one character) until a node's
// name equals the whole text.
dir* dir::find(dir* root, const char* text)
{
    if (root == nullptr || text == nullptr || text[0] == '\0')
        return nullptr;
    dir* node = root;
    while (node != nullptr) {
        if (same_name(node->m_Name, text))
            return node;
        dir* best = nullptr;
        size_t bestRun = 0;
        for (dir* c = node->m_FirstChild; c != nullptr; c = c->m_NextSibling) {
            const size_t run = shared_run(c->m_Name, text);
            if (run > bestRun) {
                best = c;
                bestRun = run;
            }
        }
        node = best;
    }
    return nullptr;
}

dir* dir::make(dir* root, const char* folder)
{
    if (root == nullptr)
        return nullptr;
    if (dir* found = find(root, folder))
        return found;
    ksl::list<ksl::string_base<char>> parts;
    decompose_path(folder, parts, nullptr);
    ksl::string_base<char> cumulative;
    dir* node = root;
    for (const ksl::string_base<char>& part : parts) {
        if (!cumulative.empty())
            cumulative += "/";
        cumulative += part;
        if (node->m_Name == nullptr) {
            node->set_name(cumulative.c_str());
            continue;
        }
        if (same_name(node->m_Name, cumulative.c_str()))
            continue;
        dir* next = nullptr;
        for (dir* c = node->m_FirstChild; c != nullptr; c = c->m_NextSibling) {
            if (same_name(c->m_Name, cumulative.c_str())) {
                next = c;
                break;
            }
        }
        node = next != nullptr ? next : node->add_child(cumulative.c_str());
    }
    return nullptr;
}

void dir::merge(const idir& source)
{
    if (m_Name == nullptr || source.name() == nullptr || std::strcmp(m_Name, source.name()) != 0)
        return;
    for (const idir* c = source.first_child(); c != nullptr; c = c->next_sibling()) {
        if (c->name() == nullptr || c->name()[0] == '\0')
            continue;
        dir* mine = nullptr;
        for (dir* t = m_FirstChild; t != nullptr; t = t->m_NextSibling) {
            if (same_name(t->m_Name, c->name())) {
                mine = t;
                break;
            }
        }
        if (mine == nullptr)
            mine = add_child(c->name());
        mine->merge(*c);
    }
}

void dir::unlink_from_parent()
{
    if (m_Parent == nullptr)
        return;
    dir** link = &m_Parent->m_FirstChild;
    while (*link != nullptr && *link != this)
        link = &(*link)->m_NextSibling;
    if (*link == this)
        *link = m_NextSibling;
    m_Parent = nullptr;
    m_NextSibling = nullptr;
}

void dir::destroy_children()
{
    dir* c = m_FirstChild;
    m_FirstChild = nullptr;
    while (c != nullptr) {
        dir* next = c->m_NextSibling;
        c->m_Parent = nullptr; // the child must not unlink itself from us
        c->m_NextSibling = nullptr;
        delete c;
        c = next;
    }
}

void dir::destroy()
{
    delete[] m_Name;
    m_Name = nullptr;
    unlink_from_parent();
    destroy_children();
}

void DumpDirectories(const idir* node, int depth)
{
    for (; node != nullptr; node = node->next_sibling()) {
        const char* n = node->name();
        (void)n;
        DumpDirectories(node->first_child(), depth + 1);
    }
}

} // namespace fs
