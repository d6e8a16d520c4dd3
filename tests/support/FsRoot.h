#pragma once
// A file system started on a fresh temporary root folder, for tests whose
// fixtures are files: every file the code under test opens by name goes
// through the mounted sources, as in the running program. The file system is
// shut down and the folder removed when the object goes.
#include <cstdint>
#include <filesystem>
#include <string>

#include "TempDir.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/Source.h"

namespace fstest {

class CFsRoot {
public:
    CFsRoot() = default;
    ~CFsRoot() { fs::shutdown(); }
    CFsRoot(const CFsRoot&) = delete;
    CFsRoot& operator=(const CFsRoot&) = delete;

    /// Starts the file system on Root() with the cache folder "out/cache".
    /// False when fs::init refuses (it logs why).
    bool Start(uint32_t flags = FFSAddSourceFlags::RECURSIVE, bool withFallback = false,
               const char* const* keepList = nullptr)
    {
        std::filesystem::create_directories(Root());
        return fs::init(Root().c_str(), flags, "out/cache", withFallback, true, keepList);
    }

    /// The root folder, with a final "/".
    std::string Root() const { return m_Dir / "Root/"; }
    /// A native name below the temporary folder.
    std::string Native(const std::string& relative) const { return m_Dir / relative; }

protected:
    CTempDir m_Dir;
};

} // namespace fstest
