// zlib, LZMA and copy compressors of the pack builder.
#include "Compressors.h"

#include <cstdlib>
#include <cstring>
#include <zlib.h>

extern "C" {
#include <lzma/LzmaEnc.h>
}

namespace {

class SZlibCompressor final : public ICompressor {
public:
    bool Init(uint32_t mode) override
    {
        m_Level = mode == 0 ? 0 : mode == 1 ? 1 : 9;
        return true;
    }
    void Release() override {}
    bool Compress(const void* source, uint32_t sourceLength, void* destination, uint32_t capacity,
                  uint32_t& produced) override
    {
        produced = 0;
        z_stream s;
        std::memset(&s, 0, sizeof(s));
        if (deflateInit(&s, m_Level) != Z_OK)
            return false;
        s.next_in = static_cast<Bytef*>(const_cast<void*>(source));
        s.avail_in = sourceLength;
        s.next_out = static_cast<Bytef*>(destination);
        s.avail_out = capacity;
        const int rc = deflate(&s, Z_FINISH);
        produced = uint32_t(s.total_out);
        deflateEnd(&s);
        return rc == Z_STREAM_END;
    }

private:
    int m_Level = 9;
};

class SLzmaCompressor final : public ICompressor {
public:
    SLzmaCompressor()
    {
        m_Alloc.Alloc = [](void*, size_t size) { return std::malloc(size); };
        m_Alloc.Free = [](void*, void* address) { std::free(address); };
    }
    bool Init(uint32_t mode) override
    {
        m_Mode = mode;
        return true;
    }
    void Release() override {}
    bool Compress(const void* source, uint32_t sourceLength, void* destination, uint32_t capacity,
                  uint32_t& produced) override
    {
        produced = 0;
        CLzmaEncHandle enc = LzmaEnc_Create(&m_Alloc);
        if (enc == nullptr)
            return false;
        CLzmaEncProps props;
        LzmaEncProps_Init(&props);
        props.level = 1;
        props.dictSize = 65536;
        props.lc = 3;
        props.lp = 0;
        props.pb = 2;
        props.writeEndMark = 0;
        props.algo = m_Mode == 2 ? 0 : 1;
        props.numThreads = 1;
        SRes res = LzmaEnc_SetProps(enc, &props);
        SizeT outLen = capacity;
        if (res == SZ_OK)
            res = LzmaEnc_MemEncode(enc, static_cast<Byte*>(destination), &outLen, static_cast<const Byte*>(source),
                                    sourceLength, 0, nullptr, &m_Alloc, &m_Alloc);
        LzmaEnc_Destroy(enc, &m_Alloc, &m_Alloc);
        if (res != SZ_OK)
            return false;
        produced = uint32_t(outLen);
        return true;
    }

private:
    ISzAlloc m_Alloc{};
    uint32_t m_Mode = 2;
};

class SEmptyCompressor final : public ICompressor {
public:
    bool Init(uint32_t) override { return true; }
    void Release() override {}
    bool Compress(const void* source, uint32_t sourceLength, void* destination, uint32_t capacity,
                  uint32_t& produced) override
    {
        produced = sourceLength < capacity ? sourceLength : capacity;
        std::memcpy(destination, source, produced);
        return produced == sourceLength;
    }
};

} // namespace

ICompressor* CreateCompressor(uint32_t method, uint32_t mode)
{
    ICompressor* c = nullptr;
    if (method == 1)
        c = new SZlibCompressor();
    else if (method == 2)
        c = new SLzmaCompressor();
    else
        c = new SEmptyCompressor();
    if (!c->Init(mode)) {
        delete c;
        return nullptr;
    }
    return c;
}

uint64_t CompressBound(uint32_t method, uint64_t length)
{
    if (method == 1)
        return length + (length >> 12) + (length >> 14) + (length >> 25) + 64;
    if (method == 2)
        return length + length / 3 + 256;
    return length;
}
