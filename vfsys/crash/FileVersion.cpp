// Version check of a file by its fixed version information: the record
// version resources hold (signature 0xFEEF04BD, structure version, then the
// file version as two 32-bit words, most significant first), stored little
// endian at a 4-byte aligned offset. The file is scanned for the first such
// record; anything that cannot be read answers false.
#include "vfsys/AssertReport.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kSignature = 0xFEEF04BDu;
constexpr uint32_t kStructVersion = 0x00010000u;
constexpr size_t kRecordSize = 52;          // 13 words
constexpr size_t kChunk = 64 * 1024;        // scan buffer
constexpr uint64_t kMaxScan = 256ull << 20; // give up past 256 MiB

uint32_t ReadLe32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

/// Finds the record and gives its two version words; false when there is none.
bool ReadFileVersion(std::FILE* file, uint32_t& high, uint32_t& low)
{
    // The buffer keeps the last (record size - 4) bytes of the previous chunk
    // in front, so that a record across a chunk border is still seen.
    static_assert(kChunk % 4 == 0 && (kRecordSize - 4) % 4 == 0, "scan stays 4-byte aligned");
    unsigned char buffer[kRecordSize - 4 + kChunk];
    size_t kept = 0;
    uint64_t scanned = 0;
    while (scanned < kMaxScan) {
        const size_t got = std::fread(buffer + kept, 1, kChunk, file);
        if (got == 0)
            return false;
        scanned += got;
        const size_t available = kept + got;
        for (size_t at = 0; at + kRecordSize <= available; at += 4) {
            if (ReadLe32(buffer + at) == kSignature && ReadLe32(buffer + at + 4) == kStructVersion) {
                high = ReadLe32(buffer + at + 8);
                low = ReadLe32(buffer + at + 12);
                return true;
            }
        }
        if (got < kChunk)
            return false;
        // available is a multiple of 4 here, so the kept tail stays aligned.
        kept = kRecordSize - 4;
        std::memmove(buffer, buffer + available - kept, kept);
    }
    return false;
}

} // namespace

bool FileVersionMatches(const char* path, const char* expected)
{
    if (path == nullptr || expected == nullptr)
        return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    uint32_t high = 0;
    uint32_t low = 0;
    const bool found = ReadFileVersion(file, high, low);
    std::fclose(file);
    if (!found)
        return false;
    char text[260];
    std::snprintf(text, sizeof(text), "%d.%d.%d.%d", int(high >> 16), int(high & 0xFFFF), int(low >> 16),
                  int(low & 0xFFFF));
    return std::strcmp(text, expected) == 0;
}
