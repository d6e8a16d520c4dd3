#pragma once
// The asset manager for loose assets: source files compiled on demand by the
// outside pack compiler into pack objects under "Assets_<platform>/". It
// knows the game's folders and platform, mounts the compiled-asset folder,
// compares recorded file times or checksums with the current files to decide
// on a rebuild, runs the compiler, and remembers file checksums across runs.
//
// One process-wide instance (AssetManager::Instance). The executable sets the
// game once at start-up; the caches are guarded by their own locks.
#include "enginecore/Export.h"

#include "ksl/string.h"

#include <cstdint>

/// Platform numbers of compiled assets.
namespace EAssetPlatform {
enum TYPE : int32_t {
    PC = 0,
    DURANGO = 4,
    ORBIS = 5,
    LINUX = 6,
};
} // namespace EAssetPlatform

/// "PC", "DURANGO", "ORBIS", "LINUX"; null for any other number.
ENGINE_API const char* GetAssetPlatformName(int32_t platform);

/// A missing file's time.
constexpr int64_t ASSET_TIME_MISSING = -1;

class ENGINE_API AssetManager {
public:
    /// Records a compiled asset's inputs; Close writes the dependency file
    /// and destroys the writer.
    class ENGINE_API AssetInfoWriter {
    public:
        virtual void AddSource(const char* name) = 0;
        virtual void AddUsedFile(const char* name) = 0;
        virtual void AddDependency(const char* name) = 0;
        virtual void AddResVersion(uint32_t typeId, uint32_t version, uint32_t size) = 0;
        virtual void AddMeta(const char* key, const char* value) = 0;
        /// Replaces the first pair of that key, or appends one.
        virtual void SetMeta(const char* key, const char* value) = 0;
        virtual void Close() = 0;

    protected:
        virtual ~AssetInfoWriter();
    };

    /// A dependency file as read. The walks give -1 when they end.
    class ENGINE_API AssetInfoReader {
    public:
        virtual uint32_t GetResPackVersion() const = 0;
        /// 0xFFFFFFFF when the type has no entry.
        virtual uint32_t FindResVersion(uint32_t typeId, uint32_t* size) const = 0;
        virtual uint32_t GetResVersionCount() const = 0;
        virtual void GetResVersion(uint32_t index, uint32_t* typeId, uint32_t* version, uint32_t* size) const = 0;
        virtual int32_t FirstDependency() const = 0;
        virtual int32_t NextDependency(int32_t index, const char** name, int64_t* time) const = 0;
        virtual int32_t FirstUsedFile() const = 0;
        virtual int32_t NextUsedFile(int32_t index, const char** name, int64_t* time) const = 0;
        virtual int32_t FirstSource() const = 0;
        virtual int32_t NextSource(int32_t index, const char** name, int64_t* time) const = 0;
        virtual int32_t FirstMeta() const = 0;
        virtual int32_t NextMeta(int32_t index, const char** key, const char** value) const = 0;
        virtual bool FindMeta(const char* key, const char** value) const = 0;
        virtual void Release() = 0;

    protected:
        virtual ~AssetInfoReader();
    };

    /// The source names of every dependency file of the mounted folders.
    class ENGINE_API AssetsIterator {
    public:
        virtual bool IsValid() const = 0;
        virtual const char* GetName() const = 0;
        virtual void Next() = 0;
        virtual void Release() = 0;

    protected:
        virtual ~AssetsIterator();
    };

    /// Reads and writes the dependency files of one game folder and platform.
    class ENGINE_API IDependencyDatabase {
    public:
        virtual ~IDependencyDatabase();
        virtual bool Init(const char* gameFolder, bool temporaryFolder, int32_t platform) = 0;
        virtual AssetInfoWriter* OpenWriter(const char* source) = 0;
        virtual AssetInfoReader* OpenReader(const char* source) = 0;
        virtual AssetsIterator* CreateIterator() = 0;
        virtual bool Remove(const char* source) = 0;
        /// Relative to the game folder.
        virtual void GetDepFileName(ksl::string& out, const char* source) const = 0;
    };

    /// The process-wide asset manager.
    static AssetManager* Instance();

    virtual ~AssetManager();

    /// Once per process: the game name, the folder that holds the game
    /// folder, the platform. Mounts the compiled-asset folder; true when it
    /// is mounted (or a game was already set).
    virtual bool SetGame(const char* gameName, const char* rootFolder, int32_t platform, bool flag,
                         const char* secondGameName) = 0;
    virtual void SetDataName(const char* name) = 0;
    virtual ksl::string GetDataName() const = 0;
    virtual int32_t GetHostPlatform() const = 0;
    virtual bool SetOption(bool option) = 0;
    /// Null when the database cannot be initialised.
    virtual IDependencyDatabase* CreateDependencyDatabase(int32_t platform) = 0;
    virtual ksl::string GetAssetsParentFolder() const = 0;
    virtual void GetObjectPath(ksl::string& out, const char* source) const = 0;
    virtual void GetSourcePath(ksl::string& out, const char* objectPath) const = 0;
    virtual void GetDependencyFileName(ksl::string& out, const char* source) const = 0;
    virtual bool IsAssetOutdated(const char* source, bool checkUsedFiles) = 0;
    virtual bool IsAssetInfoOutdated(const char* source, bool checkUsedFiles) = 0;
    /// 1 inputs changed, 2 output missing or changed, 3 up to date.
    virtual int32_t CheckAssetChecksums(const char* source) = 0;
    virtual bool SetFileChecksum(const char* name, uint64_t checksum) = 0;
    virtual bool GetFileChecksum(const char* name, uint64_t* checksum, bool force) = 0;
    virtual bool AddFileToChecksum(const char* name, uint64_t* checksum) = 0;
    virtual bool ComputeInputChecksum(const AssetInfoReader* reader, uint64_t* checksum) = 0;
    virtual void UnmangleName(ksl::string& out, const char* name) const = 0;
    virtual void SetBuildMode(int32_t mode) = 0;
    virtual int32_t GetBuildMode() const = 0;
    virtual AssetInfoWriter* OpenAssetInfoWriter(const char* source) = 0;
    virtual AssetInfoReader* OpenAssetInfoReader(const char* source) = 0;
    virtual AssetsIterator* CreateAssetsIterator() = 0;
    virtual bool RemoveAssetInfo(const char* source) = 0;
    virtual bool EnableWriteTimeCache(bool on) = 0;
    /// The file's last write time; ASSET_TIME_MISSING when it does not exist.
    virtual int64_t GetWriteTime(const char* path, bool refresh) = 0;
    /// Starts `program` (an absolute path, or a bare name in the executable's
    /// folder) with the argument words, waits for it and collects its output
    /// when `output` is given. False when it cannot be started or ends with a
    /// non-zero code (stored in `exitCode`).
    virtual bool RunProcess(const char* program, const char* const* arguments, int32_t* exitCode,
                            ksl::string* output) = 0;
    /// Rebuilds the asset with the outside compiler when loose resources are
    /// allowed and it is out of date; true when a build ran and succeeded.
    virtual bool BuildAssetIfNeeded(const char* source, const char* extraText) = 0;
    /// Runs the compiler's update of `source` for a platform.
    virtual bool RebuildAssets(const char* source, int32_t platform, bool parallel, const char* extraText) = 0;
    /// Rewrites the dependency file with fresh times and the input and output
    /// checksums; false when the asset has no dependency information.
    virtual bool StampAssetChecksums(const char* source) = 0;
    virtual void LoadChecksums() = 0;
    virtual void SaveChecksums() = 0;
    virtual void EnableChecksumSaving(bool on) = 0;
    virtual void Shutdown() = 0;
};
