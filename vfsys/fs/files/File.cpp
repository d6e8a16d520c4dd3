#include "vfsys/fs/File.h"

#include <utility>

#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/Open.h"

namespace fs {

file::file(file&& other) noexcept : ifile(std::move(other)), m_Handle(other.m_Handle) { other.m_Handle = nullptr; }

file& file::operator=(file&& other) noexcept
{
    if (this != &other) {
        close();
        ifile::operator=(std::move(other));
        m_Handle = other.m_Handle;
        other.m_Handle = nullptr;
    }
    return *this;
}

file::~file() { close(); }

bool file::open(const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags)
{
    close();
    m_Handle = fs::open(name, mode, flags);
    return m_Handle != nullptr;
}

bool file::open_from_handle(SFsFile* handle)
{
    if (handle != m_Handle)
        close();
    m_Handle = handle;
    return true;
}

SFsFile* file::release_handle()
{
    SFsFile* h = m_Handle;
    m_Handle = nullptr;
    return h;
}

void file::close()
{
    delete m_Handle;
    m_Handle = nullptr;
}

uint64_t file::length() { return m_Handle != nullptr ? m_Handle->Length() : INVALID_SIZE; }
uint64_t file::tell() { return m_Handle != nullptr ? m_Handle->Tell() : INVALID_SIZE; }

bool file::seek(int64_t offset, EFSSeek::TYPE origin) { return m_Handle != nullptr && m_Handle->Seek(offset, origin); }

uint64_t file::read(void* buffer, uint64_t size)
{
    return m_Handle != nullptr ? m_Handle->Read(buffer, size) : INVALID_SIZE;
}

uint64_t file::write(const void* buffer, uint64_t size)
{
    return m_Handle != nullptr ? m_Handle->Write(buffer, size) : INVALID_SIZE;
}

void file::set_eof()
{
    if (m_Handle != nullptr)
        m_Handle->SetEof();
}

const char* file::name() { return m_Handle != nullptr ? m_Handle->m_Name.c_str() : nullptr; }

} // namespace fs
