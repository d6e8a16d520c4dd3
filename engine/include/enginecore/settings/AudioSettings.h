#pragma once
// Audio configuration: the sound back end chosen, how it mixes, its
// switches, and the effects/music/speech volumes.
//
// What only a sound-system restart can change is kept as a pair: what runs
// now (and is saved) and what the next restart will use.
// Reading a file sets both. Volumes are pushed to the sound system at once.
//
// The game object owns the one instance; main thread only.
#include "enginecore/Export.h"

#include "ksl/string.h"

#include <cstdint>

namespace fs {
class ifile;
}

/// Process-wide values the settings read and write besides their own.
struct SAudioDefaults {
    /// Volumes a fresh record takes ("DefaultAudio.scr" and the game's own file).
    int32_t m_FXVolume = 20;
    int32_t m_WaveVolume = 20;
    int32_t m_SpeechVolume = 20;
    int32_t m_MovieVolume = 10;
    int32_t m_MovieVolumeSource = 0;
    /// 1 / "MaxVolume".
    float m_VolumeScale = 0.025f;
};

ENGINE_API SAudioDefaults& GetAudioDefaults();

class ENGINE_API CAudioSettings {
public:
    /// A value in effect and the one the next apply starts with.
    template <class T>
    struct SPair {
        T m_Current;
        T m_Requested;
        bool Differs() const { return m_Current != m_Requested; }
        void Set(T value) { m_Current = m_Requested = value; }
    };

    /// Start values, then "DefaultAudio.scr" when it exists, then the default
    /// volumes; the effects-extension switch and the loaded flag end cleared.
    CAudioSettings();

    /// Reads a settings file; a file that cannot be read changes nothing
    /// (logged). Sets the loaded flag.
    void LoadSettings(const char* path);
    /// Reads the default volumes and "MaxVolume" from "GameDefaultAudio.scr",
    /// or "DefaultAudio.scr" when that cannot be read.
    void LoadDefaultValues();
    /// Writes the file with its declaration header; nothing on a dedicated
    /// server. False when the file could not be written.
    bool SaveSettings(const char* path) const;
    void WriteSettings(fs::ifile& file, bool withPrototypes) const;
    /// The statements as one text, as WriteSettings writes them.
    ksl::string FormatSettings(bool withPrototypes) const;

    void SetFXVolume(int32_t value);
    void SetWaveVolume(int32_t value);
    void SetSpeechVolume(int32_t value);
    /// The volume scale becomes 1 / value; 0 or less is refused (logged) and
    /// the scale keeps its value.
    void SetMaxVolume(int32_t value);

    /// Restarts the sound system when a requested value differs from the one
    /// in effect or the file was read since the last apply; true when it did.
    bool ApplyChanges();

    SPair<int32_t> m_Api{6, 6};
    SPair<int32_t> m_MixFrequency{0, 48000};
    SPair<int32_t> m_Channels{0, 32};
    SPair<int32_t> m_Quality3D{2, 2};
    SPair<int32_t> m_MixerBlocks{0, 0};
    /// Handed to sound-system start-up; never in the file.
    SPair<int32_t> m_StartupMode{0, 3};
    SPair<bool> m_ForceSoftware{false, false};
    SPair<bool> m_ForceSoftwareEAX{false, false};
    SPair<bool> m_NoFX{false, false};
    SPair<bool> m_UseEAX{false, false};

    int32_t m_FXVolume = 0;
    int32_t m_WaveVolume = 0;
    int32_t m_SpeechVolume = 0;
    int32_t m_MovieVolume = 0;
    int32_t m_MovieVolumeSource = 0;
    ksl::string m_GlobalSettings;
    bool m_ExtraSounds01 = false;
    /// Set by the game library: "UseEAX" then switches the extension off.
    bool m_EAXOff = false;
    /// The file was read since the last apply (forces the next one).
    bool m_Loaded = false;
};
