#pragma once
// What the animation runtime keeps of pack resources: animations (older and
// ANM2 format) and animation scripts by name. The data stays in the pack's
// memory; only the names and where their data is are held here. The animation
// mixer is created with the animation runtime; while it is absent script
// unregistration has nothing to do.
//
// Any thread may call; one lock.
#include "enginecore/Export.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class CResourceDataPack;
struct RDPResourceEntryHeader;

struct SAnimationData {
    const void* m_Data = nullptr;
    uint32_t m_Size = 0;
    const RDPResourceEntryHeader* m_Payload = nullptr; ///< ANM2: the streamed payload part
    const void* m_Fallback = nullptr;
    uint32_t m_FallbackSize = 0;
    CResourceDataPack* m_Pack = nullptr;
};

class ENGINE_API CAnimResources {
public:
    static CAnimResources& Get();

    /// Older format: false for empty data or a name taken.
    bool RegisterAnimation(const char* name, int32_t kind, const void* data, uint32_t size);
    bool UnregisterAnimation(const char* name, int32_t kind);
    bool RegisterAnm2Animation(const char* name, CResourceDataPack* pack, const void* header, uint32_t headerSize,
                               const RDPResourceEntryHeader* payload, const void* fallback, uint32_t fallbackSize);
    bool UnregisterAnm2Animation(const char* name);
    /// The script's bank, null when it cannot be registered.
    const void* RegisterAnimationScript(const char* name, const void* script, const void* fixups);
    bool UnregisterAnimationScript(const char* name);

    /// Whether the animation mixer exists.
    bool MixerExists() const { return m_Mixer; }
    void SetMixerExists(bool on) { m_Mixer = on; }

    size_t AnimationCount();
    size_t ScriptCount();

private:
    std::mutex m_Lock;
    std::unordered_map<std::string, SAnimationData> m_Animations;
    std::unordered_map<std::string, SAnimationData> m_Anm2;
    std::unordered_map<std::string, const void*> m_Scripts;
    bool m_Mixer = true;
};
