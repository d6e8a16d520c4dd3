// The sampled checksum of a native file. Saved checksums of data files were
// made with exactly these samples and strides, so nothing here may change,
// odd parts included: a stride can skip more than it subtracts from the
// remainder, and a short sample ends the sum without counting.
#include "vfsys/fs/WholeFile.h"

#include <cstdlib>
#include <zlib.h>

#include "sources/NativeNames.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/NativeFile.h"

namespace fs {

namespace {

constexpr uint32_t kMaxSample = 65536;

// Adds up to size bytes at the position; false when fewer arrive.
bool add_sample(SFsFile* h, uint8_t* buffer, uint64_t size, uLong& adler)
{
    if (h->Read(buffer, size) != size)
        return false;
    adler = adler32(adler, buffer, uInt(size));
    return true;
}

SFsFile* open_native_read(const char* name)
{
    if (SFsFile* h = open_native(nullptr, name, EFSMode::READ, FFSOpenFlags::NONE))
        return h;
    char onDisk[4096];
    if (detail::resolve_native_case(name, onDisk, sizeof(onDisk), false))
        return open_native(nullptr, onDisk, EFSMode::READ, FFSOpenFlags::NONE);
    return nullptr;
}

} // namespace

bool calc_file_crc(CrcCalcArgs& args)
{
    if (args.m_Name == nullptr || args.m_SampleSize > kMaxSample)
        return false;
    if (args.m_SampleSize == 0)
        args.m_SampleSize = kMaxSample;
    if (args.m_Stride < args.m_SampleSize)
        args.m_Stride = args.m_SampleSize;

    SFsFile* h = open_native_read(args.m_Name);
    if (h == nullptr)
        return false;
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(kMaxSample));
    if (buffer == nullptr) {
        close(h);
        return false;
    }
    const uint64_t length = h->Length();
    args.m_Length = length;
    uLong adler = adler32(0L, Z_NULL, 0);

    uint64_t rest = length == INVALID_SIZE ? 0 : length;
    const uint64_t gap = uint64_t(args.m_Stride) - args.m_SampleSize;
    while (rest != 0) {
        const uint64_t n = rest < args.m_SampleSize ? rest : args.m_SampleSize;
        if (!add_sample(h, buffer, n, adler))
            break;
        rest -= n;
        rest -= rest < gap ? rest : gap;
        if (rest == 0)
            break;
        if (!h->Seek(int64_t(args.m_Stride), EFSSeek::CURRENT))
            break;
    }

    if (args.m_ArchiveTail && length != INVALID_SIZE && length >= 6 && h->Seek(-6, EFSSeek::END)) {
        uint8_t raw[4];
        if (h->Read(raw, 4) == 4) {
            const uint64_t offset =
                uint64_t(raw[0]) | (uint64_t(raw[1]) << 8) | (uint64_t(raw[2]) << 16) | (uint64_t(raw[3]) << 24);
            if (offset < length && h->Seek(int64_t(offset), EFSSeek::BEGIN)) {
                uint64_t tail = length - offset;
                while (tail != 0) {
                    const uint64_t n = tail < kMaxSample ? tail : kMaxSample;
                    if (!add_sample(h, buffer, n, adler))
                        break;
                    tail -= n;
                    if (tail == 0 || !h->Seek(kMaxSample, EFSSeek::CURRENT))
                        break;
                }
            }
        }
    }

    std::free(buffer);
    close(h);
    args.m_Result = uint32_t(adler);
    return true;
}

} // namespace fs
