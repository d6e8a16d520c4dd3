// Profiler markers: text length and the single binding attempt.
#include "DeviceFixture.h"

#include "device/ProfilerMarkers.h"

#include <string>

namespace {

using rdxtest::DeviceTest;

void Format(char out[136], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    rdx::FormatMarkerText(out, format, args);
    va_end(args);
}

TEST(MarkerTextTest, TextIsCutTo128Characters)
{
    const std::string longText(300, 'm');
    char out[136];
    Format(out, "%s", longText.c_str());
    EXPECT_EQ(std::string(out), longText.substr(0, 128));
    for (int i = 128; i < 136; ++i)
        EXPECT_EQ(out[i], '\0');
    Format(out, "pass %d of %s", 3, "Scene");
    EXPECT_STREQ(out, "pass 3 of Scene");
}

PFN_vkVoidFunction NothingThere(const char*) { return nullptr; }

TEST_F(DeviceTest, MissingMarkerFunctionsAreLookedUpOnce)
{
    rdx::SetMarkerResolver(&NothingThere);
    Ops().RPushProfilerMarker(nullptr, 0, "first %d", 1);
    Ops().RPopProfilerMarker(nullptr);
    Ops().RSetProfilerMarker(nullptr, 0, "instant");
    Ops().RInitProfilerMarkers();
    Ops().RNameProfilerThread(7, "worker");
    EXPECT_EQ(rdx::ProfilerBindAttempts(), 1u);
    EXPECT_FALSE(rdx::ProfilerMarkersEnabled());
    rdx::SetMarkerResolver(nullptr);
}

TEST_F(DeviceTest, MarkersGoToTheQueueWhenDebugUtilsArePresent)
{
    rdx::SetMarkerResolver(nullptr);
    Ops().RInitProfilerMarkers();
    EXPECT_TRUE(rdx::ProfilerMarkersEnabled());
    Ops().RPushProfilerMarker(nullptr, 0, "%s", std::string(200, 'a').c_str());
    Ops().RSetProfilerMarker(nullptr, 0, "instant");
    Ops().RPopProfilerMarker(nullptr);
    Ops().RNameProfilerThread(7, "worker");
    EXPECT_EQ(Ops().REndFrame(), 0); // brackets its work with a marker range
    EXPECT_EQ(rdx::ProfilerBindAttempts(), 1u);
}

TEST(MarkerWithoutDeviceTest, NoDeviceMeansNoAttempt)
{
    rdx::SetMarkerResolver(nullptr);
    rdx::RPushProfilerMarker(nullptr, 0, "x");
    rdx::RInitProfilerMarkers();
    EXPECT_EQ(rdx::ProfilerBindAttempts(), 0u);
    EXPECT_TRUE(rdx::ProfilerMarkersEnabled());
}

} // namespace
