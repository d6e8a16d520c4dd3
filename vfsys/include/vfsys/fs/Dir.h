#pragma once
// Folder trees. fs::idir is the read-only view that callers walk; fs::dir is
// its one implementation, a node with a name, a parent, a first child and a
// next sibling. Below the root each node is named by its full relative path,
// no trailing "/" ("maps/town/houses"): a child's name extends its parent's. Children stay sorted by name (unsigned bytes; equal names
// keep their insertion order). A node owns its children.
//
// Not synchronised: the registry guards its global tree with its lock, a
// source its own.
#include <cstdint>

#include "vfsys/Export.h"

namespace fs {

class VFSYS_API idir {
public:
    /// The node's name, or null while it has none.
    virtual const char* name() const = 0;
    virtual const idir* parent() const = 0;
    virtual idir* parent() = 0;
    virtual const idir* first_child() const = 0;
    virtual idir* first_child() = 0;
    virtual const idir* next_sibling() const = 0;
    virtual idir* next_sibling() = 0;
    virtual ~idir() = default;
};

class VFSYS_API dir final : public idir {
public:
    dir() = default;
    dir(const dir&) = delete;
    dir& operator=(const dir&) = delete;
    /// Destroys the whole subtree.
    ~dir() override;

    const char* name() const override { return m_Name; }
    const dir* parent() const override { return m_Parent; }
    dir* parent() override { return m_Parent; }
    const dir* first_child() const override { return m_FirstChild; }
    dir* first_child() override { return m_FirstChild; }
    const dir* next_sibling() const override { return m_NextSibling; }
    dir* next_sibling() override { return m_NextSibling; }

    /// Gives the node a copy of name (null clears it).
    void set_name(const char* name);

    /// Adds a child with a copy of name in sorted order and returns it; null
    /// for an empty name. Does not look for an existing child of that name.
    dir* add_child(const char* name);

    /// The node below root whose name equals text, or null (see the .cpp for
    /// the walk); null for an empty text.
    static dir* find(dir* root, const char* text);

    /// The node find gives for the folder path; if there is none, the
    /// missing nodes are added and the result is null.
    static dir* make(dir* root, const char* folder);

    /// Copies the structure of another tree into this node when both roots
    /// carry the same (non-empty) name; otherwise nothing.
    void merge(const idir& source);

    /// Frees the name, unlinks the node from its parent and destroys every
    /// child; the node stays, nameless and childless.
    void destroy();

private:
    void unlink_from_parent();
    void destroy_children();

    char* m_Name = nullptr;
    dir* m_Parent = nullptr;
    dir* m_NextSibling = nullptr;
    dir* m_FirstChild = nullptr;
};

/// Visits node, its subtree and its following siblings, reading each name;
/// writes nothing (a debugging walk).
VFSYS_API void DumpDirectories(const idir* node, int depth);

} // namespace fs
