// Balancing steps of the red-black tree behind ksl::map and ksl::set. They
// work on the link part of the nodes only, so one copy serves every key and
// value type. Null children are the black leaves; the root's parent is null.
#include "ksl/tree.h"

namespace ksl {
namespace {

void rotate_left(tree_link* x, tree_link*& root)
{
    tree_link* y = x->right;
    x->right = y->left;
    if (y->left != nullptr)
        y->left->parent = x;
    y->parent = x->parent;
    if (x->parent == nullptr)
        root = y;
    else if (x == x->parent->left)
        x->parent->left = y;
    else
        x->parent->right = y;
    y->left = x;
    x->parent = y;
}

void rotate_right(tree_link* x, tree_link*& root)
{
    tree_link* y = x->left;
    x->left = y->right;
    if (y->right != nullptr)
        y->right->parent = x;
    y->parent = x->parent;
    if (x->parent == nullptr)
        root = y;
    else if (x == x->parent->right)
        x->parent->right = y;
    else
        x->parent->left = y;
    y->right = x;
    x->parent = y;
}

bool is_black(const tree_link* x) { return x == nullptr || x->colour == tree_black; }

// Puts `with` (possibly null) where `node` hangs under its parent.
void replace_child(tree_link* node, tree_link* with, tree_link*& root)
{
    if (node->parent == nullptr)
        root = with;
    else if (node->parent->left == node)
        node->parent->left = with;
    else
        node->parent->right = with;
}

} // namespace

void tree_insert_rebalance(tree_link* node, tree_link* parent, bool insert_left, tree_link*& root, uint32_t& count)
{
    node->left = nullptr;
    node->right = nullptr;
    node->parent = parent;
    node->colour = tree_red;
    if (parent == nullptr)
        root = node;
    else if (insert_left)
        parent->left = node;
    else
        parent->right = node;
    ++count;

    tree_link* x = node;
    while (x != root && x->parent->colour == tree_red) {
        tree_link* p = x->parent;
        tree_link* g = p->parent; // p is red, so it is not the root
        if (p == g->left) {
            tree_link* uncle = g->right;
            if (!is_black(uncle)) {
                p->colour = tree_black;
                uncle->colour = tree_black;
                g->colour = tree_red;
                x = g;
                continue;
            }
            if (x == p->right) {
                x = p;
                rotate_left(x, root);
                p = x->parent;
            }
            p->colour = tree_black;
            g->colour = tree_red;
            rotate_right(g, root);
        }
        else {
            tree_link* uncle = g->left;
            if (!is_black(uncle)) {
                p->colour = tree_black;
                uncle->colour = tree_black;
                g->colour = tree_red;
                x = g;
                continue;
            }
            if (x == p->left) {
                x = p;
                rotate_right(x, root);
                p = x->parent;
            }
            p->colour = tree_black;
            g->colour = tree_red;
            rotate_left(g, root);
        }
    }
    root->colour = tree_black;
}

void tree_erase_node(tree_link* z, tree_link*& root)
{
    tree_link* y = z; // the node that leaves its place in the tree
    tree_link* x;     // the child that takes y's place (may be null)
    tree_link* xParent;

    if (z->left == nullptr)
        x = z->right;
    else if (z->right == nullptr)
        x = z->left;
    else {
        y = tree_min(z->right);
        x = y->right;
    }

    uint32_t removedColour;
    if (y != z) {
        // Two children: the successor y is relinked into z's place, so every
        // other node (and any pointer to it) stays where it is.
        z->left->parent = y;
        y->left = z->left;
        if (y != z->right) {
            xParent = y->parent;
            if (x != nullptr)
                x->parent = y->parent;
            y->parent->left = x;
            y->right = z->right;
            z->right->parent = y;
        }
        else {
            xParent = y;
        }
        replace_child(z, y, root);
        y->parent = z->parent;
        removedColour = y->colour;
        y->colour = z->colour;
    }
    else {
        xParent = z->parent;
        if (x != nullptr)
            x->parent = z->parent;
        replace_child(z, x, root);
        removedColour = z->colour;
    }

    if (removedColour == tree_red)
        return;

    // A black node left: x carries an extra black to push up or absorb.
    while (x != root && is_black(x)) {
        if (x == xParent->left) {
            tree_link* w = xParent->right;
            if (w->colour == tree_red) {
                w->colour = tree_black;
                xParent->colour = tree_red;
                rotate_left(xParent, root);
                w = xParent->right;
            }
            if (is_black(w->left) && is_black(w->right)) {
                w->colour = tree_red;
                x = xParent;
                xParent = xParent->parent;
            }
            else {
                if (is_black(w->right)) {
                    w->left->colour = tree_black;
                    w->colour = tree_red;
                    rotate_right(w, root);
                    w = xParent->right;
                }
                w->colour = xParent->colour;
                xParent->colour = tree_black;
                if (w->right != nullptr)
                    w->right->colour = tree_black;
                rotate_left(xParent, root);
                break;
            }
        }
        else {
            tree_link* w = xParent->left;
            if (w->colour == tree_red) {
                w->colour = tree_black;
                xParent->colour = tree_red;
                rotate_right(xParent, root);
                w = xParent->left;
            }
            if (is_black(w->right) && is_black(w->left)) {
                w->colour = tree_red;
                x = xParent;
                xParent = xParent->parent;
            }
            else {
                if (is_black(w->left)) {
                    w->right->colour = tree_black;
                    w->colour = tree_red;
                    rotate_left(w, root);
                    w = xParent->left;
                }
                w->colour = xParent->colour;
                xParent->colour = tree_black;
                if (w->left != nullptr)
                    w->left->colour = tree_black;
                rotate_right(xParent, root);
                break;
            }
        }
    }
    if (x != nullptr)
        x->colour = tree_black;
}

} // namespace ksl
