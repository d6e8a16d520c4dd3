#include "vfsys/fs/Chunk.h"

#include "FsLog.h"
#include "vfsys/Log.h"
#include "vfsys/fs/File.h"

namespace fs {

namespace {

// The source name and line under which chunk messages have always appeared.
constexpr const char* kChunkSource = "engine\\filesystem\\chunk";
constexpr int kMatchLine = 56;

void put_le32(uint8_t* out, uint32_t v)
{
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
    out[2] = uint8_t(v >> 16);
    out[3] = uint8_t(v >> 24);
}

uint32_t get_le32(const uint8_t* in)
{
    return uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
}

} // namespace

chunk_save::chunk_save(ifile& file, uint32_t id, uint32_t version) : m_File(file)
{
    uint8_t header[12];
    header[0] = uint8_t(id >> 24);
    header[1] = uint8_t(id >> 16);
    header[2] = uint8_t(id >> 8);
    header[3] = uint8_t(id);
    put_le32(header + 4, version);
    put_le32(header + 8, 0);
    if (m_File.write(header, sizeof(header)) != sizeof(header))
        FS_LOG_ERRR("fs::chunk_save::chunk_save", "Chunk header could not be written (file '%s').\n",
                    m_File.name() != nullptr ? m_File.name() : "");
    m_Start = m_File.tell();
}

chunk_save::~chunk_save()
{
    const uint64_t end = m_File.tell();
    if (m_Start == INVALID_SIZE || end == INVALID_SIZE || end < m_Start || m_Start < 4) {
        FS_LOG_ERRR("fs::chunk_save::~chunk_save", "Chunk length cannot be patched (file '%s').\n",
                    m_File.name() != nullptr ? m_File.name() : "");
        return;
    }
    uint64_t length = end - m_Start;
    if (length > 0xFFFFFFFFull) {
        FS_LOG_ERRR("fs::chunk_save::~chunk_save", "Chunk payload of %llu bytes is too long (file '%s').\n",
                    (unsigned long long)length, m_File.name() != nullptr ? m_File.name() : "");
        length = 0xFFFFFFFFull;
    }
    uint8_t bytes[4];
    put_le32(bytes, uint32_t(length));
    if (!m_File.seek(int64_t(m_Start - 4), EFSSeek::BEGIN) || m_File.write(bytes, 4) != 4)
        FS_LOG_ERRR("fs::chunk_save::~chunk_save", "Chunk length could not be written (file '%s').\n",
                    m_File.name() != nullptr ? m_File.name() : "");
    m_File.seek(int64_t(end), EFSSeek::BEGIN);
}

chunk_load::chunk_load(ifile& file) : m_File(file)
{
    m_HeaderStart = m_File.tell();
    uint8_t header[12];
    const uint64_t got = m_File.read(header, sizeof(header));
    const uint64_t at = m_File.tell();
    const uint64_t size = m_File.length();
    const char* name = m_File.name() != nullptr ? m_File.name() : "";
    if (got != sizeof(header)) {
        FS_LOG_ERRR("fs::chunk_load::chunk_load", "Chunk header could not be read (file '%s').\n", name);
        m_End = at;
        return;
    }
    m_Id = (uint32_t(header[0]) << 24) | (uint32_t(header[1]) << 16) | (uint32_t(header[2]) << 8) | header[3];
    for (int i = 0; i < 4; ++i)
        m_IdText[i] = char(m_Id >> (8 * i));
    m_IdText[4] = '\0';
    m_Version = get_le32(header + 4);
    const uint32_t stored = get_le32(header + 8);
    if (at == INVALID_SIZE) {
        FS_LOG_ERRR("fs::chunk_load::chunk_load", "Chunk position unknown (file '%s').\n", name);
        return;
    }
    // A length that runs past the file would send every later read astray.
    if (size != INVALID_SIZE && (at > size || stored > size - at)) {
        FS_LOG_ERRR("fs::chunk_load::chunk_load",
                    "Chunk '%s' claims %u bytes, but only %llu are left in the file (file '%s').\n", m_IdText, stored,
                    (unsigned long long)(at > size ? 0 : size - at), name);
        m_End = size > at ? size : at;
        return;
    }
    m_Length = stored;
    m_End = at + stored;
    m_Valid = true;
}

chunk_load::~chunk_load() { m_File.seek(int64_t(m_End), EFSSeek::BEGIN); }

void chunk_load::rewind()
{
    if (m_HeaderStart != INVALID_POS)
        m_End = m_HeaderStart;
}

bool chunk_load::match(uint32_t id, uint32_t version, const char* text)
{
    if (m_Valid && id == m_Id && version == m_Version)
        return true;
    if (text == nullptr)
        return false;
    const CLFilterAction::ENUM action = _CLFilter(Log::Label("ERRR"));
    if (action != CLFilterAction::NONE)
        _CLog(Log::ELevel::ERRR, "ERRR", kChunkSource, kMatchLine, action, CLLineMode::CONTINUE_OPEN,
              "%s Unknown data chunk %s_%i\n", text, id_str(), int(version));
    return false;
}

bool chunk_load::is_data_chunk() const
{
    const uint32_t last = m_Id & 0xFF;
    return last >= 'a' && last <= 'z';
}

} // namespace fs
