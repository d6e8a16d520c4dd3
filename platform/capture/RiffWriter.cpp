// RIFF chunk writing and the replace-by-rename file write.
#include "platformcapture/RiffWriter.h"

#include <cstring>

CRiffWriter::~CRiffWriter() { Close(); }

bool CRiffWriter::Create(const char* path)
{
    Close();
    m_Failed = false;
    m_File = path ? std::fopen(path, "w+b") : nullptr;
    return m_File != nullptr;
}

bool CRiffWriter::Write(const void* data, size_t size)
{
    if (!m_File || m_Failed)
        return false;
    if (size && std::fwrite(data, 1, size, m_File) != size)
        m_Failed = true;
    return !m_Failed;
}

bool CRiffWriter::WriteU32(uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return Write(b, 4);
}

uint64_t CRiffWriter::Tell() const { return m_File ? static_cast<uint64_t>(std::ftell(m_File)) : 0; }

bool CRiffWriter::BeginChunk(uint32_t id, uint32_t formType)
{
    if (!WriteU32(id))
        return false;
    m_Open.push_back(Tell());
    if (!WriteU32(0))
        return false;
    return formType == 0 || WriteU32(formType);
}

bool CRiffWriter::Patch(uint64_t offset, const void* data, size_t size)
{
    if (!m_File || m_Failed)
        return false;
    if (std::fseek(m_File, static_cast<long>(offset), SEEK_SET) != 0 || std::fwrite(data, 1, size, m_File) != size)
        m_Failed = true;
    if (std::fseek(m_File, 0, SEEK_END) != 0)
        m_Failed = true;
    return !m_Failed;
}

bool CRiffWriter::EndChunk()
{
    if (m_Open.empty())
        return false;
    const uint64_t sizeAt = m_Open.back();
    m_Open.pop_back();
    const uint64_t end = Tell();
    const uint64_t size = end - sizeAt - 4;
    if (size > 0xFFFFFFFFu) {
        m_Failed = true;
        return false;
    }
    const uint32_t s = static_cast<uint32_t>(size);
    const uint8_t b[4] = {uint8_t(s), uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(s >> 24)};
    if (!Patch(sizeAt, b, 4))
        return false;
    if (size & 1) {
        const uint8_t pad = 0;
        return Write(&pad, 1);
    }
    return true;
}

int64_t CRiffWriter::FindChunkData(uint32_t id)
{
    if (!m_File || m_Failed)
        return -1;
    std::fflush(m_File);
    uint8_t head[12];
    if (std::fseek(m_File, 0, SEEK_SET) != 0 || std::fread(head, 1, 12, m_File) != 12 ||
        std::memcmp(head, "RIFF", 4) != 0) {
        std::fseek(m_File, 0, SEEK_END);
        return -1;
    }
    const uint64_t riffEnd =
        8 + (uint64_t(head[4]) | uint64_t(head[5]) << 8 | uint64_t(head[6]) << 16 | uint64_t(head[7]) << 24);
    uint64_t at = 12;
    int64_t found = -1;
    while (at + 8 <= riffEnd) {
        uint8_t ch[8];
        if (std::fseek(m_File, static_cast<long>(at), SEEK_SET) != 0 || std::fread(ch, 1, 8, m_File) != 8)
            break;
        const uint32_t cid = uint32_t(ch[0]) | uint32_t(ch[1]) << 8 | uint32_t(ch[2]) << 16 | uint32_t(ch[3]) << 24;
        const uint64_t size = uint64_t(ch[4]) | uint64_t(ch[5]) << 8 | uint64_t(ch[6]) << 16 | uint64_t(ch[7]) << 24;
        if (cid == id) {
            found = static_cast<int64_t>(at + 8);
            break;
        }
        at += 8 + size + (size & 1);
    }
    std::fseek(m_File, 0, SEEK_END);
    return found;
}

bool CRiffWriter::Close()
{
    if (!m_File)
        return true;
    while (!m_Open.empty())
        EndChunk();
    const bool ok = !m_Failed && std::fclose(m_File) == 0;
    m_File = nullptr;
    return ok;
}
