#pragma once
// fs::bfile_win32: a plain native file behind fs::ifile, opened by its native
// name without the mounted sources or the monitor. Positions are 64-bit.
// Move-only, so a descriptor is closed exactly once.
#include "vfsys/Export.h"
#include "vfsys/fs/File.h"
#include "vfsys/fs/FsTypes.h"

namespace fs {

class VFSYS_API bfile_win32 : public ifile {
public:
    bfile_win32();
    bfile_win32(bfile_win32&& other) noexcept;
    bfile_win32& operator=(bfile_win32&& other) noexcept;
    ~bfile_win32() override;

    /// READ: an existing file; WRITE: created or truncated; APPEND: opened or
    /// created, positioned at its end; READ_WRITE: opened or created. An open
    /// file is closed first. False for a name of 260 characters or more.
    bool open(const char* name, EFSMode::TYPE mode, FFSOpenFlags::FLAGS flags) override;
    void close() override;
    uint64_t length() override;
    uint64_t tell() override;
    /// Origins other than CURRENT and END seek from the beginning.
    bool seek(int64_t offset, EFSSeek::TYPE origin) override;
    /// 0 for size 0 without touching the file; INVALID_SIZE on failure.
    uint64_t read(void* buffer, uint64_t size) override;
    uint64_t write(const void* buffer, uint64_t size) override;
    void set_eof() override;
    const char* name() override { return m_Name; }

    bool is_open() const { return m_Fd >= 0; }

private:
    int m_Fd = -1;
    char m_Name[MAX_PATH_LEN];
};

} // namespace fs
