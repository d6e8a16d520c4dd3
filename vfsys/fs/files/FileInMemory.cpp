#include "vfsys/fs/FileInMemory.h"

#include <cstdlib>

#include "FsLog.h"
#include "files/Win32FileHandle.h"
#include "vfsys/fs/Monitor.h"

FileInMemory::FileInMemory(CFSSource* source, void* block, uint64_t size) : m_Block(block)
{
    m_Source = source;
    m_File.open_from_memory(EFSMode::READ, block, block != nullptr ? size : 0, false);
}

FileInMemory::~FileInMemory()
{
    m_File.close();
    std::free(m_Block);
}

uint64_t FileInMemory::Read(void* buffer, uint64_t size)
{
    return m_Block != nullptr ? m_File.read(buffer, size) : fs::INVALID_SIZE;
}

uint64_t FileInMemory::Write(const void*, uint64_t) { return fs::INVALID_SIZE; }

bool FileInMemory::Seek(int64_t offset, EFSSeek::TYPE origin) { return m_File.seek(offset, origin); }

uint64_t FileInMemory::Length() { return m_File.length(); }

uint64_t FileInMemory::Tell() { return m_File.tell(); }

FileInMemory* FileInMemory::LoadNative(const char* name)
{
    Win32FileHandle* h =
        fs::detail::open_native_handle(nullptr, name, fs::detail::native_open_flags(EFSMode::READ, FFSOpenFlags::NONE));
    if (h == nullptr)
        return nullptr;
    fs::monitor_notify(name, EFSMode::READ, FFSOpenFlags::NONE);
    const uint64_t size = h->Length();
    if (size == fs::INVALID_SIZE) {
        delete h;
        return nullptr;
    }
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) {
        FS_LOG_ERRR("FileInMemory::LoadNative", "No memory for the %llu bytes of '%s'.\n", (unsigned long long)size,
                    name);
        delete h;
        return nullptr;
    }
    const uint64_t got = h->Read(block, size);
    delete h;
    if (got != size) {
        FS_LOG_ERRR("FileInMemory::LoadNative", "Read %llu of the %llu bytes of '%s'.\n",
                    (unsigned long long)(got == fs::INVALID_SIZE ? 0 : got), (unsigned long long)size, name);
        std::free(block);
        return nullptr;
    }
    return new FileInMemory(nullptr, block, size);
}
