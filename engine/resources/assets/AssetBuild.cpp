// Building loose assets with the outside compiler, and stamping their
// dependency files with checksums.
#include "AssetManagerImpl.h"

#include "AssetPaths.h"

#include "enginecore/game/Game.h"
#include "enginecore/resources/ResourceLoadingRuntime.h"
#include "vfsys/Log.h"
#include "vfsys/fs/FileNames.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Open.h"
#include "vfsys/fs/Search.h"
#include "vfsys/fs/WholeFile.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace assets {
namespace {
constexpr uint32_t OPEN_CREATE_FOLDERS = 32;

/// The words of an extra compiler text, split at blanks (no shell rules).
void AppendWords(std::vector<std::string>& words, const char* text)
{
    const char* p = text != nullptr ? text : "";
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t')
            ++p;
        const char* begin = p;
        while (*p != '\0' && *p != ' ' && *p != '\t')
            ++p;
        if (p > begin)
            words.emplace_back(begin, p);
    }
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

bool Run(AssetManagerImpl& manager, const std::vector<std::string>& words, int32_t& code)
{
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);
    return manager.RunProcess(AssetManagerImpl::COMPILER, argv.data(), &code, nullptr);
}

void NoGameFatal()
{
    LOG_LINE(Log::ELevel::FATL, "EXIT",
             "Trying to compile resource when no game has been specified. Please verify if application correctly "
             "calls AssetManager::SetGame!\n");
}

/// Logs the compiler's error lines of the first "===== Processing" block.
void LogErrorFile(const std::string& objectPath, const char* source)
{
    const std::string name = objectPath + "_log_err";
    void* data = nullptr;
    uint64_t size = 0;
    if (!fs::load_binary_file(&data, &size, name.c_str()) || data == nullptr || size == 0) {
        std::free(data);
        LOG_LINE(Log::ELevel::ERRR, "AssetManager", "Unable to load errors file '%s'!\n", name.c_str());
        return;
    }
    const std::string text(static_cast<const char*>(data), size_t(size));
    std::free(data);
    LOG_LINE(Log::ELevel::ERRR, "AssetManager", "Building asset '%s' failed with following errors:\n", source);
    const size_t marker = text.find("===== Processing");
    if (marker == std::string::npos)
        return;
    size_t begin = text.find('\n', marker);
    if (begin == std::string::npos)
        return;
    while (begin < text.size() && (text[begin] == '\n' || text[begin] == '\r'))
        ++begin;
    const size_t next = text.find("===== Processing", begin);
    size_t end = next == std::string::npos ? text.size() : text.rfind('\n', next);
    if (end == std::string::npos || end < begin)
        end = begin;
    for (size_t at = begin; at < end;) {
        size_t line = text.find('\n', at);
        if (line == std::string::npos || line > end)
            line = end;
        LOG_LINE(Log::ELevel::ERRR, "AssetManager", "%s\n", text.substr(at, line - at).c_str());
        at = line + 1;
    }
}
} // namespace

std::vector<std::string> AssetManagerImpl::CompilerWords(const char* platformName) const
{
    return {"dn=" + (m_DataName.empty() ? m_GameName : m_DataName),
            std::string("platform=") + (platformName != nullptr ? platformName : ""),
            "/Silent",
            "/SaveDependencies",
            "/Spawned",
            "/NoLogs",
            "/FC-"};
}

bool AssetManagerImpl::BuildAssetIfNeeded(const char* source, const char* extraText)
{
    const CResourceLoadingRuntime* runtime = CResourceLoadingRuntime::Get();
    if (runtime == nullptr || !runtime->LooseResourcesAllowed() || !IsAssetOutdated(source, false))
        return false;
    const std::string object = ObjectPath(EAssetPlatform::PC, m_TemporaryFolder, source);
    fs::rem_file(object.c_str());
    return BuildAsset(source, object.c_str(), extraText);
}

bool AssetManagerImpl::BuildAsset(const char* source, const char* objectPath, const char* extraText)
{
    const char* name = source != nullptr ? source : "";
    ksl::string existing = name;
    if (std::strstr(name, ".mat") != nullptr)
        UnmangleName(existing, name);
    if (!fs::exists(existing.c_str()))
        return false;
    if (m_GameName.empty()) {
        NoGameFatal();
        return false;
    }
    // Opening the object for writing creates its folders; the old file goes.
    if (SFsFile* file = fs::open(objectPath, EFSMode::WRITE, FFSOpenFlags::FLAGS(OPEN_CREATE_FOLDERS)))
        fs::close(file);
    const ksl::string full = fs::full_path(objectPath);
    if (!full.empty())
        std::remove(full.c_str());

    std::vector<std::string> words = CompilerWords("PC");
    words.push_back(name);
    words.push_back(std::string("output=") + objectPath);
    AppendWords(words, extraText);
    int32_t code = 0;
    const bool ok = Run(*this, words, code);
    char codeText[32];
    std::snprintf(codeText, sizeof(codeText), "%d/%xh", int(code), unsigned(code));
    fs::refresh(fs::filename_get_path(objectPath).c_str());
    if (ok)
        return true;
    LOG_LINE(Log::ELevel::ERRR, "AssetManager", "--> REBUILDING: [%s] failed with error %s\n", Joined(words).c_str(),
             codeText);
    const CGame* game = CGame::GetGame();
    if (game != nullptr && game->m_EditorMode == 1)
        LogErrorFile(objectPath, name);
    return false;
}

bool AssetManagerImpl::RebuildAssets(const char* source, int32_t platform, bool parallel, const char* extraText)
{
    if (m_GameName.empty()) {
        NoGameFatal();
        return false;
    }
    std::vector<std::string> words = CompilerWords(GetAssetPlatformName(platform));
    if (parallel)
        words.push_back("/MP");
    words.push_back("-update");
    words.push_back(source != nullptr ? source : "");
    AppendWords(words, extraText);
    int32_t code = 0;
    const bool ok = Run(*this, words, code);
    if (!ok)
        LOG_LINE(Log::ELevel::ERRR, "AssetManager", "--> REBUILDING: [%s] failed with error #%d\n",
                 Joined(words).c_str(), int(code));
    return ok;
}

bool AssetManagerImpl::StampAssetChecksums(const char* source)
{
    AssetInfoReader* reader = OpenAssetInfoReader(source);
    if (reader == nullptr) {
        LOG_LINE(Log::ELevel::WARN, "AssetManager", "No dependency information to stamp for '%s'\n",
                 source != nullptr ? source : "");
        return false;
    }
    AssetInfoWriter* writer = OpenAssetInfoWriter(source);
    const char* name = nullptr;
    for (int32_t i = reader->FirstSource(); i >= 0;) {
        i = reader->NextSource(i, &name, nullptr);
        if (name != nullptr)
            writer->AddSource(name);
    }
    for (int32_t i = reader->FirstUsedFile(); i >= 0;) {
        i = reader->NextUsedFile(i, &name, nullptr);
        if (name != nullptr)
            writer->AddUsedFile(name);
    }
    for (int32_t i = reader->FirstDependency(); i >= 0;) {
        i = reader->NextDependency(i, &name, nullptr);
        if (name != nullptr)
            writer->AddDependency(name);
    }
    for (int32_t i = reader->FirstMeta(); i >= 0;) {
        const char* key = nullptr;
        const char* value = nullptr;
        i = reader->NextMeta(i, &key, &value);
        if (key != nullptr)
            writer->AddMeta(key, value);
    }
    for (uint32_t i = 0; i < reader->GetResVersionCount(); ++i) {
        uint32_t type = 0;
        uint32_t version = 0;
        uint32_t size = 0;
        reader->GetResVersion(i, &type, &version, &size);
        writer->AddResVersion(type, version, size);
    }
    uint64_t input = 0;
    ComputeInputChecksum(reader, &input);
    ksl::string object;
    GetObjectPath(object, source);
    uint64_t output = 0;
    GetFileChecksum(object.c_str(), &output, false);
    char text[32];
    std::snprintf(text, sizeof(text), "%" PRIu64, input);
    writer->SetMeta("input_checksum", text);
    std::snprintf(text, sizeof(text), "%" PRIu64, output);
    writer->SetMeta("output_checksum", text);
    writer->Close();
    reader->Release();
    return true;
}

} // namespace assets
