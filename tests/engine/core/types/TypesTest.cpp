// Packed identifiers, the ray-trace result record and the neutral dynamic store.
#include "enginecore/types/AnimId.h"
#include "enginecore/types/Collision.h"
#include "enginecore/types/DynamicRTTIObjectBase.h"
#include "enginecore/types/UniversalID.h"

#include <gtest/gtest.h>

namespace {

TEST(IdentifierTest, AnimIdPacking)
{
    EXPECT_EQ(TAnimId().GetValue(), 0xFFFFFFFFu);
    EXPECT_EQ(CampaignId().GetValue(), 0xFFFFFFFFu);
    struct SCase {
        int32_t m_Source;
        uint16_t m_Local;
        uint32_t m_Packed;
    };
    const SCase cases[] = {{0, 5, 0x00020005u}, {-2, 7, 0x00000007u}, {3, 0xFFFF, 0x0005FFFFu}, {-1, 0, 0x00010000u}};
    for (const SCase& c : cases) {
        const TAnimId id(c.m_Source, c.m_Local);
        EXPECT_EQ(id.GetValue(), c.m_Packed) << c.m_Source;
        EXPECT_EQ(TAnimId::Pack(c.m_Source, c.m_Local), c.m_Packed);
        EXPECT_EQ(id.GetSource(), c.m_Source);
        EXPECT_EQ(id.GetLocalID(), c.m_Local);
    }
}

TEST(IdentifierTest, CampaignIdComparesUnsignedAndCounts)
{
    CampaignId a = CampaignId::FromIndex(1);
    const CampaignId none;
    EXPECT_TRUE(a < none) << "0xFFFFFFFF is the largest, not -1";
    EXPECT_TRUE(none >= a);
    ++a;
    EXPECT_EQ(a, CampaignId::FromIndex(2));
    EXPECT_NE(a, none);
}

TEST(IdentifierTest, UniversalIdCopiesItsPackedValue)
{
    UniversalID a(0xABCD);
    UniversalID b;
    b = a;
    EXPECT_EQ(UniversalID(b).GetPacked(), 0xABCDu);
}

TEST(CollisionTest, FromHitKeepsDefaultsWhereTheHitHasNothing)
{
    SCollisionHit hit;
    hit.m_Point = vec3(1.0f, 2.0f, 3.0f);
    hit.m_HasElement = true;
    hit.m_ElementId = 0x12345;
    hit.m_SecondSurface = &hit;
    hit.m_Value = 99;
    const SCollision c = SCollision::FromHit(hit);
    EXPECT_EQ(c.m_Point.y, 2.0f);
    EXPECT_EQ(c.m_Normal.z, 1.0f);
    EXPECT_EQ(c.m_Element, 0x345) << "low 12 bits of the element id";
    EXPECT_EQ(c.m_Surface, &hit) << "second surface when the first is missing";
    EXPECT_EQ(c.m_Value, 99u);
    hit.m_HasElement = false;
    EXPECT_EQ(SCollision::FromHit(hit).m_Element, -1);
}

class CEmptyStore : public CDynamicRTTIObject {
public:
    bool GetDynamicValue(const char*, ERTTIType::TYPE, void*) const override { return false; }
    bool SetDynamicValue(const char*, ERTTIType::TYPE, const void*) override { return false; }
    bool IsFieldChanged(const CRTTIField*) const override { return false; }
    void SetFieldChangedFlag(const CRTTIField*, bool) override {}
};

TEST(CollisionTest, NeutralStoreAnswersZeroVector)
{
    CEmptyStore store;
    const vec4& v = store.GetVec4("anything");
    EXPECT_EQ(v.x + v.y + v.z + v.w, 0.0f);
    EXPECT_EQ(&v, &store.GetVec4("other"));
}

} // namespace
