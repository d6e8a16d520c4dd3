// The SDL device manager: one-time initialisation, default mappings, and
// the three event queues.
#include "enginecore/input/SdlDeviceManager.h"

#include "vfsys/Log.h"
#include "vfsys/SdlManager.h"

#include <SDL.h>

#include <cstring>

static_assert(sizeof(SDL_Event) == SDL::EVENT_SIZE, "queue entries hold whole SDL events");

namespace {

constexpr uint32_t SUBSYSTEM_GAMECONTROLLER = 0x2000;

/// Guards creation and destruction of the shared manager.
std::mutex& CreationLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

SDL::SDL() = default;

SDL::~SDL()
{
    SDL_StopTextInput();
    if (m_GLContext != nullptr)
        SDL_GL_DeleteContext(m_GLContext);
    if (m_Window != nullptr)
        SDL_DestroyWindow(m_Window);
    m_Initialized = false;
    SDL_Quit();
}

SDL* SDL::GetOrCreate()
{
    std::lock_guard<std::mutex> guard(CreationLock());
    if (g_SdlManager == nullptr)
        g_SdlManager = new SDL();
    return g_SdlManager;
}

void SDL::Destroy()
{
    std::lock_guard<std::mutex> guard(CreationLock());
    delete g_SdlManager;
    g_SdlManager = nullptr;
}

int32_t SDL::InitSDL(uint32_t flags)
{
    if (m_Initialized) {
        LOG_LINE(Log::ELevel::INFO, "INFO", "[SDL::InitSDL] SDL already initialized!\n");
        return 1;
    }
    if (SDL_Init(flags) != 0)
        return 1;
    if ((flags & SUBSYSTEM_GAMECONTROLLER) != 0)
        AddDefaultMappings();
    LOG_LINE(Log::ELevel::INFO, "INFO", "[SDL::InitSDL] InitSDL successed!\n");
    m_Initialized = true;
    return 0;
}

void SDL::AddDefaultMappings()
{
    int32_t count = 0;
    const char* const* mappings = SdlDefaultMappings(SDL_GetPlatform(), count);
    for (int32_t i = 0; i < count; ++i)
        SDL_GameControllerAddMapping(mappings[i] != nullptr ? mappings[i] : "");
}

void SDL::Queue(ESdlQueue::TYPE queue, const SDL_Event& event)
{
    SQueue& target = m_Queues[queue];
    // A full queue drops the newest events until a reader empties it.
    if (target.m_Count >= QUEUE_CAPACITY)
        return;
    std::memcpy(target.m_Entries[target.m_Count].m_Bytes, &event, EVENT_SIZE);
    ++target.m_Count;
}

void SDL::PollEvents()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        uint32_t type = event.type;
        if (type >= 0x300 && type <= 0x303)
            Queue(ESdlQueue::KEYBOARD, event);
        else if (type >= 0x400 && type <= 0x403) {
            if (m_MouseEventsEnabled)
                Queue(ESdlQueue::MOUSE, event);
        }
        else if (type >= 0x600 && type <= 0x655)
            Queue(ESdlQueue::JOYSTICK, event);
    }
}

bool SDL::ReadEvent(ESdlQueue::TYPE queue, SDL_Event* out)
{
    if (queue < 0 || queue >= ESdlQueue::COUNT || out == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(m_Lock);
    SQueue& source = m_Queues[queue];
    int32_t& position = m_ReadPositions[queue];
    if (position < 0 || static_cast<uint32_t>(position) >= source.m_Count) {
        // Rewind and empty together, so nothing queued in between is lost.
        position = 0;
        source.m_Count = 0;
        return false;
    }
    std::memcpy(out, source.m_Entries[position].m_Bytes, EVENT_SIZE);
    ++position;
    return true;
}

void SDL::SetMouseEventsEnabled(bool on)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_MouseEventsEnabled = on;
}

uint32_t SDL::GetQueueCount(ESdlQueue::TYPE queue)
{
    if (queue < 0 || queue >= ESdlQueue::COUNT)
        return 0;
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Queues[queue].m_Count;
}
