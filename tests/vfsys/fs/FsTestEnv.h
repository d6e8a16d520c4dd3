#pragma once
// What the tests of the mounted file system share: a capture of the log's
// console lines, a fixture that starts the file system on a fresh root
// folder and shuts it down, and a small source of our own for ordering and
// lifetime tests.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FsRoot.h"
#include "LogCapture.h"
#include "vfsys/Log.h"
#include "vfsys/fs/FileSystem.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Path.h"
#include "vfsys/fs/Search.h"
#include "vfsys/fs/Source.h"

namespace fstest {

/// Collects the console side of the log at DEBG for "FileSystem", lines
/// ending in "\n", with the crash side kept off the console; restores
/// everything when destroyed.
class CFsLog : public testsupport::CLogCapture {
public:
    CFsLog()
        : CLogCapture(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::STRIP_CR |
                          testsupport::FLogCapture::QUIET_CRASH_CONSOLE,
                      "FileSystem", Log::ELevel::DEBG)
    {
    }
    bool Has(const std::string& part) const { return Contains(part); }
};

/// A started file system on <temp>/Root/ (recursive, cache folder
/// "out/cache"); subclasses add files before calling Start.
class CFsFixture : public ::testing::Test, protected CFsRoot {
protected:
    void TearDown() override { fs::shutdown(); }

    void Start(uint32_t flags = FFSAddSourceFlags::RECURSIVE, bool withFallback = false,
               const char* const* keepList = nullptr)
    {
        ASSERT_TRUE(CFsRoot::Start(flags, withFallback, keepList));
    }

    CFsLog m_Log;
};

/// Names of a search result, in order; frees the list.
inline std::vector<std::string> names_of(FS_NAME* list)
{
    std::vector<std::string> out;
    for (FS_NAME* n = list; n != nullptr; n = n->next)
        out.push_back(n->name);
    fs::free_names(list);
    return out;
}

/// A handle over a fixed text.
struct CTextHandle : SFsFile {
    explicit CTextHandle(std::string text) : m_Text(std::move(text)) {}
    uint64_t Read(void* buffer, uint64_t size) override
    {
        const uint64_t n = std::min<uint64_t>(size, m_Text.size() - m_Pos);
        std::memcpy(buffer, m_Text.data() + m_Pos, n);
        m_Pos += n;
        return n;
    }
    uint64_t Write(const void*, uint64_t) override { return fs::INVALID_SIZE; }
    bool Seek(int64_t offset, EFSSeek::TYPE) override
    {
        m_Pos = uint64_t(offset);
        return true;
    }
    uint64_t Length() override { return m_Text.size(); }
    uint64_t Tell() override { return m_Pos; }
    std::string m_Text;
    uint64_t m_Pos = 0;
};

/// A read-only source of a few names held in memory. Its destructor raises a
/// flag so that tests see when the registry lets it go.
class CStubSource : public CFSSource {
public:
    CStubSource(EFSSourceType::TYPE type, const char* key, std::set<std::string> names, bool* destroyed = nullptr)
        : m_Type(type), m_Names(std::move(names)), m_Destroyed(destroyed)
    {
        m_Key.Set(key, nullptr, false);
    }
    ~CStubSource() override
    {
        if (m_Destroyed != nullptr)
            *m_Destroyed = true;
    }
    bool Mount(const fs::path&, uint32_t flags, SFsListingRecord*) override
    {
        m_Flags = flags;
        return true;
    }
    void Clear() override {}
    const fs::path& GetPath() const override { return m_Key; }
    uint32_t GetFlags() const override { return m_Flags; }
    void RefreshDir(const char*) override {}
    void Refresh() override {}
    bool IsWritable() const override { return false; }
    EFSSourceType::TYPE GetType() const override { return m_Type; }
    bool Exists(const fs::path& p) override { return m_Names.count(Full(p)) != 0; }
    fs::path& GetNativePath(fs::path& out, const fs::path& p) override
    {
        out.Release();
        if (Exists(p))
            out.Set(m_Key.PathName(), Full(p).c_str(), false);
        return out;
    }
    fs::path& GetStoredPath(fs::path& out, const fs::path& p) override
    {
        out.Release();
        if (Exists(p))
            out = p;
        return out;
    }
    int64_t GetWriteTime(const fs::path& p) override { return Exists(p) ? 1 : -1; }
    bool SetWriteTime(const fs::path&, int64_t) override { return false; }
    bool IsProtected() const override { return false; }
    bool IsReadOnly(const fs::path& p) override { return Exists(p); }
    bool SetReadOnly(const fs::path&, bool) override { return false; }
    int IsInstalled(const fs::path& p) override { return Exists(p) ? m_Installed : 0; }
    SFsFile* OpenRead(const fs::path& p, FFSOpenFlags::FLAGS) override
    {
        if (!Exists(p))
            return nullptr;
        CTextHandle* h = new CTextHandle("stub:" + Full(p));
        h->m_Source = this;
        return h;
    }
    SFsFile* OpenWrite(const fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    SFsFile* OpenAppend(const fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    SFsFile* OpenReadWrite(const fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    SFsFile* CreateWrite(fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    SFsFile* CreateReadWrite(fs::path&, FFSOpenFlags::FLAGS) override { return nullptr; }
    bool MakeDir(const fs::path&) override { return false; }
    void RemoveDir(const fs::path&) override {}
    bool RemoveFile(const fs::path&) override { return false; }
    FS_NAME* Search(const char*, const char*, bool) override
    {
        FS_NAME* list = nullptr;
        for (const std::string& n : m_Names) {
            FS_NAME* r = new FS_NAME;
            r->name = new char[fs::MAX_PATH_LEN];
            std::snprintf(r->name, fs::MAX_PATH_LEN, "%s", n.c_str());
            r->next = list;
            list = r;
        }
        return list;
    }
    FS_NAME* SearchSubstring(const char*) override { return nullptr; }
    fs::idir* GetDirTree() override { return nullptr; }

    int m_Installed = 2;

private:
    static std::string Full(const fs::path& p) { return std::string(p.PathName()) + p.FileName(); }

    EFSSourceType::TYPE m_Type;
    fs::path m_Key;
    uint32_t m_Flags = 0;
    std::set<std::string> m_Names;
    bool* m_Destroyed;
};

/// Reads a handle to its end and closes it.
inline std::string read_all(SFsFile* h)
{
    std::string text;
    if (h == nullptr)
        return text;
    char buf[256];
    for (;;) {
        const uint64_t n = h->Read(buf, sizeof(buf));
        if (n == 0 || n == fs::INVALID_SIZE)
            break;
        text.append(buf, size_t(n));
    }
    fs::close(h);
    return text;
}

} // namespace fstest
