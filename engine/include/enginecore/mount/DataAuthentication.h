#pragma once
// The integrity check of the shipped game data: each listed file is compared
// with the checksum and size the build recorded for it. A damaged critical
// file stops the game; any other mismatch only disables multiplayer.
#include "enginecore/Export.h"

#include "ksl/string.h"

#include <cstdint>
#include <vector>

namespace Mount {

/// The state of one file: as shipped (expected) or as found.
struct SFileCheckInfo {
    /// Expected: the file is required. Found: it exists.
    bool m_Exists = false;
    uint32_t m_Checksum = 0;
    /// Expected: the file must be readable. Found: its checksum was computed.
    bool m_ChecksumValid = false;
    uint64_t m_Size = 0;
};

namespace EDataCheckConsequence {
enum TYPE : int32_t {
    GAME_CANNOT_START = 0,
    NO_MULTIPLAYER = 1,
};
} // namespace EDataCheckConsequence

struct SDataCheckEntry {
    ksl::string m_Path;
    int32_t m_Consequence = 0;
    SFileCheckInfo m_Expected;
    SFileCheckInfo m_Found;
};

struct ENGINE_API SDataAuthentication {
    std::vector<SDataCheckEntry> m_Entries;
    bool m_GameAllowed = false;
    bool m_MultiplayerAllowed = false;
    /// Sum (wrapping) of the found checksums of mismatching files.
    uint32_t m_MultiplayerFilesCrc = 0;
    bool m_JapaneseEdition = false;
    bool m_Done = false;

    /// Derives both verdicts from the entries and logs a damaged state.
    void Evaluate();
};

/// What the build recorded for one shipped file: its name relative to the
/// game folder (or to the root folder for downloadable content), its
/// checksum (the file system's sampled file checksum with the archive tail)
/// and size.
struct SShippedFile {
    const char* m_Name;
    uint32_t m_Checksum;
    uint64_t m_Size;
};

/// The build's table of shipped files; null when the name is not in it.
ENGINE_API const SShippedFile* FindShippedFile(const char* name);

} // namespace Mount
