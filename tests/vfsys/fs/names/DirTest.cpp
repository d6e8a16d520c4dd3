#include "vfsys/fs/Dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> child_names(const fs::idir& d)
{
    std::vector<std::string> out;
    for (const fs::idir* c = d.first_child(); c != nullptr; c = c->next_sibling())
        out.push_back(c->name());
    return out;
}

TEST(Dir, ChildrenStaySorted)
{
    fs::dir root;
    root.set_name("r");
    root.add_child("b");
    root.add_child("a");
    fs::dir* c1 = root.add_child("c");
    fs::dir* c2 = root.add_child("c"); // equal names keep insertion order
    root.add_child("\xe9");            // unsigned bytes: after ASCII
    EXPECT_EQ(root.add_child(""), nullptr);
    EXPECT_EQ(child_names(root), (std::vector<std::string>{"a", "b", "c", "c", "\xe9"}));
    EXPECT_EQ(c1->next_sibling(), c2);
    EXPECT_EQ(c1->parent(), &root);
}

TEST(Dir, FindAndMake)
{
    fs::dir root;
    root.set_name("data");
    fs::dir* maps = root.add_child("data/maps");
    fs::dir* town = maps->add_child("data/maps/town");
    root.add_child("data/music");
    EXPECT_EQ(fs::dir::find(&root, "data/maps/town"), town);
    EXPECT_EQ(fs::dir::find(&root, "data/maps"), maps);
    EXPECT_EQ(fs::dir::find(&root, "data"), &root);
    EXPECT_EQ(fs::dir::find(&root, "data/maps/village"), nullptr);
    EXPECT_EQ(fs::dir::find(&root, ""), nullptr);

    EXPECT_EQ(fs::dir::make(&root, "data/maps/town"), town);
    EXPECT_EQ(fs::dir::make(&root, "data/maps/village/inn"), nullptr);
    const fs::dir* inn = fs::dir::find(&root, "data/maps/village/inn");
    ASSERT_NE(inn, nullptr);
    EXPECT_STREQ(inn->parent()->name(), "data/maps/village");
    EXPECT_EQ(child_names(*maps), (std::vector<std::string>{"data/maps/town", "data/maps/village"}));

    // A nameless root takes the first component.
    fs::dir empty;
    fs::dir::make(&empty, "scripts/ai");
    EXPECT_STREQ(empty.name(), "scripts");
    EXPECT_EQ(child_names(empty), (std::vector<std::string>{"scripts/ai"}));
}

TEST(Dir, Merge)
{
    fs::dir source;
    source.set_name("data");
    source.add_child("data/maps")->add_child("data/maps/town");
    source.add_child("data/sound");

    fs::dir target;
    target.set_name("data");
    target.add_child("data/maps");
    target.merge(source);
    EXPECT_EQ(child_names(target), (std::vector<std::string>{"data/maps", "data/sound"}));
    EXPECT_NE(fs::dir::find(&target, "data/maps/town"), nullptr);
    EXPECT_EQ(child_names(*target.first_child()).size(), 1u); // not duplicated

    fs::dir other;
    other.set_name("game");
    other.merge(source);
    EXPECT_EQ(other.first_child(), nullptr);
}

TEST(Dir, DestroyRelinksSiblings)
{
    fs::dir root;
    root.set_name("r");
    root.add_child("a");
    fs::dir* b = root.add_child("b");
    b->add_child("b/x");
    root.add_child("c");
    b->destroy();
    EXPECT_EQ(child_names(root), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(b->name(), nullptr);
    EXPECT_EQ(b->first_child(), nullptr);
    delete b;
    fs::DumpDirectories(&root, 0);
}

} // namespace
