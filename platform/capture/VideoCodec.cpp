// Our codecs: "DIB " stores frames uncompressed (24-bit rows, bottom-up), so
// every common player opens the files. Its only state is the quality value
// it was last given, kept so stored codec parameters round-trip.
#include "platformcapture/VideoCodec.h"

#include <atomic>
#include <cstring>

void SBitmapInfoHeader::Store(uint8_t out[40]) const
{
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = uint8_t(v >> (8 * i));
    };
    put32(0, m_Size);
    put32(4, static_cast<uint32_t>(m_Width));
    put32(8, static_cast<uint32_t>(m_Height));
    out[12] = uint8_t(m_Planes);
    out[13] = uint8_t(m_Planes >> 8);
    out[14] = uint8_t(m_BitCount);
    out[15] = uint8_t(m_BitCount >> 8);
    put32(16, m_Compression);
    put32(20, m_SizeImage);
    put32(24, static_cast<uint32_t>(m_XPelsPerMeter));
    put32(28, static_cast<uint32_t>(m_YPelsPerMeter));
    put32(32, m_ClrUsed);
    put32(36, m_ClrImportant);
}

namespace {

constexpr uint32_t HANDLER_DIB = 0x20424944u; ///< "DIB "

void copy_text(char16_t* dst, const char* src, size_t capacity)
{
    size_t i = 0;
    for (; src[i] && i + 1 < capacity; ++i)
        dst[i] = static_cast<char16_t>(src[i]);
    dst[i] = 0;
}

class CUncompressedCodec final : public IVideoCodec {
public:
    CUncompressedCodec()
    {
        m_Info.m_Size = 0x238;
        m_Info.m_Handler = HANDLER_DIB;
        m_Info.m_Type = VIDEO_CODEC_TYPE;
        m_Info.m_Version = 1;
        m_Info.m_VersionIcm = 0x0104;
        copy_text(m_Info.m_Description, "Uncompressed RGB frames", 128);
        copy_text(m_Info.m_Driver, "builtin", 128);
        copy_text(m_Info.m_Name, "DIB", 16);
    }
    const SVideoCodecInfo& GetInfo() const override { return m_Info; }
    bool GetFormat(const SBitmapInfoHeader& in, uint8_t out[44]) override
    {
        if (!Query(in))
            return false;
        SBitmapInfoHeader f = in;
        f.m_Compression = 0;
        f.m_SizeImage = RowBytes(in) * static_cast<uint32_t>(in.m_Height);
        std::memset(out, 0, 44);
        f.Store(out);
        return true;
    }
    bool Query(const SBitmapInfoHeader& in) override
    {
        return in.m_BitCount == 24 && in.m_Compression == 0 && in.m_Width > 0 && in.m_Height > 0 &&
               in.m_Width <= 16384 && in.m_Height <= 16384;
    }
    bool Begin(const SBitmapInfoHeader& in, uint32_t quality, uint32_t) override
    {
        if (!Query(in))
            return false;
        m_Format = in;
        m_Quality = quality;
        m_Started = true;
        return true;
    }
    bool Compress(const uint8_t* frame, size_t size, std::vector<uint8_t>& out, bool& keyFrame) override
    {
        out.clear();
        keyFrame = true;
        if (!m_Started || !frame)
            return false;
        // Rows of a DIB are padded to four bytes.
        const uint32_t tight = static_cast<uint32_t>(m_Format.m_Width) * 3u;
        const uint32_t padded = RowBytes(m_Format);
        const uint32_t rows = static_cast<uint32_t>(m_Format.m_Height);
        if (size < static_cast<size_t>(tight) * rows)
            return false;
        out.resize(static_cast<size_t>(padded) * rows, 0);
        for (uint32_t r = 0; r < rows; ++r)
            std::memcpy(&out[static_cast<size_t>(r) * padded], frame + static_cast<size_t>(r) * tight, tight);
        return true;
    }
    void End() override { m_Started = false; }
    uint32_t GetStateSize() const override { return 4; }
    void GetState(uint8_t* out, uint32_t size) const override
    {
        for (uint32_t i = 0; i < size && i < 4; ++i)
            out[i] = uint8_t(m_Quality >> (8 * i));
    }
    bool SetState(const uint8_t* state, uint32_t size) override
    {
        if (!state || size != 4)
            return false;
        m_Quality = uint32_t(state[0]) | uint32_t(state[1]) << 8 | uint32_t(state[2]) << 16 | uint32_t(state[3]) << 24;
        return true;
    }

private:
    static uint32_t RowBytes(const SBitmapInfoHeader& in)
    {
        return (static_cast<uint32_t>(in.m_Width) * 3u + 3u) & ~3u;
    }

    SVideoCodecInfo m_Info;
    SBitmapInfoHeader m_Format;
    uint32_t m_Quality = 0;
    bool m_Started = false;
};

IVideoCodec* default_chooser(const SBitmapInfoHeader& in, const char*)
{
    return LocateVideoCodec(VIDEO_CODEC_TYPE, in);
}

std::atomic<VideoCodecChooser> g_Chooser{nullptr};

} // namespace

IVideoCodec* OpenVideoCodec(uint32_t type, uint32_t handler)
{
    if (type != VIDEO_CODEC_TYPE)
        return nullptr;
    // Handlers are compared without regard to letter case, as four-character codes are.
    auto lower = [](uint32_t v) {
        uint32_t r = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t c = uint8_t(v >> (8 * i));
            if (c >= 'A' && c <= 'Z')
                c = uint8_t(c - 'A' + 'a');
            r |= uint32_t(c) << (8 * i);
        }
        return r;
    };
    if (lower(handler) == lower(HANDLER_DIB))
        return new CUncompressedCodec();
    return nullptr;
}

IVideoCodec* LocateVideoCodec(uint32_t type, const SBitmapInfoHeader& in)
{
    IVideoCodec* codec = OpenVideoCodec(type, HANDLER_DIB);
    if (codec && !codec->Query(in)) {
        delete codec;
        return nullptr;
    }
    return codec;
}

IVideoCodec* ChooseVideoCodec(const SBitmapInfoHeader& in, const char* title)
{
    VideoCodecChooser chooser = g_Chooser.load();
    return (chooser ? chooser : &default_chooser)(in, title);
}

void SetVideoCodecChooser(VideoCodecChooser chooser) { g_Chooser.store(chooser); }
