#include "enginecore/ctrlobj/COFlags.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(COFlags, EveryNameRoundTripsThroughText)
{
    for (uint32_t bit = 0; bit < 32; ++bit) {
        const auto value = static_cast<COFlags::TYPE>(1u << bit);
        const char* name = COFlags::to_string(value);
        ASSERT_STRNE(name, "ERROR") << "bit " << bit;
        EXPECT_EQ(COFlags::from_string(name), value) << name;
    }
}

TEST(COFlags, TextFormsOfSpecialValues)
{
    struct SCase {
        uint32_t value;
        const char* text;
    };
    const SCase cases[] = {
        {0, "NO_FLAGS"},           {0x3, "ERROR"},        {0x80000000u, "WATER_CURRENT"},
        {0x40, "GRID_RENDERABLE"}, {0x40002068, "ERROR"}, {0x20000000, "FXTRACE_LINKED"},
    };
    for (const SCase& c : cases)
        EXPECT_STREQ(COFlags::to_string(static_cast<COFlags::TYPE>(c.value)), c.text) << std::hex << c.value;
}

TEST(COFlags, FromStringIgnoresCaseAndAnswersZeroForUnknown)
{
    EXPECT_EQ(COFlags::from_string("grid_renderable"), 0x40u);
    EXPECT_EQ(COFlags::from_string("Cast_Shadows_Spot"), 0x40000u);
    EXPECT_EQ(COFlags::from_string(nullptr), 0u);
    EXPECT_EQ(COFlags::from_string("NO_FLAGS"), 0u);
    EXPECT_EQ(COFlags::from_string("GRID_RENDERABLEX"), 0u) << "a longer word is not a prefix match";
    EXPECT_EQ(COFlags::from_string(""), 0u);
}

TEST(COFlags, FlagSetTextOrsEveryKnownPiece)
{
    EXPECT_EQ(COFlags::ParseFlagSet("RENDERABLE|bogus|HORIZON"), 0x200100u);
    EXPECT_EQ(COFlags::ParseFlagSet("occluder"), 0x1u);
    EXPECT_EQ(COFlags::ParseFlagSet("|OCCLUDER||"), 0x1u);
    EXPECT_EQ(COFlags::ParseFlagSet(""), 0u);
    EXPECT_EQ(COFlags::ParseFlagSet(nullptr), 0u);
}

TEST(COFlags, DefaultSetIsTheDocumentedFive) { EXPECT_EQ(COFlags::DEFAULT_SET, 0x40002068u); }

} // namespace
