// Which objects carry which tags.
#include "enginecore/gamescript/TagSystem.h"
#include "enginecore/rtti/RTTI.h"
#include "enginecore/rtti/RTTIObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CTagged : public CRTTIObject {
public:
    explicit CTagged(const CRTTI* cls = nullptr) : m_Class(cls) {}
    const CRTTI* GetRTTI() const override { return m_Class; }
    const CRTTI* m_Class;
};

std::vector<CRTTIObject*> With(ITagSystem& tags, const CTag& tag, const CRTTI* cls = nullptr,
                               const CRTTI* iface = nullptr)
{
    ksl::vector<CRTTIObject*> out;
    tags.GetObjectsWithTag(tag, out, cls, iface);
    return std::vector<CRTTIObject*>(out.begin(), out.end());
}

} // namespace

TEST(TagSystem, AddsOncePerPairAndRemoves)
{
    CTagSystem system;
    ITagSystem& tags = system;
    CTagged a;
    CTagged b;
    const CTag red("sys_red");
    const CTag blue("sys_blue");
    EXPECT_FALSE(tags.AddTag(&a, CTag::NONE));
    EXPECT_TRUE(tags.AddTag(&a, red));
    EXPECT_TRUE(tags.AddTag(&a, red));
    EXPECT_TRUE(tags.AddTag(&b, red));
    EXPECT_TRUE(tags.AddTag(&a, blue));
    EXPECT_EQ(With(tags, red), std::vector<CRTTIObject*>({&a, &b}));
    EXPECT_EQ(GetTagReferenceCount(red.GetIndex()), 5); // ours and one per entry of each map

    ksl::vector<CTag> held;
    EXPECT_TRUE(tags.GetTags(&a, held));
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0], red);
    EXPECT_EQ(held[1], blue);
    held.clear();

    EXPECT_FALSE(tags.RemoveTag(&a, CTag::NONE));
    EXPECT_TRUE(tags.RemoveTag(&a, red));
    EXPECT_TRUE(tags.RemoveTag(&a, red)); // nothing left to remove: still true
    EXPECT_EQ(With(tags, red), std::vector<CRTTIObject*>({&b}));
    tags.RemoveAllTags(&b);
    EXPECT_TRUE(With(tags, red).empty());
    EXPECT_FALSE(tags.GetTags(&b, held));
    EXPECT_EQ(GetTagReferenceCount(red.GetIndex()), 1);
}

TEST(TagSystem, ClassAndInterfaceFilters)
{
    CRTTI iface("ITaggable", 0x5401, nullptr, nullptr, nullptr, nullptr, true, false, 0, EMem::RTTI);
    CRTTI base("TagBase", 0x5402, nullptr, nullptr, nullptr, nullptr, false, false, 0, EMem::RTTI);
    CRTTI middle("TagMiddle", 0x5403, nullptr, &base, nullptr, nullptr, false, false, 0, EMem::RTTI);
    CRTTI leaf("TagLeaf", 0x5404, nullptr, &middle, nullptr, nullptr, false, false, 0, EMem::RTTI);
    leaf.AddInterface(&iface);
    CTagged b(&base);
    CTagged m(&middle);
    CTagged l(&leaf);
    CTagged none;
    CTagSystem tags;
    const CTag tag("sys_filter");
    for (CTagged* o : {&b, &m, &l, &none})
        tags.AddTag(o, tag);

    EXPECT_EQ(With(tags, tag).size(), 4u);
    EXPECT_EQ(With(tags, tag, &middle), std::vector<CRTTIObject*>({&m, &l}));
    EXPECT_EQ(With(tags, tag, nullptr, &iface), std::vector<CRTTIObject*>({&l}));
    EXPECT_EQ(With(tags, tag, &base, &iface), std::vector<CRTTIObject*>({&l}));
    ksl::vector<CRTTIObject*> out;
    EXPECT_FALSE(tags.GetObjectsWithTag(CTag("sys_unused"), out, nullptr, nullptr));
}

TEST(TagSystem, DestroyingTheSystemReleasesItsTags)
{
    const CTag tag("sys_release");
    CTagged a;
    {
        CTagSystem tags;
        tags.AddTag(&a, tag);
        EXPECT_EQ(GetTagReferenceCount(tag.GetIndex()), 3);
    }
    EXPECT_EQ(GetTagReferenceCount(tag.GetIndex()), 1);
}
