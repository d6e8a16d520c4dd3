// The zip writer, on minizip.
#include "vfsys/fs/MiniZ.h"

#include <ctime>
#include <new>

#include <zip.h>

#include "FsLog.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Open.h"

namespace MiniZ {

struct SZipWriter {
    zipFile m_Zip = nullptr;
    bool m_Failed = false;
};

SZipWriter* ZipCreate(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    // Created (or emptied) through the file system, so that its sources know
    // the name; then written natively.
    SFsFile* created = fs::open(path, EFSMode::WRITE, FFSOpenFlags::CREATE);
    if (created == nullptr) {
        FS_LOG_ERRR("MiniZ::ZipCreate", "Cannot create '%s'.\n", path);
        return nullptr;
    }
    fs::close(created);
    const ksl::string_base<char> native = fs::full_path(path);
    if (native.empty()) {
        FS_LOG_ERRR("MiniZ::ZipCreate", "No native name for '%s'.\n", path);
        return nullptr;
    }
    SZipWriter* writer = new (std::nothrow) SZipWriter;
    if (writer == nullptr)
        return nullptr;
    writer->m_Zip = zipOpen64(native.c_str(), APPEND_STATUS_CREATE);
    if (writer->m_Zip == nullptr) {
        FS_LOG_ERRR("MiniZ::ZipCreate", "Cannot start a zip writer on '%s'.\n", native.c_str());
        delete writer;
        return nullptr;
    }
    return writer;
}

bool ZipAddData(SZipWriter* writer, const char* name, const void* data, uint32_t size)
{
    if (writer == nullptr || writer->m_Zip == nullptr || writer->m_Failed || name == nullptr || name[0] == '\0' ||
        data == nullptr || size == 0)
        return false;
    zip_fileinfo info{};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr) {
        info.tmz_date.tm_sec = uInt(local.tm_sec);
        info.tmz_date.tm_min = uInt(local.tm_min);
        info.tmz_date.tm_hour = uInt(local.tm_hour);
        info.tmz_date.tm_mday = uInt(local.tm_mday);
        info.tmz_date.tm_mon = uInt(local.tm_mon);
        info.tmz_date.tm_year = uInt(local.tm_year + 1900);
    }
    // Plain (not Zip64) entries: every reader of packs reads them.
    const bool ok = zipOpenNewFileInZip64(writer->m_Zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
                    zipWriteInFileInZip(writer->m_Zip, data, size) == ZIP_OK;
    const bool closed = zipCloseFileInZip(writer->m_Zip) == ZIP_OK;
    if (!ok || !closed) {
        FS_LOG_ERRR("MiniZ::ZipAddData", "Entry '%s' could not be written; the zip is incomplete.\n", name);
        writer->m_Failed = true;
        return false;
    }
    return true;
}

bool ZipClose(SZipWriter* writer)
{
    if (writer == nullptr)
        return false;
    bool ok = !writer->m_Failed;
    if (writer->m_Zip != nullptr && zipClose(writer->m_Zip, nullptr) != ZIP_OK) {
        FS_LOG_ERRR("MiniZ::ZipClose", "The zip directory could not be written.\n");
        ok = false;
    }
    delete writer;
    return ok;
}

Archive& Archive::operator=(Archive&& other) noexcept
{
    if (this != &other) {
        ZipClose(m_Writer);
        m_Writer = other.m_Writer;
        other.m_Writer = nullptr;
    }
    return *this;
}

bool Archive::Create(const char* path)
{
    Close();
    m_Writer = ZipCreate(path);
    return m_Writer != nullptr;
}

bool Archive::AddData(const char* name, const ksl::string_base<char>& text)
{
    return ZipAddData(m_Writer, name, text.c_str(), text.size());
}

bool Archive::Close()
{
    if (m_Writer == nullptr)
        return false;
    const bool ok = ZipClose(m_Writer);
    m_Writer = nullptr;
    return ok;
}

} // namespace MiniZ
