// The single-instance and free-space guards and the crash-dump callback.
#include "guards/ProcessGuards.h"

#include "platformprocess/Process.h"
#include "vfsys/Log.h"

#include <cstdio>
#include <cstring>

namespace gamehost {
namespace {
FreeSpaceQuery s_FreeSpaceQuery = nullptr;
SDumpSettings s_DumpSettings;

constexpr const char* ALREADY_RUNNING_CAPTION = "Gloamfall Error";
constexpr const char* ALREADY_RUNNING_TEXT = "Gloamfall is already running";
constexpr const char* FREE_SPACE_CAPTION = "Free disk space warning";
constexpr const char* FREE_SPACE_TEXT = "You have insufficient disk space on drive %s\nPlease free up %d MB of disk "
                                        "space and run this game again.";

/// The registry text, or the default when the value is missing or empty.
void ReadText(const char* value, const char* fallback, char* out, size_t size)
{
    if (!platformprocess::ReadRegistryText(REGISTRY_KEY, value, out, size) || out[0] == '\0')
        std::snprintf(out, size, "%s", fallback);
}
} // namespace

bool CheckSingleInstance(const char* commandLine)
{
    bool hasHandle = false;
    const platformprocess::EInstanceLock::TYPE error =
        platformprocess::CreateInstanceLock(INSTANCE_MUTEX_NAME, &hasHandle);
    if (commandLine != nullptr && std::strstr(commandLine, "-ami") != nullptr)
        return true;
    const bool another = (hasHandle && error == platformprocess::EInstanceLock::ALREADY_EXISTS) ||
                         (!hasHandle && error == platformprocess::EInstanceLock::ACCESS_DENIED);
    if (!another)
        return true;
    char caption[260];
    char text[260];
    ReadText("AlreadyRunningCaption", ALREADY_RUNNING_CAPTION, caption, sizeof(caption));
    ReadText("AlreadyRunningText", ALREADY_RUNNING_TEXT, text, sizeof(text));
    platformprocess::ShowMessageBox(caption, text, platformprocess::EMessageBox::ICON_ERROR);
    return false;
}

void SetFreeSpaceQuery(FreeSpaceQuery query) { s_FreeSpaceQuery = query; }

bool IsWarningFormatSafe(const char* format)
{
    if (format == nullptr)
        return false;
    int32_t seen = 0; // 0: none yet, 1: "%s" seen, 2: "%s" then "%d"
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%')
            continue;
        const char next = p[1];
        if (next == '%') {
            ++p;
            continue;
        }
        if (next == 's' && seen == 0)
            seen = 1;
        else if (next == 'd' && seen == 1)
            seen = 2;
        else
            return false; // flags, widths, other conversions, a lone '%' or a wrong order
        ++p;
    }
    return seen == 2;
}

void FormatFreeSpaceWarning(const char* registryFormat, const char* folder, int32_t missingMb, char* out, size_t size)
{
    const char* format = IsWarningFormatSafe(registryFormat) ? registryFormat : FREE_SPACE_TEXT;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    // The format was checked above: one string, then one integer.
    std::snprintf(out, size, format, folder, int(missingMb));
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

bool CheckFreeDiskSpace(const char* folder)
{
    platformprocess::CreateFolder(folder);
    uint64_t bytes = 0;
    const bool known =
        s_FreeSpaceQuery != nullptr ? s_FreeSpaceQuery(folder, bytes) : platformprocess::GetFreeBytes(folder, bytes);
    if (!known)
        return true;
    const uint64_t freeMb = bytes / 1048576u;
    if (freeMb >= FREE_SPACE_MIN_MB)
        return true;
    char caption[1024];
    char format[1024];
    ReadText("FreeDiskSpaceWarningCaption", FREE_SPACE_CAPTION, caption, sizeof(caption));
    ReadText("FreeDiskSpaceWarningText", FREE_SPACE_TEXT, format, sizeof(format));
    int32_t missing = int32_t(FREE_SPACE_MIN_MB - freeMb);
    if (missing < 1)
        missing = 1;
    char text[1024];
    FormatFreeSpaceWarning(format, folder, missing, text, sizeof(text));
    const int32_t pressed = platformprocess::ShowMessageBox(
        caption, text, platformprocess::EMessageBox::ICON_WARNING | platformprocess::EMessageBox::OK_CANCEL);
    return pressed == platformprocess::EMessageBox::ID_CANCEL;
}

SDumpSettings& DumpSettings() { return s_DumpSettings; }

EDumpResult::TYPE CrashDumpCallback(uint32_t code, SCrashPointers* pointers)
{
    if (s_DumpSettings.m_UseDumpWriter)
        WriteFullDump(code, pointers, nullptr, s_DumpSettings.m_FullDump, nullptr);
    return EDumpResult::CONTINUE_SEARCH;
}

} // namespace gamehost
