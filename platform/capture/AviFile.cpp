// AVI writing: headers first (counts patched at the end), then the samples,
// then the index whose offsets count from the "movi" form type.
#include "platformcapture/AviFile.h"

#include <cstring>

namespace {

void put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}
void put16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

constexpr uint32_t AVIF_HASINDEX = 0x10;
constexpr uint32_t AVIIF_KEYFRAME = 0x10;

} // namespace

CAviFile::~CAviFile() { Close(); }

bool CAviFile::Create(const char* path)
{
    m_HasStream = m_HeadersWritten = false;
    m_Index.clear();
    m_Format.clear();
    m_Largest = 0;
    return m_File.Create(path);
}

bool CAviFile::CreateStream(const SAviStreamInfo& info)
{
    if (!m_File.IsOpen() || m_HasStream)
        return false;
    m_Info = info;
    m_HasStream = true;
    return true;
}

bool CAviFile::SetFormat(const void* format, uint32_t size)
{
    if (!m_HasStream || m_HeadersWritten || !format || size < 40 || size > 4096)
        return false;
    const uint8_t* b = static_cast<const uint8_t*>(format);
    const uint32_t declared = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    m_Format.assign(b, b + (declared >= 40 && declared <= size ? declared : 40));
    return true;
}

bool CAviFile::WriteHeaders()
{
    if (m_HeadersWritten)
        return true;
    if (!m_HasStream || m_Format.empty())
        return false;
    int32_t width = 0, height = 0;
    std::memcpy(&width, &m_Format[4], 4);
    std::memcpy(&height, &m_Format[8], 4);
    const uint32_t rate = m_Info.m_Rate ? m_Info.m_Rate : 1;
    bool ok = m_File.BeginChunk(MakeFourCC('R', 'I', 'F', 'F'), MakeFourCC('A', 'V', 'I', ' ')) &&
              m_File.BeginChunk(MakeFourCC('L', 'I', 'S', 'T'), MakeFourCC('h', 'd', 'r', 'l'));
    // Main header.
    ok = ok && m_File.BeginChunk(MakeFourCC('a', 'v', 'i', 'h'));
    std::vector<uint8_t> h;
    put32(h, static_cast<uint32_t>(1000000ull * m_Info.m_Scale / rate));
    put32(h, 0);
    put32(h, 0);
    put32(h, AVIF_HASINDEX);
    m_TotalFramesAt = m_File.Tell() + h.size();
    put32(h, 0); // total frames
    put32(h, 0);
    put32(h, 1);
    m_SuggestedAt[0] = m_File.Tell() + h.size();
    put32(h, 0);
    put32(h, static_cast<uint32_t>(width));
    put32(h, static_cast<uint32_t>(height < 0 ? -height : height));
    for (int i = 0; i < 4; ++i)
        put32(h, 0);
    ok = ok && m_File.Write(h.data(), h.size()) && m_File.EndChunk();
    // Stream list: header, format, name.
    ok = ok && m_File.BeginChunk(MakeFourCC('L', 'I', 'S', 'T'), MakeFourCC('s', 't', 'r', 'l')) &&
         m_File.BeginChunk(MakeFourCC('s', 't', 'r', 'h'));
    h.clear();
    put32(h, m_Info.m_Type);
    put32(h, m_Info.m_Handler);
    put32(h, 0);
    put16(h, 0);
    put16(h, 0);
    put32(h, 0);
    put32(h, m_Info.m_Scale);
    put32(h, rate);
    put32(h, 0);
    m_LengthAt = m_File.Tell() + h.size();
    put32(h, 0); // length
    m_SuggestedAt[1] = m_File.Tell() + h.size();
    put32(h, 0);
    put32(h, m_Info.m_Quality);
    put32(h, 0);
    for (int16_t v : m_Info.m_Frame)
        put16(h, static_cast<uint16_t>(v));
    ok = ok && m_File.Write(h.data(), h.size()) && m_File.EndChunk();
    ok = ok && m_File.BeginChunk(MakeFourCC('s', 't', 'r', 'f')) && m_File.Write(m_Format.data(), m_Format.size()) &&
         m_File.EndChunk();
    if (!m_Info.m_Name.empty())
        ok = ok && m_File.BeginChunk(MakeFourCC('s', 't', 'r', 'n')) &&
             m_File.Write(m_Info.m_Name.c_str(), m_Info.m_Name.size() + 1) && m_File.EndChunk();
    ok = ok && m_File.EndChunk() && m_File.EndChunk(); // strl, hdrl
    ok = ok && m_File.BeginChunk(MakeFourCC('L', 'I', 'S', 'T'), MakeFourCC('m', 'o', 'v', 'i'));
    m_MoviAt = m_File.Tell() - 4;
    m_HeadersWritten = ok;
    return ok;
}

bool CAviFile::WriteSample(uint32_t, const void* data, uint32_t size, bool keyFrame)
{
    if (!data || !WriteHeaders())
        return false;
    const uint32_t id =
        m_Format.size() >= 20 && m_Format[16] == 0 && m_Format[17] == 0 && m_Format[18] == 0 && m_Format[19] == 0
            ? MakeFourCC('0', '0', 'd', 'b')
            : MakeFourCC('0', '0', 'd', 'c');
    const uint64_t at = m_File.Tell();
    if (!m_File.BeginChunk(id) || !m_File.Write(data, size) || !m_File.EndChunk())
        return false;
    m_Index.push_back({static_cast<uint32_t>(at - m_MoviAt), size, keyFrame ? AVIIF_KEYFRAME : 0u});
    if (size > m_Largest)
        m_Largest = size;
    return true;
}

bool CAviFile::Close()
{
    if (!m_File.IsOpen())
        return true;
    bool ok = WriteHeaders();
    if (ok) {
        ok = m_File.EndChunk(); // movi
        ok = ok && m_File.BeginChunk(MakeFourCC('i', 'd', 'x', '1'));
        for (const SIndexEntry& e : m_Index) {
            const uint32_t entry[4] = {MakeFourCC('0', '0', 'd', m_Format[16] == 0 ? 'b' : 'c'), e.m_Flags, e.m_Offset,
                                       e.m_Size};
            for (uint32_t v : entry)
                ok = ok && m_File.WriteU32(v);
        }
        ok = ok && m_File.EndChunk();
        const uint32_t frames = static_cast<uint32_t>(m_Index.size());
        const uint8_t f[4] = {uint8_t(frames), uint8_t(frames >> 8), uint8_t(frames >> 16), uint8_t(frames >> 24)};
        const uint8_t s[4] = {uint8_t(m_Largest), uint8_t(m_Largest >> 8), uint8_t(m_Largest >> 16),
                              uint8_t(m_Largest >> 24)};
        ok = ok && m_File.Patch(m_TotalFramesAt, f, 4) && m_File.Patch(m_LengthAt, f, 4) &&
             m_File.Patch(m_SuggestedAt[0], s, 4) && m_File.Patch(m_SuggestedAt[1], s, 4);
    }
    ok = m_File.Close() && ok;
    m_HasStream = m_HeadersWritten = false;
    return ok;
}
