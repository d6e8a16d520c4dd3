// Reading and writing of dependency files, and the walk over all of them.
#include "LooseDependencyDatabase.h"

#include "AssetPaths.h"

#include "enginecore/kernel/resources/ResourceTypes.h"
#include "enginecore/resources/ResourceDataPackStructures.h"
#include "vfsys/fs/FileNames.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/Search.h"
#include "vfsys/fs/Source.h"
#include "vfsys/fs/WholeFile.h"
#include "vfsys/script/ParserWrapper.h"
#include "vfsys/script/TCParse.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <set>
#include <vector>


namespace assets {
namespace {
struct SFileEntry {
    std::string m_Name;
    int64_t m_Time = 0;
};
struct SResVersion {
    uint32_t m_Type = 0;
    uint32_t m_Version = 0;
    uint32_t m_Size = 0;
};

/// The record that writers fill and readers hand out.
struct SDepRecord {
    std::vector<SFileEntry> m_Sources;
    std::vector<SFileEntry> m_Dependencies;
    std::vector<SFileEntry> m_UsedFiles;
    std::vector<SResVersion> m_ResVersions;
    std::vector<std::pair<std::string, std::string>> m_Metas;
    int32_t m_Version = DEP_FILE_VERSION;
    uint32_t m_PackVersion = GetRDPMainHeaderVersion();
};

int64_t CurrentTime(const char* name)
{
    ksl::string file;
    AssetManager::Instance()->UnmangleName(file, name);
    return AssetManager::Instance()->GetWriteTime(file.c_str(), false);
}

void AppendFileLines(std::string& out, const char* word, const std::vector<SFileEntry>& entries)
{
    for (const SFileEntry& e : entries) {
        char date[64] = "?";
        char clock[64] = "?";
        if (!fs::get_time_as_str(e.m_Time, date, sizeof(date), clock, sizeof(clock))) {
            std::strcpy(date, "?");
            std::strcpy(clock, "?");
        }
        char time[32];
        std::snprintf(time, sizeof(time), "%" PRIX64, uint64_t(e.m_Time));
        out += std::string(word) + "(\"" + e.m_Name + "\", \"" + time + "\")  // " + date + ", " + clock + "\n";
    }
}

class CLooseDepInfoWriter final : public AssetManager::AssetInfoWriter {
public:
    explicit CLooseDepInfoWriter(std::string path) : m_Path(std::move(path)) {}

    void AddSource(const char* name) override { Add(m_Record.m_Sources, name); }
    void AddUsedFile(const char* name) override { Add(m_Record.m_UsedFiles, name); }
    void AddDependency(const char* name) override { Add(m_Record.m_Dependencies, name); }
    void AddResVersion(uint32_t typeId, uint32_t version, uint32_t size) override
    {
        m_Record.m_ResVersions.push_back({typeId, version, size});
    }
    void AddMeta(const char* key, const char* value) override
    {
        m_Record.m_Metas.emplace_back(key != nullptr ? key : "", value != nullptr ? value : "");
    }
    void SetMeta(const char* key, const char* value) override
    {
        const std::string k = key != nullptr ? key : "";
        for (auto& meta : m_Record.m_Metas)
            if (meta.first == k) {
                meta.second = value != nullptr ? value : "";
                return;
            }
        AddMeta(key, value);
    }
    void Close() override
    {
        std::string text;
        text.reserve(4096);
        char line[64];
        std::snprintf(line, sizeof(line), "Version(%d)\n", int(m_Record.m_Version));
        text += line;
        std::snprintf(line, sizeof(line), "ResPackVersion(%d)\n", int(m_Record.m_PackVersion));
        text += line;
        AppendFileLines(text, "Source", m_Record.m_Sources);
        AppendFileLines(text, "Dependency", m_Record.m_Dependencies);
        AppendFileLines(text, "UsedFile", m_Record.m_UsedFiles);
        for (const SResVersion& r : m_Record.m_ResVersions) {
            std::snprintf(line, sizeof(line), "\", %d, %d)\n", int(r.m_Version), int(r.m_Size));
            text += std::string("ResVersion(\"") + GetResourceTypeName(r.m_Type) + line;
        }
        for (const auto& meta : m_Record.m_Metas)
            text += "Meta(\"" + meta.first + "\",\"" + meta.second + "\")\n";
        text += "\n";
        fs::save_binary_file(text.data(), text.size(), m_Path.c_str());
        delete this;
    }

private:
    void Add(std::vector<SFileEntry>& list, const char* name)
    {
        const char* n = name != nullptr ? name : "";
        list.push_back({n, CurrentTime(n)});
    }

    std::string m_Path;
    SDepRecord m_Record;
};

class CLooseDepInfoReader final : public AssetManager::AssetInfoReader {
public:
    explicit CLooseDepInfoReader(SDepRecord record) : m_Record(std::move(record)) {}

    uint32_t GetResPackVersion() const override { return m_Record.m_PackVersion; }
    uint32_t FindResVersion(uint32_t typeId, uint32_t* size) const override
    {
        for (const SResVersion& r : m_Record.m_ResVersions)
            if (r.m_Type == typeId) {
                if (size != nullptr)
                    *size = r.m_Size;
                return r.m_Version;
            }
        return 0xFFFFFFFFu;
    }
    uint32_t GetResVersionCount() const override { return uint32_t(m_Record.m_ResVersions.size()); }
    void GetResVersion(uint32_t index, uint32_t* typeId, uint32_t* version, uint32_t* size) const override
    {
        if (index >= m_Record.m_ResVersions.size())
            return;
        const SResVersion& r = m_Record.m_ResVersions[index];
        if (typeId != nullptr)
            *typeId = r.m_Type;
        if (version != nullptr)
            *version = r.m_Version;
        if (size != nullptr)
            *size = r.m_Size;
    }
    int32_t FirstDependency() const override { return First(m_Record.m_Dependencies.size()); }
    int32_t NextDependency(int32_t index, const char** name, int64_t* time) const override
    {
        return Next(m_Record.m_Dependencies, index, name, time);
    }
    int32_t FirstUsedFile() const override { return First(m_Record.m_UsedFiles.size()); }
    int32_t NextUsedFile(int32_t index, const char** name, int64_t* time) const override
    {
        return Next(m_Record.m_UsedFiles, index, name, time);
    }
    int32_t FirstSource() const override { return First(m_Record.m_Sources.size()); }
    int32_t NextSource(int32_t index, const char** name, int64_t* time) const override
    {
        return Next(m_Record.m_Sources, index, name, time);
    }
    int32_t FirstMeta() const override { return First(m_Record.m_Metas.size()); }
    int32_t NextMeta(int32_t index, const char** key, const char** value) const override
    {
        if (index < 0 || size_t(index) >= m_Record.m_Metas.size()) {
            if (key != nullptr)
                *key = nullptr;
            if (value != nullptr)
                *value = nullptr;
            return -1;
        }
        if (key != nullptr)
            *key = m_Record.m_Metas[size_t(index)].first.c_str();
        if (value != nullptr)
            *value = m_Record.m_Metas[size_t(index)].second.c_str();
        return index + 1;
    }
    bool FindMeta(const char* key, const char** value) const override
    {
        const std::string k = key != nullptr ? key : "";
        for (const auto& meta : m_Record.m_Metas)
            if (meta.first == k) {
                if (value != nullptr)
                    *value = meta.second.c_str();
                return true;
            }
        return false;
    }
    void Release() override { delete this; }

private:
    static int32_t First(size_t count) { return count > 0 ? 0 : -1; }
    static int32_t Next(const std::vector<SFileEntry>& list, int32_t index, const char** name, int64_t* time)
    {
        if (index < 0 || size_t(index) >= list.size()) {
            if (name != nullptr)
                *name = nullptr;
            if (time != nullptr)
                *time = 0;
            return -1;
        }
        if (name != nullptr)
            *name = list[size_t(index)].m_Name.c_str();
        if (time != nullptr)
            *time = list[size_t(index)].m_Time;
        return index + 1;
    }

    SDepRecord m_Record;
};

class CLooseAssetsDepIterator final : public AssetManager::AssetsIterator {
public:
    CLooseAssetsDepIterator()
    {
        FS_NAME* found = fs::search(nullptr, "*.*_dep", true, false);
        std::set<std::string> seen;
        for (FS_NAME* n = found; n != nullptr; n = n->next)
            if (n->name != nullptr) {
                std::string source = SourcePath(n->name);
                if (seen.insert(source).second)
                    m_Files.push_back(std::move(source));
            }
        fs::free_names(found);
        Derive();
    }
    bool IsValid() const override { return m_Position < m_Files.size(); }
    const char* GetName() const override { return m_Name.c_str(); }
    void Next() override
    {
        if (m_Position < m_Files.size())
            ++m_Position;
        Derive();
    }
    void Release() override { delete this; }

private:
    void Derive() { m_Name = m_Position < m_Files.size() ? m_Files[m_Position] : std::string(); }

    /// Source names, each once: a dependency file seen through several
    /// mounted folders stands for one asset.
    std::vector<std::string> m_Files;
    size_t m_Position = 0;
    std::string m_Name;
};

int32_t IntParam(const CTCPARSE_KEYWORD* k, int index)
{
    const CTCPARSE_PARAM* p = k->GetParam(index);
    return p != nullptr && p->m_Type == ETCParseType::INT ? static_cast<const CTCPARSE_INT*>(p)->m_Value : 0;
}

const char* TextParam(const CTCPARSE_KEYWORD* k, int index)
{
    const CTCPARSE_PARAM* p = k->GetParam(index);
    return p != nullptr && p->m_Type == ETCParseType::STRING ? static_cast<const CTCPARSE_STRING*>(p)->m_Text : nullptr;
}

/// Type id of a long type name (any case), 0 when unknown.
uint32_t TypeIdOfName(const char* name)
{
    for (const SResourceType& t : g_ResourceTypeTable)
        if (::strcasecmp(t.m_InternalName, name) == 0)
            return t.m_TypeId;
    return 0;
}

/// False when the record must be discarded (another format version).
bool ReadEntries(const CTCPARSE_KEYWORD* first, SDepRecord& record)
{
    for (const CTCPARSE_KEYWORD* k = first; k != nullptr; k = k->m_Next) {
        const char* name = k->m_Name;
        if (::strcasecmp(name, "Version") == 0) {
            record.m_Version = IntParam(k, 0);
            if (record.m_Version != DEP_FILE_VERSION)
                return false;
        }
        else if (::strcasecmp(name, "ResPackVersion") == 0)
            record.m_PackVersion = uint32_t(IntParam(k, 0));
        else if (::strcasecmp(name, "Source") == 0 || ::strcasecmp(name, "Dependency") == 0 ||
                 ::strcasecmp(name, "UsedFile") == 0) {
            const char* file = TextParam(k, 0);
            const char* hex = TextParam(k, 1);
            SFileEntry entry{file != nullptr ? file : "", 0};
            unsigned long long time = 0;
            if (hex != nullptr && std::sscanf(hex, "%llX", &time) == 1)
                entry.m_Time = int64_t(time);
            std::vector<SFileEntry>& list = ::strcasecmp(name, "Source") == 0       ? record.m_Sources
                                            : ::strcasecmp(name, "Dependency") == 0 ? record.m_Dependencies
                                                                                    : record.m_UsedFiles;
            list.push_back(entry);
        }
        else if (::strcasecmp(name, "ResVersion") == 0) {
            const char* type = TextParam(k, 0);
            const uint32_t id = type != nullptr && type[0] != '\0' ? TypeIdOfName(type) : 0;
            if (id != 0)
                record.m_ResVersions.push_back({id, uint32_t(IntParam(k, 1)), uint32_t(IntParam(k, 2))});
        }
        else if (::strcasecmp(name, "Meta") == 0) {
            const char* key = TextParam(k, 0);
            const char* value = TextParam(k, 1);
            record.m_Metas.emplace_back(key != nullptr ? key : "", value != nullptr ? value : "");
        }
    }
    return true;
}
} // namespace

bool CLooseDependencyDatabase::Init(const char* gameFolder, bool temporaryFolder, int32_t platform)
{
    const char* folder = gameFolder != nullptr ? gameFolder : "";
    const ksl::string full = fs::full_path(folder);
    m_GameFolder = !full.empty() ? full.c_str() : folder;
    if (!m_GameFolder.empty() && m_GameFolder.back() != '/')
        m_GameFolder += '/';
    m_TemporaryFolder = temporaryFolder;
    m_Platform = platform;
    return true;
}

void CLooseDependencyDatabase::GetDepFileName(ksl::string& out, const char* source) const
{
    out = (ObjectPath(m_Platform, m_TemporaryFolder, source) + "_dep").c_str();
}

std::string CLooseDependencyDatabase::DepFilePath(const char* source) const
{
    return m_GameFolder + ObjectPath(m_Platform, m_TemporaryFolder, source) + "_dep";
}

AssetManager::AssetInfoWriter* CLooseDependencyDatabase::OpenWriter(const char* source)
{
    return new CLooseDepInfoWriter(DepFilePath(source));
}

AssetManager::AssetInfoReader* CLooseDependencyDatabase::OpenReader(const char* source)
{
    const std::string path = DepFilePath(source);
    if (!fs::does_file_exist(path.c_str()))
        return nullptr;
    CTCPARSE_KEYWORD* tree = Parser_GetTreeFromTextFile(path.c_str(), 1);
    if (tree == nullptr)
        return nullptr;
    SDepRecord record;
    const bool ok = ReadEntries(tree, record);
    delete tree;
    return ok ? new CLooseDepInfoReader(std::move(record)) : nullptr;
}

AssetManager::AssetsIterator* CLooseDependencyDatabase::CreateIterator() { return new CLooseAssetsDepIterator(); }

bool CLooseDependencyDatabase::Remove(const char* source) { return fs::rem_file(DepFilePath(source).c_str()); }

} // namespace assets
