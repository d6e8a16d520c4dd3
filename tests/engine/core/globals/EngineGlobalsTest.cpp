// Load-time constants, statistics variables, the nobuild switch and the
// engine-wide locks.
#include "enginecore/console/Variable.h"
#include "enginecore/globals/EngineConstants.h"
#include "enginecore/globals/EngineLocks.h"

#include "LogCapture.h"
#include "vfsys/CommandLine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

TEST(EngineConstants, NumbersAndPackedColours)
{
    using namespace EngineConstants;
    EXPECT_FLOAT_EQ(NAVMESH_DEBUG_RADIUS2, 6400.0f);
    float sqrt2 = 0.0f;
    std::memcpy(&sqrt2, &SQRT2_BITS, sizeof(sqrt2));
    EXPECT_FLOAT_EQ(sqrt2, 1.41421356f);
    EXPECT_FLOAT_EQ(TINY_OBJECTS_DISTANCE, 16.0f * sqrt2);
    float scale = 0.0f;
    std::memcpy(&scale, &SCALE_2_POW_MINUS_15_BITS, sizeof(scale));
    EXPECT_FLOAT_EQ(scale, 1.0f / 32768.0f);

    EXPECT_EQ(PackDebugColor(1, 0, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(PackDebugColor(0, 1, 0, 1), 0xFF00FF00u);
    EXPECT_EQ(PackDebugColor(0, 0, 1, 1), 0xFFFF0000u);
    // Out-of-range channels clamp.
    EXPECT_EQ(PackDebugColor(2.0f, -1.0f, 0.0f, 1.0f), 0xFF0000FFu);

    EXPECT_EQ(LowerCaseNameHash("OffsetHelper"), LowerCaseNameHash("offsethelper"));
    EXPECT_EQ(LowerCaseNameHash("ab"), 97u * 41u + 98u);
}

TEST(EngineConstants, TextsAndVariablesLiveBetweenCreateAndDestroy)
{
    EXPECT_EQ(EngineTexts(), nullptr);
    EngineConstantsCreate();
    const EngineConstants::STexts* texts = EngineTexts();
    ASSERT_NE(texts, nullptr);
    EXPECT_STREQ(texts->m_PlatformNames[1].c_str(), "Linux");
    EXPECT_STREQ(texts->m_ProfileFile.c_str(), "out/profiles/default.pro");
    EXPECT_STREQ(texts->m_StyleFont.c_str(), "TextSmall");
    EXPECT_TRUE(texts->m_UIEmpty[2].empty());
    for (int32_t i = 0; i < ENGINE_STAT_VARIABLE_COUNT; ++i) {
        ASSERT_NE(EngineStatVariable(i), nullptr);
        EXPECT_STREQ(EngineStatVariable(i)->GetName(), "noname");
    }
    EXPECT_EQ(EngineStatVariable(ENGINE_STAT_VARIABLE_COUNT), nullptr);
    EngineConstantsDestroy();
    EXPECT_EQ(EngineTexts(), nullptr);
}

TEST(EngineConstants, NobuildSwitchInAnyLetterCase)
{
    struct SCase {
        const char* m_CommandLine;
        bool m_Build;
    };
    const SCase cases[] = {{"game -NOBUILD", false},
                           {"game /nobuild -x", false},
                           {"game", true},
                           {"game -nobuilding", true},
                           {"game out/nobuild", true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_CommandLine);
        CommandLine::Set(c.m_CommandLine);
        EngineConstantsCreate();
        EXPECT_EQ(EngineAssetBuildEnabled(), c.m_Build);
        EngineConstantsDestroy();
    }
    CommandLine::Set(nullptr);
}

TEST(EngineLocks, UsableFromOtherThreadsWhileTheyExist)
{
    EngineLocksCreate();
    ASSERT_TRUE(EngineLocksExist());
    std::recursive_mutex& audio = EngineLock(EEngineLock::AUDIO);
    EXPECT_NE(&audio, &EngineLock(EEngineLock::RENDERER_TAGS));
    EXPECT_EQ(static_cast<int>(EEngineLock::COUNT), 39);

    // Recursive for its holder, exclusive against another thread.
    std::lock_guard<std::recursive_mutex> first(audio);
    std::lock_guard<std::recursive_mutex> again(audio);
    std::atomic<bool> taken{true};
    std::thread other([&] { taken = audio.try_lock(); });
    other.join();
    EXPECT_FALSE(taken);

    std::binary_semaphore& import = EngineImportSemaphore();
    EXPECT_TRUE(import.try_acquire());
    EXPECT_FALSE(import.try_acquire());
    import.release();
}

TEST(EngineLocks, OutsideTheirLifeASpareLockAndAnError)
{
    EngineLocksDestroy();
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "Engine", Log::ELevel::VERB);
    std::recursive_mutex& spare = EngineLock(EEngineLock::GAME);
    EXPECT_TRUE(log.Contains("outside the engine's life"));
    EngineLocksCreate();
    EXPECT_NE(&EngineLock(EEngineLock::GAME), &spare);
    EXPECT_EQ(&EngineLock(static_cast<EEngineLock::TYPE>(EEngineLock::COUNT)), &spare);
    EngineLocksDestroy();
}

} // namespace
