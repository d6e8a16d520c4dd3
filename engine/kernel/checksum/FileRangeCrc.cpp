// Range checksums over engine files.
#include "RangeCrc.h"

#include "vfsys/fs/File.h"

namespace {

class ifile_source {
public:
    explicit ifile_source(fs::ifile& f) : m_File(f) {}
    int64_t length()
    {
        const uint64_t n = m_File.length();
        if (n == fs::INVALID_SIZE || n > static_cast<uint64_t>(INT64_MAX))
            return -1;
        return static_cast<int64_t>(n);
    }
    bool seek(int64_t offset) { return m_File.seek(offset, EFSSeek::BEGIN); }
    std::size_t read(void* out, std::size_t count)
    {
        const uint64_t n = m_File.read(out, count);
        return n == fs::INVALID_SIZE ? 0 : static_cast<std::size_t>(n);
    }

private:
    fs::ifile& m_File;
};

} // namespace

bool FileRangeCrc32(fs::ifile& file, int32_t start, int32_t end, uint32_t* result)
{
    ifile_source src(file);
    return checksum::range_crc<checksum::crc32_kind>(src, start, end, result);
}

bool FileRangeCrc64(fs::ifile& file, int32_t start, int32_t end, uint64_t* result)
{
    ifile_source src(file);
    return checksum::range_crc<checksum::crc64_kind>(src, start, end, result);
}

bool FileCrc64(const char* name, int32_t start, int32_t end, uint64_t* result)
{
    if (name == nullptr)
        return false;
    fs::file f;
    if (!f.open(name, EFSMode::READ, FFSOpenFlags::NONE))
        return false;
    const bool ok = FileRangeCrc64(f, start, end, result);
    f.close();
    return ok;
}
