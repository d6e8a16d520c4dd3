#pragma once
// SDL: the process's single wrapper of the SDL2 library. Starts SDL once,
// gives SDL our pad mappings for the current system, and moves
// pending SDL events into three bounded queues (keys and text, mouse, pads)
// that the input devices read under the manager's lock. The pointer lives in vfsys
// (g_SdlManager) so the executable and the engine share one manager.
#include "enginecore/Export.h"

#include <cstdint>
#include <mutex>

union SDL_Event;
struct SDL_Window;

namespace ESdlQueue {
enum TYPE : int32_t {
    KEYBOARD = 0, ///< key down/up, text editing and input (0x300-0x303)
    MOUSE = 1,    ///< motion, buttons and wheel (0x400-0x403)
    JOYSTICK = 2, ///< joystick and controller events (0x600-0x655)
    COUNT = 3
};
} // namespace ESdlQueue

class ENGINE_API SDL {
public:
    static constexpr uint32_t QUEUE_CAPACITY = 1024;
    static constexpr uint32_t EVENT_SIZE = 56;
    /// Video, haptic, game controller and events; without video.
    static constexpr uint32_t INIT_WITH_VIDEO = 0x7020;
    static constexpr uint32_t INIT_WITHOUT_VIDEO = 0x7000;

    /// One copy of an SDL event, as SDL gave it (type first).
    struct SEntry {
        alignas(8) unsigned char m_Bytes[EVENT_SIZE];
    };
    struct SQueue {
        SEntry m_Entries[QUEUE_CAPACITY];
        uint32_t m_Count = 0;
    };

    SDL();
    /// Stops text input, releases a GL context and window when present and
    /// shuts SDL down.
    ~SDL();
    SDL(const SDL&) = delete;
    SDL& operator=(const SDL&) = delete;

    /// The manager, created once however many threads ask at the same time.
    static SDL* GetOrCreate();
    /// Deletes the manager and clears g_SdlManager (the executable's last step).
    static void Destroy();

    /// 0 when SDL was initialised by this call; 1 when it already was (an
    /// INFO line) or SDL_Init failed (silent; a later call tries again).
    int32_t InitSDL(uint32_t flags);
    /// Registers the current platform's mapping list with SDL; other
    /// platforms register nothing.
    void AddDefaultMappings();
    /// Moves SDL's pending events into the queues.
    void PollEvents();
    /// A reader's step: copies the next unread event of the queue and
    /// answers true; at the end of the queue answers false, having rewound
    /// the read position and emptied the queue in the same hold of the lock.
    bool ReadEvent(ESdlQueue::TYPE queue, SDL_Event* out);

    bool IsInitialized() const { return m_Initialized; }
    void SetMouseEventsEnabled(bool on);
    uint32_t GetQueueCount(ESdlQueue::TYPE queue);

private:
    void Queue(ESdlQueue::TYPE queue, const SDL_Event& event);

    std::mutex m_Lock;
    SQueue m_Queues[ESdlQueue::COUNT];
    int32_t m_ReadPositions[ESdlQueue::COUNT] = {0, 0, 0};
    bool m_Initialized = false;
    bool m_MouseEventsEnabled = true;
    SDL_Window* m_Window = nullptr;
    void* m_GLContext = nullptr;
};

/// The mapping list SDL registers for a platform name ("Windows", "Linux",
/// "Mac OS X"); null with count 0 for any other name.
ENGINE_API const char* const* SdlDefaultMappings(const char* platform, int32_t& count);

/// A controller the joystick code treats specially (by name or GUID).
struct SSdlKnownController {
    const char* m_Guid;
    const char* m_Name;
};
ENGINE_API const SSdlKnownController* SdlKnownControllers(int32_t& count);
