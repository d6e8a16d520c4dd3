#pragma once
// Process-level services of the operating system that the executable's
// start-up relies on. Main thread only, before the engine starts.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platformprocess {

// ---- installation values ---------------------------------------------------

/// The settings file that holds the machine-wide installation values; the
/// environment variable "GLOAMFALL_REGISTRY" overrides it.
constexpr const char* REGISTRY_FILE_DEFAULT = "/etc/gloamfall/registry.ini";

/// Reads the text `value` under `key` (a section "[key]" of the settings
/// file; lines "Name=text", "\n" in a text stands for a line break). False
/// when the file, the key or the value is missing or the text does not fit
/// `size` bytes with its NUL; `out` is then unchanged.
bool ReadRegistryText(const char* key, const char* value, char* out, size_t size);
/// Replaces the settings file's path (tests); null goes back to the default.
void SetRegistryFile(const char* path);

// ---- user folders ----------------------------------------------------------

/// The user's Documents folder without a final separator, from the XDG user
/// folders (XDG_DOCUMENTS_DIR), else $HOME/Documents when it exists. False
/// when neither can be found.
bool GetDocumentsFolder(std::string& out);

// ---- single instance -------------------------------------------------------

namespace EInstanceLock {
/// What creating the process-wide lock found (the codes of the platform's
/// last error).
enum TYPE : uint32_t {
    CREATED = 0,
    ACCESS_DENIED = 5,
    ALREADY_EXISTS = 183,
    FAILED = 0xFFFFFFFF,
};
} // namespace EInstanceLock

/// Creates or opens the named lock shared by every user of the machine and
/// tries to own it. The lock is a file in the folder "/tmp" (environment
/// variable "GLOAMFALL_LOCK_DIR" overrides it) held with flock until the
/// process ends. ALREADY_EXISTS: another process owns it; ACCESS_DENIED: the
/// file belongs to someone who does not let us open it; `hasHandle` tells
/// whether the file could be opened.
EInstanceLock::TYPE CreateInstanceLock(const char* name, bool* hasHandle);

// ---- volumes ---------------------------------------------------------------

/// Bytes free to the caller on the volume that holds `folder`; false when
/// the query fails.
bool GetFreeBytes(const char* folder, uint64_t& bytes);
/// Creates the last component of `folder` (its parent must exist).
bool CreateFolder(const char* folder);

// ---- message boxes ---------------------------------------------------------

namespace EMessageBox {
enum FLAGS : uint32_t {
    OK = 0,
    OK_CANCEL = 1,
    ICON_ERROR = 0x10,
    ICON_WARNING = 0x30,
};
/// The button pressed.
enum RESULT : int32_t {
    ID_OK = 1,
    ID_CANCEL = 2,
};
} // namespace EMessageBox

typedef int32_t (*MessageBoxHandler)(const char* caption, const char* text, uint32_t flags);

/// Shows a box without owner. With a display it is SDL's modal box; without
/// one the caption and text become one log line and the answer is OK, the
/// box's default button.
int32_t ShowMessageBox(const char* caption, const char* text, uint32_t flags);
/// Replaces how boxes are shown (tests); null goes back to the default.
void SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace platformprocess
