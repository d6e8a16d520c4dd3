#pragma once
// The mount helper: knows where the game's data lives under the root folder
// (the Engine folder, an optional prefix folder, the game folder and its
// "_temp" twin) and how it is cut into folders and numbered or per-language
// packs, and mounts or unmounts them in a fixed order. The executable creates
// one at start-up; the game object keeps a clone of its own.
#include "enginecore/Export.h"

#include "ksl/string.h"

#include <cstdint>

namespace Mount {

struct SDataAuthentication;

/// Roots of a request (one bit each).
namespace EMountRoot {
enum FLAGS : uint32_t {
    ENGINE = 1,
    PREFIX = 2,
    GAME = 4,
    GAME_TEMP = 8,
    RESERVED = 16,
    CONTENT = 32,
};
} // namespace EMountRoot

/// Kinds of source of a request (one bit each).
namespace EMountKind {
enum FLAGS : uint32_t {
    ROOT = 1,
    DATA = 2,
    PACKS = 4,
    MPAKS = 8,
    TEXT_FOLDER = 16,
    TEXT_PACK = 32,
    SPEECH_FOLDER = 64,
    SPEECH_PACK = 128,
};
} // namespace EMountKind

class ENGINE_API IMountHelper {
public:
    /// Adds the sources of the roots and kinds for `language`, roots in
    /// ascending bit order (descending with `reverse`); the AND of every
    /// source handled (true when none was).
    virtual bool MountContent(uint32_t roots, uint32_t kinds, const char* language, uint32_t flags, bool reverse) = 0;
    /// Removes what MountContent with the same arguments adds.
    virtual bool Unmount(uint32_t roots, uint32_t kinds, const char* language) = 0;
    /// Text of that language is installed in the game or prefix folder.
    virtual bool IsLocaleAvailable(const char* language) = 0;
    /// Speech of that language is installed in the game or prefix folder.
    virtual bool IsSpeechAvailable(const char* language) = 0;
    /// Fills `result` with the shipped files of the game and the root
    /// folder, tests each and answers whether the game may start.
    virtual bool AuthenticateData(SDataAuthentication& result) = 0;
    virtual IMountHelper* Clone() const = 0;
    virtual ksl::string GetRootFolder() const = 0;
    /// Root folder, game name, "/".
    virtual ksl::string GetGameFolder() const = 0;
    virtual ~IMountHelper();
};

/// A helper for the root folder (with its final separator), the game name and
/// the prefix folder name; null texts are empty.
ENGINE_API IMountHelper* CreateMountHelper(const char* rootFolder, const char* gameName, const char* prefix);
/// Destroys a helper; null does nothing.
ENGINE_API void DestroyMountHelper(IMountHelper* helper);

} // namespace Mount
