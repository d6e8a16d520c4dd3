// The WAV file of a sound recording, on our RIFF writer.
#include "enginecore/capture/SoundRecorder.h"

#include "platformcapture/RiffWriter.h"
#include "platformcapture/SoundCapture.h"

CWaveWriter::CWaveWriter() : m_File(new CRiffWriter()) {}

CWaveWriter::~CWaveWriter()
{
    Close();
    delete m_File;
}

int32_t CWaveWriter::Open(const char* name, const SSoundCaptureFormat& f)
{
    if (!name)
        return ESoundCapture::INVALID_ARGUMENT;
    if (!m_File->Create(name))
        return ESoundCapture::IO_FAILED;
    uint8_t fmt[16];
    auto put16 = [&](int at, uint32_t v) {
        fmt[at] = uint8_t(v);
        fmt[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](int at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    put16(0, 1); // PCM
    put16(2, f.m_Channels);
    put32(4, f.m_SamplesPerSecond);
    put32(8, f.m_BytesPerSecond);
    put16(12, f.m_BlockAlign);
    put16(14, f.m_BitsPerSample);
    const bool ok = m_File->BeginChunk(MakeFourCC('R', 'I', 'F', 'F'), MakeFourCC('W', 'A', 'V', 'E')) &&
                    m_File->BeginChunk(MakeFourCC('f', 'm', 't', ' ')) && m_File->Write(fmt, sizeof(fmt)) &&
                    m_File->EndChunk() && m_File->BeginChunk(MakeFourCC('f', 'a', 'c', 't')) &&
                    m_File->WriteU32(0xFFFFFFFFu) && m_File->EndChunk() &&
                    m_File->BeginChunk(MakeFourCC('d', 'a', 't', 'a'));
    if (!ok) {
        m_File->Close();
        return ESoundCapture::IO_FAILED;
    }
    return ESoundCapture::OK;
}

int32_t CWaveWriter::Write(uint32_t count, const uint8_t* bytes, uint32_t* written)
{
    if (!bytes || !written)
        return ESoundCapture::INVALID_ARGUMENT;
    if (!m_File->IsOpen())
        return ESoundCapture::NOT_INITIALISED;
    *written = 0;
    if (!m_File->Write(bytes, count))
        return ESoundCapture::IO_FAILED;
    *written = count;
    return ESoundCapture::OK;
}

int32_t CWaveWriter::Close()
{
    if (!m_File->IsOpen())
        return ESoundCapture::OK;
    bool ok = m_File->EndChunk() && m_File->EndChunk(); // "data", "RIFF"
    const int64_t fact = ok ? m_File->FindChunkData(MakeFourCC('f', 'a', 'c', 't')) : -1;
    const uint8_t zero[4] = {0, 0, 0, 0};
    ok = ok && fact >= 0 && m_File->Patch(static_cast<uint64_t>(fact), zero, 4);
    const bool closed = m_File->Close();
    return ok && closed ? ESoundCapture::OK : ESoundCapture::IO_FAILED;
}
