// Data from the online service: the zipped data archive holds what the
// service sent (zlib streams with a stated unpacked length). The input is
// that length (32 bits, little-endian) and the stream; it is added under a
// name, unpacked into a buffer of the stated length, and opened through the
// archive's in-memory source, whose handle is read to its end.
#include "FuzzSupport.h"

#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/MemZipDir.h"
#include "vfsys/fs/ZippedDataArchive.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietLog();
    if (size < 4)
        return 0;
    // A stated length is a promise of the sender: the buffer is bounded here
    // only to keep the search's memory small.
    const uint32_t unpacked = fuzz::ReadU32(data, size) % (1u << 16);
    std::vector<uint8_t> block(size + 64);
    fs::ZippedDataArchive archive;
    archive.BindArchiveToMemory(block.data(), block.size());
    if (!archive.AddEntry("Level.DAT", data + 4, size - 4, unpacked))
        return 0;
    std::vector<uint8_t> out(unpacked);
    uint32_t length = 0;
    archive.ReadEntryAsZippedData("level.dat", out.data(), out.size(), &length);
    archive.GetEntryUnzippedLength("LEVEL.dat");

    fs::CMemZip_dir source(&archive);
    if (SFsFile* h = source.OpenRead(fs::path("maps/level.dat", true), FFSOpenFlags::NONE)) {
        uint8_t piece[251];
        while (h->Read(piece, sizeof(piece)) == sizeof(piece)) {
        }
        h->Seek(0, EFSSeek::BEGIN);
        h->Read(piece, sizeof(piece));
        fs::close(h);
    }
    archive.RemoveEntry("level.dat");
    archive.UnbindArchiveFromMemory();
    return 0;
}
