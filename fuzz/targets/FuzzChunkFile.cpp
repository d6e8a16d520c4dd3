// Chunk files: walks the input as a file of nested chunks, the way a loader
// does: a data chunk ('a' to 'z' as its last letter) has its payload read
// through the stream format (the letter picks which values), any other holds
// chunks of its own; some are matched and left early.
#include "FuzzSupport.h"

#include "vfsys/fs/Chunk.h"
#include "vfsys/fs/MemFile.h"

#include <vector>

namespace {

void ReadValues(fs::ifile& file, uint32_t letter)
{
    switch (letter % 4) {
    case 0: {
        ksl::string text;
        ksl::wstring wide;
        file >> text >> wide;
        break;
    }
    case 1: {
        ksl::vector<ksl::string> strings;
        file >> strings;
        break;
    }
    case 2: {
        char small[16];
        char16_t wide[16];
        file >> small >> wide;
        char* owned = nullptr;
        file >> owned;
        delete[] owned;
        break;
    }
    default: {
        uint8_t payload[64];
        file.read(payload, sizeof(payload));
        file.get_int();
        file.get_float();
        break;
    }
    }
    file.clear_stream_error();
}

void Walk(fs::ifile& file, uint64_t end, int depth)
{
    while (file.tell() < end) {
        const uint64_t before = file.tell();
        {
            fs::chunk_load chunk(file);
            if (!chunk.is_valid())
                return;
            chunk.match('FUZZ', 1, "fuzz");
            if (chunk.is_data_chunk())
                ReadValues(file, chunk.id() & 0xFF);
            else if (depth < 64)
                Walk(file, file.tell() + chunk.length(), depth + 1);
            if ((chunk.id() & 0xFF) == 'R' && depth == 0)
                chunk.rewind();
        }
        // A rewound chunk leaves the file where it was: the walk ends there.
        if (file.tell() <= before)
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietLog();
    std::vector<uint8_t> block(data, data + size);
    fs::memfile file;
    file.open_from_memory(EFSMode::READ, block.data(), block.size(), false);
    Walk(file, block.size(), 0);
    return 0;
}
