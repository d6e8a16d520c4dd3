#pragma once
// Builds zip archives byte by byte for the tests, so that every field can be
// made wrong on purpose: stored and raw-deflated entries, folder entries, a
// trailing comment, and the offsets of each record for later patching.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

namespace ziptest {

struct SEntryDesc {
    std::string name;
    std::string data;
    bool deflate = true;
    uint16_t flags = 0;
    uint16_t methodOverride = 0xFFFF; ///< written instead of the real method
};

struct SBuilt {
    std::string bytes;
    std::vector<size_t> localOffsets;
    std::vector<size_t> centralOffsets;
    size_t directoryOffset = 0;
    size_t endOffset = 0;
};

inline void put16(std::string& s, uint16_t v)
{
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}
inline void put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}
inline void patch16(std::string& s, size_t at, uint16_t v)
{
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}
inline void patch32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = char((v >> (8 * i)) & 0xFF);
}

inline std::string raw_deflate(const std::string& data, int level = Z_DEFAULT_COMPRESSION)
{
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline SBuilt build_zip(const std::vector<SEntryDesc>& entries, const std::string& comment = "")
{
    SBuilt b;
    std::string& s = b.bytes;
    struct SCentral {
        uint32_t crc, csize, usize, offset;
        uint16_t method;
    };
    std::vector<SCentral> central;
    for (const SEntryDesc& e : entries) {
        const bool folder = !e.name.empty() && e.name.back() == '/';
        const bool deflated = e.deflate && !folder;
        const std::string payload = deflated ? raw_deflate(e.data) : e.data;
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())));
        const uint16_t method = e.methodOverride != 0xFFFF ? e.methodOverride : uint16_t(deflated ? 8 : 0);
        b.localOffsets.push_back(s.size());
        central.push_back({crc, uint32_t(payload.size()), uint32_t(e.data.size()), uint32_t(s.size()), method});
        put32(s, 0x04034B50);
        put16(s, 20);
        put16(s, e.flags);
        put16(s, method);
        put16(s, 0);
        put16(s, 0);
        put32(s, crc);
        put32(s, uint32_t(payload.size()));
        put32(s, uint32_t(e.data.size()));
        put16(s, uint16_t(e.name.size()));
        put16(s, 0);
        s += e.name;
        s += payload;
    }
    b.directoryOffset = s.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        const SCentral& c = central[i];
        b.centralOffsets.push_back(s.size());
        put32(s, 0x02014B50);
        put16(s, 20);
        put16(s, 20);
        put16(s, entries[i].flags);
        put16(s, c.method);
        put16(s, 0);
        put16(s, 0);
        put32(s, c.crc);
        put32(s, c.csize);
        put32(s, c.usize);
        put16(s, uint16_t(entries[i].name.size()));
        put16(s, 0);
        put16(s, 0);
        put16(s, 0);
        put16(s, 0);
        put32(s, 0);
        put32(s, c.offset);
        s += entries[i].name;
    }
    const size_t dirSize = s.size() - b.directoryOffset;
    b.endOffset = s.size();
    put32(s, 0x06054B50);
    put16(s, 0);
    put16(s, 0);
    put16(s, uint16_t(entries.size()));
    put16(s, uint16_t(entries.size()));
    put32(s, uint32_t(dirSize));
    put32(s, uint32_t(b.directoryOffset));
    put16(s, uint16_t(comment.size()));
    s += comment;
    return b;
}

/// Bytes that compress a little but not much: seeded noise over a small alphabet.
inline std::string sample_data(size_t n, uint32_t seed)
{
    std::string out(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char('a' + (x % 23));
    }
    return out;
}

} // namespace ziptest
