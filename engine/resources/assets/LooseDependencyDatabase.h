#pragma once
// Dependency files of loose assets: one text file beside each compiled
// object ("<object>_dep") naming its sources, dependencies and used files
// with their times, the resource-type versions it was built for and free
// key/value pairs. The outside compiler writes them too, so the text format
// is fixed in both directions.
#include "enginecore/resources/LooseAssets.h"

#include <string>

namespace assets {

constexpr int32_t DEP_FILE_VERSION = 106;

class CLooseDependencyDatabase final : public AssetManager::IDependencyDatabase {
public:
    bool Init(const char* gameFolder, bool temporaryFolder, int32_t platform) override;
    AssetManager::AssetInfoWriter* OpenWriter(const char* source) override;
    AssetManager::AssetInfoReader* OpenReader(const char* source) override;
    AssetManager::AssetsIterator* CreateIterator() override;
    bool Remove(const char* source) override;
    void GetDepFileName(ksl::string& out, const char* source) const override;

    /// The absolute path of a source's dependency file.
    std::string DepFilePath(const char* source) const;

private:
    std::string m_GameFolder;
    bool m_TemporaryFolder = false;
    int32_t m_Platform = 0;
};

} // namespace assets
