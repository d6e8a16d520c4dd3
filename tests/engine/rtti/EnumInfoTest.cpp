// Enumeration descriptions: short names, look-ups, sorting, null texts,
// copies and storage trimming.
#include "enginecore/rtti/EnumInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string Names(const CEnumInfo& info)
{
    std::string out;
    for (const CEnumInfo::SEntry& e : info.GetInfo())
        out += std::string(e.m_Name != nullptr ? e.m_Name : "<null>") + "=" + std::to_string(e.m_Value) + " ";
    return out;
}

} // namespace

TEST(EnumInfo, AddKeepsTheShortNameAndFindsIt)
{
    CEnumInfo info;
    info.Add(4, "EDamageType::FIRE", "burns");
    info.Add(7, "Outer::Inner::COLD", nullptr);
    info.Add(9, "PLAIN", "");
    info.Add(9, "DUPLICATE", "");
    ASSERT_NE(info.Find("FIRE"), nullptr);
    EXPECT_EQ(info.Find("FIRE")->m_Value, 4);
    EXPECT_STREQ(info.Find("FIRE")->m_Description, "burns");
    EXPECT_EQ(info.Find("EDamageType::FIRE"), nullptr);
    EXPECT_EQ(info.Find("COLD")->m_Value, 7);
    // Empty descriptions are kept as null texts.
    EXPECT_EQ(info.Find("COLD")->m_Description, nullptr);
    EXPECT_EQ(info.Find("PLAIN")->m_Description, nullptr);
    EXPECT_STREQ(info.Find(9)->m_Name, "PLAIN");
    EXPECT_EQ(info.Find(5), nullptr);
    EXPECT_EQ(info.Find("fire"), nullptr);
}

TEST(EnumInfo, NullNamesActAsEmpty)
{
    CEnumInfo info;
    info.Add(1, "a", nullptr);
    info.Add(2, "", nullptr);
    info.Add(3, nullptr, nullptr);
    EXPECT_EQ(info.GetInfo()[1].m_Name, nullptr);
    // Look-ups and sorting never read through a null name.
    ASSERT_NE(info.Find(""), nullptr);
    EXPECT_EQ(info.Find("")->m_Value, 2);
    EXPECT_EQ(info.Find(static_cast<const char*>(nullptr))->m_Value, 2);
    info.SortByName();
    EXPECT_EQ(info.GetInfo()[2].m_Value, 1);
    EXPECT_EQ(info.GetInfo()[0].m_Name, nullptr);
}

TEST(EnumInfo, SortOrders)
{
    CEnumInfo info;
    info.Add(3, "E::c", nullptr);
    info.Add(-1, "E::B", nullptr);
    info.Add(2, "E::a", nullptr);
    info.Add(0x7FFFFFFF, "E::\xE9t\xE9", nullptr);
    info.SortByValue();
    EXPECT_EQ(Names(info), "B=-1 a=2 c=3 \xE9t\xE9=2147483647 ");
    // Unsigned byte order: capitals first, bytes above 127 last.
    info.SortByName();
    EXPECT_EQ(Names(info), "B=-1 a=2 c=3 \xE9t\xE9=2147483647 ");
    info.Add(1, "A", nullptr);
    info.SortByName();
    EXPECT_EQ(Names(info), "A=1 B=-1 a=2 c=3 \xE9t\xE9=2147483647 ");
    EXPECT_TRUE(CEnumInfo::info_cmp_value(info.GetInfo()[1], info.GetInfo()[0]));
}

TEST(EnumInfo, CopiesOwnTheirTexts)
{
    auto source = std::make_unique<CEnumInfo>();
    source->Add(1, "E::ONE", "first");
    CEnumInfo copy(*source);
    CEnumInfo assigned;
    assigned.Add(5, "OLD", nullptr);
    assigned = *source;
    assigned = assigned;
    source.reset();
    ASSERT_EQ(copy.GetInfo().size(), 1u);
    EXPECT_STREQ(copy.GetInfo()[0].m_Name, "ONE");
    EXPECT_STREQ(copy.GetInfo()[0].m_Description, "first");
    ASSERT_EQ(assigned.GetInfo().size(), 1u);
    EXPECT_STREQ(assigned.Find(1)->m_Description, "first");
    EXPECT_EQ(copy.GetInfo().capacity(), 1u);
}

TEST(StringEnumInfo, FindAddAndTrim)
{
    CStringEnumInfo info;
    info.CreationDone();
    EXPECT_EQ(info.GetInfo().capacity(), 0u);
    info.Add("", nullptr);
    EXPECT_EQ(info.GetInfo()[0].m_Text, nullptr);
    EXPECT_EQ(info.GetInfo()[0].m_Description, nullptr);
    // A null text finds nothing even though "" is allowed.
    EXPECT_EQ(info.Find(nullptr), nullptr);
    EXPECT_NE(info.Find(""), nullptr);
    for (int i = 1; i < 17; ++i)
        info.Add(("v" + std::to_string(i)).c_str(), "d");
    EXPECT_EQ(info.GetInfo().capacity(), 32u);
    info.CreationDone();
    EXPECT_EQ(info.GetInfo().capacity(), 17u);
    EXPECT_STREQ(info.Find("v16")->m_Description, "d");
    EXPECT_EQ(info.Find("V16"), nullptr);

    CStringEnumInfo copy(info);
    info.Clear();
    EXPECT_EQ(info.GetInfo().size(), 0u);
    EXPECT_EQ(info.GetInfo().capacity(), 17u);
    EXPECT_STREQ(copy.Find("v3")->m_Text, "v3");
}
