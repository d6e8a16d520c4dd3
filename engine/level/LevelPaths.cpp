// The level's file names: its path, folder and name, its variable script
// and files beside the level file.
#include "enginecore/level/Level.h"

#include "vfsys/Log.h"
#include "vfsys/fs/FileNames.h"
#include "vfsys/fs/Open.h"

#include <cstdio>
#include <cstring>

namespace {

/// Copies text into a fixed field; an over-long text is refused (the field
/// empties), because a cut path names another file.
template <size_t N>
bool StoreField(char (&field)[N], const char* text, const char* what)
{
    const size_t n = std::strlen(text);
    if (n >= N) {
        LOG_LINE(Log::ELevel::ERRR, "Level", "Level %s is longer than %u characters: %s\n", what, unsigned(N - 1),
                 text);
        field[0] = '\0';
        return false;
    }
    std::memcpy(field, text, n + 1);
    return true;
}

} // namespace

void CLevel::SetLevelPath(const char* path)
{
    if (path == nullptr)
        return;
    // The stored form of a name a source knows; a new file keeps the name given.
    const ksl::string rooted = path[0] != '\0' ? fs::root_path(path) : ksl::string();
    if (!StoreField(m_LevelPath, rooted.empty() ? path : rooted.c_str(), "path")) {
        m_LevelName = "";
        return;
    }
    const char* name = std::strrchr(m_LevelPath, '\\');
    if (name == nullptr)
        name = std::strrchr(m_LevelPath, '/');
    name = name != nullptr ? name + 1 : m_LevelPath;
    m_LevelName = name;
    const char* dot = std::strrchr(name, '.');
    if (dot != nullptr)
        m_LevelName = ksl::string(name, uint32_t(dot - name));
}

void CLevel::SetLevelFolder(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return;
    char folder[FOLDER_SIZE];
    if (fs::extract_path(folder, sizeof(folder), path, false) == nullptr) {
        LOG_LINE(Log::ELevel::ERRR, "Level", "Level folder of %s does not fit %u characters\n", path,
                 unsigned(FOLDER_SIZE - 1));
        m_LevelFolder[0] = '\0';
        return;
    }
    StoreField(m_LevelFolder, folder, "folder");
}

ksl::string CLevel::GetLevelScriptPath() const
{
    if (m_LevelPath[0] == '\0')
        return ksl::string();
    return fs::filename_build_path(m_LevelPath, nullptr, nullptr, ".scr");
}

ksl::string CLevel::BuildLevelFilePath(const char* format, ...) const
{
    char suffix[PATH_SIZE];
    va_list args;
    va_start(args, format);
    const int n = format != nullptr ? std::vsnprintf(suffix, sizeof(suffix), format, args) : 0;
    va_end(args);
    if (n < 0 || uint32_t(n) >= sizeof(suffix)) {
        LOG_FUNC(Log::ELevel::ERRR, "Level", "CLevel::BuildLevelFilePath", "File suffix of level %s is too long\n",
                 m_LevelName.c_str());
        return ksl::string();
    }
    if (format == nullptr)
        suffix[0] = '\0';
    char path[PATH_SIZE];
    const int m = m_LevelFolder[0] != '\0'
                      ? std::snprintf(path, sizeof(path), "%s\\%s%s", m_LevelFolder, m_LevelName.c_str(), suffix)
                      : std::snprintf(path, sizeof(path), "%s%s", m_LevelName.c_str(), suffix);
    if (m < 0 || uint32_t(m) >= sizeof(path)) {
        LOG_FUNC(Log::ELevel::ERRR, "Level", "CLevel::BuildLevelFilePath", "File path of level %s is too long\n",
                 m_LevelName.c_str());
        return ksl::string();
    }
    return ksl::string(path);
}
