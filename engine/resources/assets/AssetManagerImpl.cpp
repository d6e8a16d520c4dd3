// The asset manager's game, folders, paths, dependency information and
// out-of-date checks.
#include "AssetManagerImpl.h"

#include "AssetPaths.h"

#include "enginecore/kernel/resources/ResourceTypes.h"
#include "enginecore/resources/ResourceDataPackStructures.h"
#include "vfsys/CommandLine.h"
#include "vfsys/Log.h"
#include "vfsys/fs/FileNames.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/Open.h"

#include <cstring>
#include <strings.h>

namespace assets {
namespace {
/// The add-source flags of a compiled-asset folder: recursive, merged, in
/// memory listing, no listing cache.
constexpr uint32_t ASSET_FOLDER_FLAGS = 79;

bool HasWordAnyCase(const char* text, const char* word)
{
    const size_t n = std::strlen(word);
    for (const char* p = text; *p != '\0'; ++p)
        if (::strncasecmp(p, word, n) == 0)
            return true;
    return false;
}
} // namespace

AssetManagerImpl::AssetManagerImpl()
{
    const char* commandLine = CommandLine::Get();
    if (HasWordAnyCase(commandLine, "/nobuild") || HasWordAnyCase(commandLine, "-nobuild"))
        m_BuildMode = 0;
}

AssetManagerImpl::~AssetManagerImpl() { delete m_Database; }

bool AssetManagerImpl::SetGame(const char* gameName, const char* rootFolder, int32_t platform, bool,
                               const char* secondGameName)
{
    if (!m_GameName.empty())
        return true;
    const std::string name = gameName != nullptr ? gameName : "";
    const std::string root = rootFolder != nullptr ? rootFolder : "";
    const char* platformName = GetAssetPlatformName(platform);
    const std::string platformText = platformName != nullptr ? platformName : "";
    m_TemporaryFolder = fs::does_dir_exist((root + name + "_temp").c_str());
    const std::string suffix = m_TemporaryFolder ? "_temp" : "";
    m_AssetFolder = root + name + "/Assets_" + platformText + suffix + "/";
    m_Platform = platform;
    m_GameName = name;
    m_GameFolder = root + name + "/";
    // The folder up to its last separator before the final one.
    const size_t slash = m_AssetFolder.find_last_of('/', m_AssetFolder.size() - 2);
    m_AssetParentFolder = slash == std::string::npos ? std::string() : m_AssetFolder.substr(0, slash + 1);
    if (!fs::add_source(m_AssetFolder.c_str(), ASSET_FOLDER_FLAGS)) {
        LOG_LINE(Log::ELevel::DEBG, "AssetManager", "Compiled-asset folder '%s' not mounted\n", m_AssetFolder.c_str());
        return false;
    }
    if (secondGameName != nullptr && secondGameName[0] != '\0')
        fs::add_source((root + secondGameName + "/Assets_" + platformText + suffix + "/").c_str(), ASSET_FOLDER_FLAGS);
    delete m_Database;
    m_Database = new CLooseDependencyDatabase();
    return m_Database->Init(m_GameFolder.c_str(), m_TemporaryFolder, m_Platform);
}

void AssetManagerImpl::SetDataName(const char* name) { m_DataName = name != nullptr ? name : ""; }

ksl::string AssetManagerImpl::GetDataName() const { return m_DataName.c_str(); }

bool AssetManagerImpl::SetOption(bool option)
{
    const bool previous = m_Option;
    m_Option = option;
    return previous;
}

AssetManager::IDependencyDatabase* AssetManagerImpl::CreateDependencyDatabase(int32_t platform)
{
    CLooseDependencyDatabase* database = new CLooseDependencyDatabase();
    if (!database->Init(m_GameFolder.c_str(), m_TemporaryFolder, platform)) {
        delete database;
        return nullptr;
    }
    return database;
}

ksl::string AssetManagerImpl::GetAssetsParentFolder() const { return m_AssetParentFolder.c_str(); }

void AssetManagerImpl::GetObjectPath(ksl::string& out, const char* source) const
{
    out = ObjectPath(m_Platform, m_TemporaryFolder, source).c_str();
}

void AssetManagerImpl::GetSourcePath(ksl::string& out, const char* objectPath) const
{
    out = SourcePath(objectPath).c_str();
}

// Without a database (no game set, or its folder could not be mounted) the
// dependency operations answer as for an asset without information.
void AssetManagerImpl::GetDependencyFileName(ksl::string& out, const char* source) const
{
    if (m_Database != nullptr)
        m_Database->GetDepFileName(out, source);
    else
        out = "";
}

AssetManager::AssetInfoWriter* AssetManagerImpl::OpenAssetInfoWriter(const char* source)
{
    return m_Database != nullptr ? m_Database->OpenWriter(source) : nullptr;
}

AssetManager::AssetInfoReader* AssetManagerImpl::OpenAssetInfoReader(const char* source)
{
    return m_Database != nullptr ? m_Database->OpenReader(source) : nullptr;
}

AssetManager::AssetsIterator* AssetManagerImpl::CreateAssetsIterator()
{
    return m_Database != nullptr ? m_Database->CreateIterator() : nullptr;
}

bool AssetManagerImpl::RemoveAssetInfo(const char* source)
{
    return m_Database != nullptr && m_Database->Remove(source);
}

void AssetManagerImpl::UnmangleName(ksl::string& out, const char* name) const
{
    uint32_t flags = 0;
    if (!fs::unmangle_file_name(name != nullptr ? name : "", out, flags))
        out = name != nullptr ? name : "";
}

bool AssetManagerImpl::EnableWriteTimeCache(bool on)
{
    std::lock_guard<std::mutex> lock(m_WriteTimeLock);
    const bool previous = m_WriteTimeCacheOn;
    if (on)
        m_WriteTimes.clear();
    m_WriteTimeCacheOn = on;
    return previous;
}

int64_t AssetManagerImpl::GetWriteTime(const char* path, bool refresh)
{
    const char* name = path != nullptr ? path : "";
    std::lock_guard<std::mutex> lock(m_WriteTimeLock);
    if (!m_WriteTimeCacheOn)
        return fs::write_time(name);
    auto found = m_WriteTimes.find(name);
    if (found == m_WriteTimes.end()) {
        ++m_WriteTimeMisses;
        return m_WriteTimes[name] = fs::write_time(name);
    }
    ++m_WriteTimeHits;
    if (refresh)
        found->second = fs::write_time(name);
    return found->second;
}

uint32_t AssetManagerImpl::ExpectedTypeVersion(uint32_t typeId) const
{
    return GetResourceTypeVersion(typeId, m_Platform);
}

bool AssetManagerImpl::CheckOutdated(const char* source, bool checkUsedFiles, bool checkObject)
{
    AssetInfoReader* reader = OpenAssetInfoReader(source);
    if (reader == nullptr)
        return true;
    bool outdated = reader->GetResPackVersion() != GetRDPMainHeaderVersion();
    for (uint32_t i = 0; !outdated && i < reader->GetResVersionCount(); ++i) {
        uint32_t type = 0;
        uint32_t version = 0;
        reader->GetResVersion(i, &type, &version, nullptr);
        outdated = ExpectedTypeVersion(type) != version;
    }
    if (!outdated && checkObject) {
        ksl::string object;
        GetObjectPath(object, source);
        outdated = GetWriteTime(object.c_str(), false) == ASSET_TIME_MISSING;
    }
    // Sources, then dependencies, then (when asked) used files.
    typedef int32_t (AssetInfoReader::*FirstFn)() const;
    typedef int32_t (AssetInfoReader::*NextFn)(int32_t, const char**, int64_t*) const;
    const struct {
        FirstFn m_First;
        NextFn m_Next;
        bool m_On;
    } walks[] = {{&AssetInfoReader::FirstSource, &AssetInfoReader::NextSource, true},
                 {&AssetInfoReader::FirstDependency, &AssetInfoReader::NextDependency, true},
                 {&AssetInfoReader::FirstUsedFile, &AssetInfoReader::NextUsedFile, checkUsedFiles}};
    for (const auto& walk : walks) {
        if (outdated || !walk.m_On)
            continue;
        for (int32_t i = (reader->*walk.m_First)(); i >= 0 && !outdated;) {
            const char* name = nullptr;
            int64_t recorded = 0;
            i = (reader->*walk.m_Next)(i, &name, &recorded);
            if (name == nullptr)
                break;
            ksl::string file;
            UnmangleName(file, name);
            outdated = fs::compare_time(GetWriteTime(file.c_str(), false), recorded, TIME_TOLERANCE_MS) != 0;
        }
    }
    reader->Release();
    return outdated;
}

bool AssetManagerImpl::IsAssetOutdated(const char* source, bool checkUsedFiles)
{
    return CheckOutdated(source, checkUsedFiles, true);
}

bool AssetManagerImpl::IsAssetInfoOutdated(const char* source, bool checkUsedFiles)
{
    return CheckOutdated(source, checkUsedFiles, false);
}

void AssetManagerImpl::Shutdown()
{
    delete m_Database;
    m_Database = nullptr;
    EnableWriteTimeCache(false);
}

void AssetManagerImpl::ResetForTests()
{
    Shutdown();
    m_Checksums.clear();
    m_ChecksumsDirty = false;
    m_ChecksumSaving = true;
    m_GameName.clear();
    m_DataName.clear();
    m_GameFolder.clear();
    m_AssetFolder.clear();
    m_AssetParentFolder.clear();
    m_WriteTimes.clear();
    m_WriteTimeMisses = m_WriteTimeHits = 0;
    m_Platform = 0;
    m_TemporaryFolder = false;
    m_ComputedChecksums = 0;
}

} // namespace assets

// ---- the public names ----------------------------------------------------------

const char* GetAssetPlatformName(int32_t platform)
{
    switch (platform) {
    case EAssetPlatform::PC: return "PC";
    case EAssetPlatform::DURANGO: return "DURANGO";
    case EAssetPlatform::ORBIS: return "ORBIS";
    case EAssetPlatform::LINUX: return "LINUX";
    default: return nullptr;
    }
}

AssetManager* AssetManager::Instance()
{
    static assets::AssetManagerImpl s_Instance;
    return &s_Instance;
}

AssetManager::~AssetManager() = default;
AssetManager::AssetInfoWriter::~AssetInfoWriter() = default;
AssetManager::AssetInfoReader::~AssetInfoReader() = default;
AssetManager::AssetsIterator::~AssetsIterator() = default;
AssetManager::IDependencyDatabase::~IDependencyDatabase() = default;
