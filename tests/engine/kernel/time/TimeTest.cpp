#include "enginecore/kernel/time/FrameTiming.h"
#include "enginecore/kernel/time/Smpte.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

TEST(Smpte, TimeCodes)
{
    struct Case {
        float seconds;
        int32_t fps;
        const char* expected;
    } cases[] = {
        {3725.5f, 30, "1:2:5:15F"},
        {0.0f, 30, "0:0:0:0F"},
        {5.0f, 0, "0:0:0:0F"},
        {5.0f, -24, "0:0:0:0F"},
        {-1.5f, 10, "0:0:-1:-5F"},
        {60.0f, 30, "0:1:0:0F"},
        {7200.0f, 30, "2:0:0:0F"},
        {59.75f, 24, "0:0:59:18F"},
        // Out of int range: clamped, not an undefined conversion.
        {std::numeric_limits<float>::quiet_NaN(), 30, "0:0:0:0F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        char buf[SMPTE_TEXT_SIZE] = "x";
        TimeToSMTPE(buf, c.seconds, c.fps);
        EXPECT_STREQ(buf, c.expected);
    }
    char buf[SMPTE_TEXT_SIZE];
    TimeToSMTPE(buf, 1e30f, 30); // defined, whatever the digits
    EXPECT_NE(buf[0], '\0');
    TimeToSMTPE(nullptr, 1.0f, 30); // logged, no crash
}

TEST(FrameTiming, FreshRecordIsZeroWithFrequency)
{
    const SFrameTiming t;
    EXPECT_NE(t.m_Frequency, 0u);
    for (int64_t s : t.m_Start)
        EXPECT_EQ(s, 0);
    for (const auto& p : t.m_Position) {
        EXPECT_EQ(p.m_Current, 0u);
        EXPECT_EQ(p.m_Previous, 0u);
    }
    for (const auto& ring : t.m_Rings)
        for (uint32_t v : ring)
            EXPECT_EQ(v, 0u);
    EXPECT_EQ(&GetFrameTiming(), &GetFrameTiming());
}

TEST(FrameTiming, RingWrapsAfter122Advances)
{
    SFrameTiming t;
    for (uint32_t i = 0; i < SFrameTiming::RING_SIZE; ++i)
        t.AdvancePosition(SFrameTiming::EPosition::RENDER);
    EXPECT_EQ(t.m_Position[SFrameTiming::EPosition::RENDER].m_Current, 0u);
    EXPECT_EQ(t.m_Position[SFrameTiming::EPosition::RENDER].m_Previous, 121u);
    EXPECT_EQ(t.m_Position[SFrameTiming::EPosition::FRAME].m_Current, 0u);
}

TEST(FrameTiming, MicrosecondsWithoutOverflow)
{
    struct Case {
        int64_t ticks;
        uint64_t frequency;
        uint32_t us;
    } cases[] = {
        {1500000, 1000000000, 1500},
        {3, 3, 1000000},
        {0, 1000000000, 0},
        {-5, 1000000000, 0},
        {1000, 0, 0},
        // Ten hours at a nanosecond counter: ticks * 1e6 alone would overflow 64 bits.
        {36000000000000ll, 1000000000, UINT32_MAX},
        {4000000000000ll, 1000000000, 4000000000u},
        {10000000000000ll, 10000000, UINT32_MAX},
        {INT64_MAX, UINT64_MAX, 500000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(SFrameTiming::TicksToMicroseconds(c.ticks, c.frequency), c.us);
    }
}

TEST(FrameTiming, StretchSampling)
{
    SFrameTiming t;
    const uint32_t ring = 2, pos = SFrameTiming::EPosition::SIMULATION;
    // Ending a stretch that never started writes nothing.
    t.m_Rings[ring][0] = 77;
    EXPECT_FALSE(t.EndStretch(SFrameTiming::EStretch::SIMULATION, ring, pos, false));
    EXPECT_EQ(t.m_Rings[ring][0], 77u);

    t.BeginStretch(SFrameTiming::EStretch::SIMULATION);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(t.EndStretch(SFrameTiming::EStretch::SIMULATION, ring, pos, false));
    const uint32_t first = t.m_Rings[ring][0];
    EXPECT_GE(first, 2000u);
    EXPECT_LT(first, 2000000u);
    EXPECT_EQ(t.m_Start[SFrameTiming::EStretch::SIMULATION], 0);

    t.BeginStretch(SFrameTiming::EStretch::SIMULATION);
    ASSERT_TRUE(t.EndStretch(SFrameTiming::EStretch::SIMULATION, ring, pos, true));
    EXPECT_GE(t.m_Rings[ring][0], first);

    EXPECT_EQ(t.AdvancePosition(pos), 1u);
    t.m_Rings[ring][1] = 9;
    t.ClearSlot(ring, pos);
    EXPECT_EQ(t.m_Rings[ring][1], 0u);
    EXPECT_FALSE(t.EndStretch(9, ring, pos, false)); // out-of-range indices are refused
}
