// Chunk headers and the string forms of object records.
#include "enginecore/gameobject/ObjectChunks.h"

#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

#include "ksl/vector.h"

#include <cstdlib>
#include <cstring>

namespace {
struct SOpenChunk {
    uint16_t m_Id;
    uint64_t m_LengthPos;
};
ksl::vector<SOpenChunk>& OpenChunks()
{
    static ksl::vector<SOpenChunk> s_Open;
    return s_Open;
}

bool ReadExact(fs::ifile* file, void* data, uint64_t size) { return file->read(data, size) == size; }

/// Reads the signed 16-bit length of the length-prefixed forms.
bool ReadLength16(fs::ifile* file, int16_t& n)
{
    uint8_t b[2];
    if (!ReadExact(file, b, 2))
        return false;
    n = static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
    return true;
}
} // namespace

void ChunkSaveStart(fs::ifile* file, uint16_t id)
{
    const uint8_t header[2] = {static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8)};
    file->write(header, 2);
    OpenChunks().push_back({id, file->tell()});
    const uint8_t zero[4] = {};
    file->write(zero, 4);
}

void ChunkSaveEnd(fs::ifile* file, uint16_t id)
{
    (void)id;
    ksl::vector<SOpenChunk>& open = OpenChunks();
    if (open.empty()) {
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", "ChunkSaveEnd", "No open chunk to close\n");
        return;
    }
    const SOpenChunk chunk = open.back();
    open.pop_back();
    const uint64_t end = file->tell();
    const uint32_t length = static_cast<uint32_t>(end - chunk.m_LengthPos - 4);
    const uint8_t bytes[4] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                              static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
    file->seek(static_cast<int64_t>(chunk.m_LengthPos), EFSSeek::BEGIN);
    file->write(bytes, 4);
    file->seek(static_cast<int64_t>(end), EFSSeek::BEGIN);
}

int32_t ChunkLoadHeader(fs::ifile* file, uint16_t* id)
{
    uint8_t b[6];
    if (!ReadExact(file, b, 6)) {
        *id = 0;
        return -1;
    }
    *id = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return static_cast<int32_t>(static_cast<uint32_t>(b[2]) | (static_cast<uint32_t>(b[3]) << 8) |
                                (static_cast<uint32_t>(b[4]) << 16) | (static_cast<uint32_t>(b[5]) << 24));
}

uint32_t ChunkOpenCount() { return OpenChunks().size(); }
void ChunkResetStack() { OpenChunks().clear(); }

uint64_t fwritestring(fs::ifile* file, const char* text)
{
    if (text == nullptr)
        text = "";
    return file->write(text, std::strlen(text) + 1);
}

uint64_t fwritestringstl(fs::ifile* file, const ksl::string& text)
{
    return file->write(text.c_str(), text.size() + 1);
}

bool freadstring(fs::ifile* file, char* buffer, int32_t limit)
{
    char c = 1;
    for (int32_t i = 0; i < limit; ++i) {
        if (!ReadExact(file, &c, 1))
            break;
        buffer[i] = c;
        if (c == 0)
            break;
    }
    return c != 0;
}

bool freadstringstl(fs::ifile* file, ksl::string& text)
{
    char c = 1;
    while (ReadExact(file, &c, 1) && c != 0)
        text += c;
    return c != 0;
}

bool freadstring2(fs::ifile* file, char* buffer, int32_t size)
{
    if (size > 0)
        buffer[0] = 0;
    int16_t n = 0;
    if (!ReadLength16(file, n))
        return false;
    if (n < 0) {
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", "freadstring2", "Negative string length %d\n", n);
        return false;
    }
    if (size <= 0) {
        file->seek(n, EFSSeek::CURRENT);
        return false;
    }
    const int32_t take = n < size - 1 ? n : size - 1;
    const uint64_t got = file->read(buffer, static_cast<uint64_t>(take));
    const int32_t stored = got == fs::INVALID_SIZE ? 0 : static_cast<int32_t>(got);
    buffer[stored] = 0;
    if (n > take)
        file->seek(n - take, EFSSeek::CURRENT);
    return false;
}

bool freadstring2alloc(fs::ifile* file, char** text)
{
    *text = nullptr;
    int16_t n = 0;
    if (!ReadLength16(file, n))
        return false;
    if (n < 0) {
        LOG_FUNC(Log::ELevel::ERRR, "CLOG", "freadstring2alloc", "Negative string length %d\n", n);
        return false;
    }
    char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (buffer == nullptr)
        return false;
    if (!ReadExact(file, buffer, static_cast<uint64_t>(n))) {
        std::free(buffer);
        return false;
    }
    buffer[n] = 0;
    *text = buffer;
    return true;
}

bool freadstringstl2(fs::ifile* file, ksl::string& text)
{
    int16_t n = 0;
    if (!ReadLength16(file, n) || n <= 0)
        return false;
    char buffer[0x8000];
    if (!ReadExact(file, buffer, static_cast<uint64_t>(n)))
        return false;
    buffer[n] = 0;
    text = buffer;
    return false;
}
