#pragma once
// The process-wide asset manager (see LooseAssets.h).
#include "LooseDependencyDatabase.h"

#include "enginecore/resources/LooseAssets.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace assets {

/// One entry of the checksum cache.
struct SChecksumEntry {
    std::string m_Name;
    int64_t m_Time = 0;
    uint64_t m_Checksum = 0;
};

class AssetManagerImpl final : public AssetManager {
public:
    static constexpr const char* CHECKSUM_FILE = "out/build_server_checksums.bin";
    static constexpr uint32_t CHECKSUM_FILE_VERSION = 4;
    static constexpr int64_t TIME_TOLERANCE_MS = 1000;
    static constexpr uint32_t SAVE_EVERY_CHECKSUMS = 3000;

    AssetManagerImpl();
    ~AssetManagerImpl() override;

    bool SetGame(const char* gameName, const char* rootFolder, int32_t platform, bool flag,
                 const char* secondGameName) override;
    void SetDataName(const char* name) override;
    ksl::string GetDataName() const override;
    int32_t GetHostPlatform() const override { return EAssetPlatform::PC; }
    bool SetOption(bool option) override;
    IDependencyDatabase* CreateDependencyDatabase(int32_t platform) override;
    ksl::string GetAssetsParentFolder() const override;
    void GetObjectPath(ksl::string& out, const char* source) const override;
    void GetSourcePath(ksl::string& out, const char* objectPath) const override;
    void GetDependencyFileName(ksl::string& out, const char* source) const override;
    bool IsAssetOutdated(const char* source, bool checkUsedFiles) override;
    bool IsAssetInfoOutdated(const char* source, bool checkUsedFiles) override;
    int32_t CheckAssetChecksums(const char* source) override;
    bool SetFileChecksum(const char* name, uint64_t checksum) override;
    bool GetFileChecksum(const char* name, uint64_t* checksum, bool force) override;
    bool AddFileToChecksum(const char* name, uint64_t* checksum) override;
    bool ComputeInputChecksum(const AssetInfoReader* reader, uint64_t* checksum) override;
    void UnmangleName(ksl::string& out, const char* name) const override;
    void SetBuildMode(int32_t mode) override { m_BuildMode = mode; }
    int32_t GetBuildMode() const override { return m_BuildMode; }
    AssetInfoWriter* OpenAssetInfoWriter(const char* source) override;
    AssetInfoReader* OpenAssetInfoReader(const char* source) override;
    AssetsIterator* CreateAssetsIterator() override;
    bool RemoveAssetInfo(const char* source) override;
    bool EnableWriteTimeCache(bool on) override;
    int64_t GetWriteTime(const char* path, bool refresh) override;
    bool RunProcess(const char* program, const char* const* arguments, int32_t* exitCode, ksl::string* output) override;
    bool BuildAssetIfNeeded(const char* source, const char* extraText) override;
    bool RebuildAssets(const char* source, int32_t platform, bool parallel, const char* extraText) override;
    bool StampAssetChecksums(const char* source) override;
    /// Runs the compiler for one source into its object path.
    bool BuildAsset(const char* source, const char* objectPath, const char* extraText);
    void LoadChecksums() override;
    void SaveChecksums() override;
    void EnableChecksumSaving(bool on) override { m_ChecksumSaving = on; }
    void Shutdown() override;

    /// Entries of the checksum cache (tests).
    size_t GetChecksumCount() const { return m_Checksums.size(); }
    /// Forgets the game and every cache (tests; not thread-safe).
    void ResetForTests();

    /// The compiler's program name, looked for in the executable's folder.
    static constexpr const char* COMPILER = "rpcompiler";

private:
    /// The compiler's leading words ("dn=", "platform=" and the switches).
    std::vector<std::string> CompilerWords(const char* platformName) const;
    bool CheckOutdated(const char* source, bool checkUsedFiles, bool checkObject);
    bool SaveChecksumsLocked();
    uint32_t ExpectedTypeVersion(uint32_t typeId) const;

    std::map<uint64_t, SChecksumEntry> m_Checksums;
    bool m_ChecksumSaving = true;
    bool m_ChecksumsDirty = false;
    std::mutex m_ChecksumLock;
    std::mutex m_WriteTimeLock;
    int32_t m_BuildMode = 1;
    std::string m_GameName;
    std::string m_DataName;
    std::string m_GameFolder;
    std::string m_AssetFolder;
    std::string m_AssetParentFolder;
    bool m_Option = true;
    CLooseDependencyDatabase* m_Database = nullptr;
    std::map<std::string, int64_t> m_WriteTimes;
    bool m_WriteTimeCacheOn = false;
    uint32_t m_WriteTimeMisses = 0;
    uint32_t m_WriteTimeHits = 0;
    int32_t m_Platform = 0;
    bool m_TemporaryFolder = false;
    uint32_t m_ComputedChecksums = 0;
};

} // namespace assets
