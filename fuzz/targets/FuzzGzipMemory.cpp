// Gzip memory files: opens the input as a compressed memory file, reads it
// to the end in pieces, checks its CRC, seeks back and forth and reads again.
#include "FuzzSupport.h"

#include "vfsys/fs/MemFile.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietLog();
    // The file never writes to a reading block, but takes it as writable.
    std::vector<uint8_t> block(data, data + size);
    fs::memfile file;
    if (!file.open_from_memory(EFSMode::READ, block.data(), block.size(), true))
        return 0;
    uint8_t piece[509];
    uint64_t total = 0;
    for (;;) {
        const uint64_t got = file.read(piece, sizeof(piece));
        if (got == 0 || got == fs::INVALID_SIZE || total > (64u << 20))
            break;
        total += got;
    }
    file.check_zip_crc();
    file.length();
    file.seek(int64_t(total / 3), EFSSeek::BEGIN);
    file.read(piece, sizeof(piece));
    file.seek(-1, EFSSeek::CURRENT);
    file.read(piece, 1);
    file.seek(0, EFSSeek::BEGIN);
    file.read(piece, sizeof(piece));
    file.close();
    return 0;
}
