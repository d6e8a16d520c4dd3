// zlib, LZMA and copy-through decompressors of pack streams.
#include "Decompressors.h"

#include <cstdlib>
#include <cstring>
#include <zlib.h>

#include "vfsys/Log.h"

extern "C" {
#include <lzma/LzmaDec.h>
}

namespace {

class SZlibDecompressor final : public IDecompressor {
public:
    bool Init(uint32_t) override
    {
        std::memset(&m_Stream, 0, sizeof(m_Stream));
        m_Open = inflateInit(&m_Stream) == Z_OK;
        m_End = false;
        return m_Open;
    }
    void SetInput(const void* data, uint32_t size) override
    {
        m_Stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
        m_Stream.avail_in = size;
    }
    void SetOutput(void* data, uint32_t size) override
    {
        m_Stream.next_out = static_cast<Bytef*>(data);
        m_Stream.avail_out = size;
    }
    bool Decompress(uint32_t& produced) override
    {
        const uInt before = m_Stream.avail_out;
        const uInt inBefore = m_Stream.avail_in;
        const int rc = inflate(&m_Stream, Z_SYNC_FLUSH);
        produced = before - m_Stream.avail_out;
        if (rc == Z_STREAM_END) {
            m_End = true;
            return true;
        }
        if (rc == Z_BUF_ERROR)
            return produced != 0 || inBefore != m_Stream.avail_in || m_Stream.avail_out == 0;
        return rc == Z_OK;
    }
    bool HasInput() const override { return !m_End && m_Stream.avail_in != 0; }
    uint32_t Checksum() const override { return uint32_t(m_Stream.adler); }
    void Release() override
    {
        if (m_Open)
            inflateEnd(&m_Stream);
        m_Open = false;
    }

private:
    z_stream m_Stream{};
    bool m_Open = false;
    bool m_End = false;
};

// Decodes straight into the caller's output, which serves as the decoder's
// dictionary: the whole output is one contiguous destination.
class SLzmaDecompressor final : public IDecompressor {
public:
    SLzmaDecompressor()
    {
        m_Alloc.Alloc = &AllocFn;
        m_Alloc.Free = &FreeFn;
        LzmaDec_Construct(&m_Dec);
    }
    bool Init(uint32_t) override
    {
        static const Byte props[LZMA_PROPS_SIZE] = {0x5D, 0x00, 0x00, 0x01, 0x00};
        if (LzmaDec_AllocateProbs(&m_Dec, props, LZMA_PROPS_SIZE, &m_Alloc) != SZ_OK)
            return false;
        m_Allocated = true;
        return true;
    }
    void SetInput(const void* data, uint32_t size) override
    {
        m_In = static_cast<const Byte*>(data);
        m_InLeft = size;
    }
    void SetOutput(void* data, uint32_t size) override
    {
        m_Dec.dic = static_cast<Byte*>(data);
        m_Dec.dicBufSize = size;
        LzmaDec_Init(&m_Dec);
    }
    bool Decompress(uint32_t& produced) override
    {
        const SizeT before = m_Dec.dicPos;
        SizeT inLen = m_InLeft;
        ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
        const SRes res = LzmaDec_DecodeToDic(&m_Dec, m_Dec.dicBufSize, m_In, &inLen, LZMA_FINISH_ANY, &status);
        produced = uint32_t(m_Dec.dicPos - before);
        m_In += inLen;
        m_InLeft -= uint32_t(inLen);
        if (res != SZ_OK) {
            LOG_LINE(Log::ELevel::ERRR, "ERRR", "LZMA decoder: res=%d, status=%d\n", int(res), int(status));
            return false;
        }
        if (status == LZMA_STATUS_FINISHED_WITH_MARK)
            m_InLeft = 0;
        return true;
    }
    bool HasInput() const override { return m_InLeft != 0; }
    uint32_t Checksum() const override { return 0; }
    void Release() override
    {
        if (m_Allocated)
            LzmaDec_FreeProbs(&m_Dec, &m_Alloc);
        m_Allocated = false;
    }

private:
    static void* AllocFn(void*, size_t size)
    {
        void* p = std::malloc(size);
        if (p == nullptr)
            LOG_LINE(Log::ELevel::ERRR, "ERRR", "LZMA decoder: out of memory for %u bytes\n", unsigned(size));
        return p;
    }
    static void FreeFn(void*, void* address) { std::free(address); }

    ISzAlloc m_Alloc{};
    CLzmaDec m_Dec{};
    bool m_Allocated = false;
    const Byte* m_In = nullptr;
    uint32_t m_InLeft = 0;
};

class SEmptyDecompressor final : public IDecompressor {
public:
    bool Init(uint32_t compressedSize) override
    {
        m_ToCopy = compressedSize;
        return true;
    }
    void SetInput(const void* data, uint32_t size) override
    {
        m_In = static_cast<const uint8_t*>(data);
        m_InLeft = size;
    }
    void SetOutput(void* data, uint32_t size) override
    {
        m_Out = static_cast<uint8_t*>(data);
        m_OutSize = size;
    }
    bool Decompress(uint32_t& produced) override
    {
        uint32_t n = m_InLeft < m_OutSize ? m_InLeft : m_OutSize;
        if (n > m_ToCopy)
            n = m_ToCopy;
        std::memcpy(m_Out, m_In, n);
        m_In += n;
        m_InLeft -= n;
        m_Out += n;
        m_OutSize -= n;
        m_ToCopy -= n;
        produced = n;
        return true;
    }
    bool HasInput() const override { return m_InLeft != 0 && m_ToCopy != 0; }
    uint32_t Checksum() const override { return 0; }
    void Release() override {}

private:
    const uint8_t* m_In = nullptr;
    uint32_t m_InLeft = 0;
    uint8_t* m_Out = nullptr;
    uint32_t m_OutSize = 0;
    uint32_t m_ToCopy = 0;
};

} // namespace

IDecompressor* CreateDecompressor(uint32_t method)
{
    if (method & 2)
        return new SLzmaDecompressor();
    if (method & 1)
        return new SZlibDecompressor();
    return new SEmptyDecompressor();
}

bool DecompressWhole(uint32_t method, const void* in, uint32_t inSize, void* out, uint32_t outSize)
{
    IDecompressor* d = CreateDecompressor(method);
    bool ok = d->Init(inSize);
    uint32_t total = 0;
    if (ok) {
        d->SetInput(in, inSize);
        d->SetOutput(out, outSize);
        while (ok && total < outSize && d->HasInput()) {
            uint32_t produced = 0;
            ok = d->Decompress(produced);
            if (produced == 0)
                break;
            total += produced;
        }
    }
    d->Release();
    delete d;
    return ok && total == outSize;
}
