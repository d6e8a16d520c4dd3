// The SDL device manager on SDL's dummy video driver: initialisation,
// default mappings, queue routing and limits, and the readers' drain.
#include "enginecore/input/SdlDeviceManager.h"

#include "LogCapture.h"
#include "vfsys/SdlManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

class CSdlEnvironment : public ::testing::Environment {
public:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    void TearDown() override { SDL::Destroy(); }
};

const ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new CSdlEnvironment());

SDL& Manager()
{
    SDL* manager = SDL::GetOrCreate();
    manager->InitSDL(SDL::INIT_WITH_VIDEO);
    return *manager;
}

void Push(uint32_t type, int32_t tag = 0)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = type;
    event.key.keysym.sym = tag;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << std::hex << type;
}

void Drain(SDL& manager, ESdlQueue::TYPE queue)
{
    SDL_Event event;
    while (manager.ReadEvent(queue, &event)) {
    }
}

TEST(SdlDeviceManager, InitialisesOnceAndSharesOneManager)
{
    SDL& manager = Manager();
    ASSERT_TRUE(manager.IsInitialized()) << SDL_GetError();
    EXPECT_EQ(&manager, g_SdlManager);
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    EXPECT_EQ(manager.InitSDL(SDL::INIT_WITHOUT_VIDEO), 1);
    EXPECT_TRUE(log.Contains("[SDL::InitSDL] SDL already initialized!")) << testsupport::CLogCapture::Text();

    // Two threads asking at once get the same manager.
    SDL* seen[2] = {nullptr, nullptr};
    std::thread a([&] { seen[0] = SDL::GetOrCreate(); });
    std::thread b([&] { seen[1] = SDL::GetOrCreate(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], &manager);
    EXPECT_EQ(seen[1], &manager);
}

TEST(SdlDeviceManager, LinuxMappingsAreRegistered)
{
    Manager();
    ASSERT_STREQ(SDL_GetPlatform(), "Linux");
    SDL_JoystickGUID guid = SDL_JoystickGetGUIDFromString("0500000047532047616d657061640000");
    char* mapping = SDL_GameControllerMappingForGUID(guid);
    ASSERT_NE(mapping, nullptr);
    EXPECT_NE(std::string(mapping).find("GameStop Gamepad"), std::string::npos);
    SDL_free(mapping);

    int32_t count = 0;
    EXPECT_EQ(SdlDefaultMappings("FreeBSD", count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(SdlDefaultMappings("linux", count), nullptr);
}

TEST(SdlDeviceManager, EveryMappingIsWellFormed)
{
    const char* const platforms[] = {"Windows", "Mac OS X", "Linux"};
    const int32_t sizes[] = {18, 11, 42};
    const char* const controls[] = {"a",
                                    "b",
                                    "x",
                                    "y",
                                    "back",
                                    "guide",
                                    "start",
                                    "leftstick",
                                    "rightstick",
                                    "leftshoulder",
                                    "rightshoulder",
                                    "dpup",
                                    "dpdown",
                                    "dpleft",
                                    "dpright",
                                    "leftx",
                                    "lefty",
                                    "rightx",
                                    "righty",
                                    "lefttrigger",
                                    "righttrigger"};
    for (int p = 0; p < 3; ++p) {
        int32_t count = 0;
        const char* const* rows = SdlDefaultMappings(platforms[p], count);
        ASSERT_EQ(count, sizes[p]) << platforms[p];
        for (int32_t i = 0; i < count; ++i) {
            std::string row = rows[i];
            SCOPED_TRACE(row);
            size_t first = row.find(',');
            ASSERT_NE(first, std::string::npos);
            std::string guid = row.substr(0, first);
            if (guid != "xinput") {
                ASSERT_EQ(guid.size(), 32u);
                EXPECT_EQ(guid.find_first_not_of("0123456789abcdef"), std::string::npos);
            }
            size_t second = row.find(',', first + 1);
            ASSERT_NE(second, std::string::npos);
            ASSERT_EQ(row.back(), ',');
            for (size_t at = second + 1; at < row.size();) {
                size_t end = row.find(',', at);
                std::string item = row.substr(at, end - at);
                std::string control = item.substr(0, item.find(':'));
                EXPECT_NE(std::find(std::begin(controls), std::end(controls), control), std::end(controls)) << control;
                at = end + 1;
            }
        }
    }
    int32_t known = 0;
    const SSdlKnownController* table = SdlKnownControllers(known);
    ASSERT_EQ(known, 6);
    EXPECT_STREQ(table[5].m_Name, "PS4 Controller");
    EXPECT_STREQ(table[1].m_Guid, table[5].m_Guid);
}

TEST(SdlDeviceManager, EventsGoToTheirQueues)
{
    SDL& manager = Manager();
    manager.PollEvents();
    for (ESdlQueue::TYPE queue : {ESdlQueue::KEYBOARD, ESdlQueue::MOUSE, ESdlQueue::JOYSTICK})
        Drain(manager, queue);

    const uint32_t types[] = {0x300, 0x303, 0x400, 0x403, 0x600, 0x605, 0x655, 0x656, 0x200, 0x100 + 0x7F};
    for (uint32_t type : types)
        Push(type);
    manager.PollEvents();
    EXPECT_EQ(manager.GetQueueCount(ESdlQueue::KEYBOARD), 2u);
    EXPECT_EQ(manager.GetQueueCount(ESdlQueue::MOUSE), 2u);
    EXPECT_EQ(manager.GetQueueCount(ESdlQueue::JOYSTICK), 3u);

    SDL_Event event;
    ASSERT_TRUE(manager.ReadEvent(ESdlQueue::JOYSTICK, &event));
    EXPECT_EQ(event.type, 0x600u);
    Drain(manager, ESdlQueue::JOYSTICK);
    EXPECT_EQ(manager.GetQueueCount(ESdlQueue::JOYSTICK), 0u);

    // Mouse events switched off are dropped, not queued.
    Drain(manager, ESdlQueue::MOUSE);
    manager.SetMouseEventsEnabled(false);
    Push(0x400);
    manager.PollEvents();
    EXPECT_EQ(manager.GetQueueCount(ESdlQueue::MOUSE), 0u);
    manager.SetMouseEventsEnabled(true);
    Drain(manager, ESdlQueue::KEYBOARD);
}

TEST(SdlDeviceManager, AFullQueueKeepsTheFirstEvents)
{
    SDL& manager = Manager();
    Drain(manager, ESdlQueue::KEYBOARD);
    for (int32_t i = 0; i < 1100; ++i)
        Push(SDL_KEYDOWN, i);
    manager.PollEvents();
    ASSERT_EQ(manager.GetQueueCount(ESdlQueue::KEYBOARD), SDL::QUEUE_CAPACITY);
    SDL_Event event;
    int32_t read = 0;
    while (manager.ReadEvent(ESdlQueue::KEYBOARD, &event)) {
        EXPECT_EQ(event.key.keysym.sym, read);
        ++read;
    }
    EXPECT_EQ(read, 1024);
    EXPECT_EQ(manager.GetQueueCount(ESdlQueue::KEYBOARD), 0u);
}

TEST(SdlDeviceManager, DrainingWhileEventsArriveLosesNothing)
{
    SDL& manager = Manager();
    Drain(manager, ESdlQueue::KEYBOARD);
    constexpr int32_t TOTAL = 5000;
    constexpr int32_t BATCH = 50;
    std::atomic<int32_t> read{0};
    std::atomic<bool> ordered{true};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto late = [&] { return std::chrono::steady_clock::now() > deadline; };
    std::thread reader([&] {
        SDL_Event event;
        while (read < TOTAL && !late()) {
            while (manager.ReadEvent(ESdlQueue::KEYBOARD, &event)) {
                if (event.key.keysym.sym != read)
                    ordered = false;
                ++read;
            }
            std::this_thread::yield();
        }
    });
    // Never more than the queue holds between two drains.
    for (int32_t sent = 0; sent < TOTAL; sent += BATCH) {
        while (manager.GetQueueCount(ESdlQueue::KEYBOARD) + BATCH > SDL::QUEUE_CAPACITY && !late())
            std::this_thread::yield();
        for (int32_t i = 0; i < BATCH; ++i)
            Push(SDL_KEYDOWN, sent + i);
        manager.PollEvents();
    }
    reader.join();
    EXPECT_EQ(read.load(), TOTAL);
    EXPECT_TRUE(ordered);
}

} // namespace
