// Memory and vector files, plain and in the gzip format.
#include "vfsys/fs/MemFile.h"
#include "vfsys/fs/VectorFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes_of(const ksl::vector<uint8_t>& v) { return std::vector<uint8_t>(v.begin(), v.end()); }

ksl::vector<uint8_t> gzip_of(const std::string& text)
{
    ksl::vector<uint8_t> store;
    fs::vectorfile f;
    EXPECT_TRUE(f.open_from_memory(EFSMode::WRITE, store, true));
    EXPECT_EQ(f.write(text.data(), text.size()), text.size());
    f.close();
    return store;
}

TEST(MemFile, WritesStopAtCapacity)
{
    uint8_t block[100];
    fs::memfile f;
    ASSERT_TRUE(f.open_from_memory(EFSMode::WRITE, block, sizeof(block), false));
    const std::vector<uint8_t> data(100, 7);
    EXPECT_EQ(f.write(data.data(), 100), 100u);
    EXPECT_EQ(f.write(data.data(), 1), 0u);
    EXPECT_EQ(f.length(), 100u);

    // A write that crosses the end stores what fits.
    fs::memfile g;
    ASSERT_TRUE(g.open_from_memory(EFSMode::WRITE, block, sizeof(block), false));
    g.write(data.data(), 90);
    EXPECT_EQ(g.write(data.data(), 20), 10u);
}

TEST(MemFile, SeekAndReadBounds)
{
    char block[] = "0123456789";
    fs::memfile f;
    ASSERT_TRUE(f.open_from_memory(EFSMode::READ, block, 10, false));
    EXPECT_FALSE(f.seek(11, EFSSeek::BEGIN)); // beyond the size fails
    EXPECT_FALSE(f.seek(-1, EFSSeek::BEGIN));
    EXPECT_FALSE(f.seek(0, EFSSeek::TYPE(7)));
    EXPECT_TRUE(f.seek(-3, EFSSeek::END));
    char out[8] = {};
    EXPECT_EQ(f.read(out, 8), 3u);
    EXPECT_STREQ(out, "789");
    EXPECT_TRUE(f.eof());
    EXPECT_EQ(f.read(out, 8), 0u);
    EXPECT_TRUE(f.seek(2, EFSSeek::BEGIN));
    EXPECT_TRUE(f.seek(2, EFSSeek::CURRENT));
    EXPECT_EQ(f.tell(), 4u);
    EXPECT_FALSE(f.open("x", EFSMode::READ, FFSOpenFlags::NONE));
    EXPECT_EQ(f.name(), nullptr);
    EXPECT_FALSE(f.init(EFSMode::APPEND, false));
}

TEST(VectorFile, SeekPastTheEndGrowsWithZeros)
{
    ksl::vector<uint8_t> v;
    v.push_back(9);
    fs::vectorfile f;
    ASSERT_TRUE(f.open_from_memory(EFSMode::WRITE, v, false));
    EXPECT_TRUE(f.seek(10, EFSSeek::END));
    EXPECT_EQ(v.size(), 11u);
    EXPECT_EQ(bytes_of(v), (std::vector<uint8_t>{9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const uint8_t b = 5;
    f.write(&b, 1);
    EXPECT_EQ(v.size(), 12u);
    EXPECT_TRUE(f.seek(1, EFSSeek::BEGIN));
    f.set_eof();
    EXPECT_EQ(v.size(), 1u);
    EXPECT_FALSE(f.seek(-1, EFSSeek::BEGIN));
}

TEST(GzipBufferFile, ExactBytesOfAbc)
{
    const ksl::vector<uint8_t> store = gzip_of("abc");
    const std::vector<uint8_t> expected = {
        0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B, // header, system 11
        0x4B, 0x4C, 0x4A, 0x06, 0x00,                               // raw deflate of "abc"
        0xC2, 0x41, 0x24, 0x35,                                     // CRC-32, low byte first
        0x03, 0x00, 0x00, 0x00,                                     // length
    };
    EXPECT_EQ(bytes_of(store), expected);
}

TEST(GzipBufferFile, ReadBackAndCheckCrc)
{
    ksl::vector<uint8_t> store = gzip_of("abc");
    fs::vectorfile f;
    ASSERT_TRUE(f.open_from_memory(EFSMode::READ, store, true));
    EXPECT_TRUE(f.is_zipped());
    char out[8] = {};
    EXPECT_EQ(f.read(out, 2), 2u);
    EXPECT_TRUE(f.check_zip_crc());
    EXPECT_EQ(f.tell(), 2u); // position unchanged
    EXPECT_EQ(f.read(out + 2, 6), 1u);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(f.zip_error(), Z_STREAM_END);
    EXPECT_EQ(f.read(out, 1), 0u);
}

TEST(GzipBufferFile, DamageIsReportedNotReturnedAsGood)
{
    const ksl::vector<uint8_t> good = gzip_of("abc");
    struct Case {
        const char* what;
        size_t flip;     // index of a byte to flip, or npos
        size_t truncate; // bytes to keep
    };
    const size_t none = size_t(-1);
    const Case cases[] = {
        {"CRC byte flipped", 16, none},
        {"deflate byte flipped", 11, none},
        {"trailer cut", none, 17},
        {"deflate data cut", none, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ksl::vector<uint8_t> store = good;
        if (c.flip != none)
            store[uint32_t(c.flip)] ^= 0x40;
        if (c.truncate != none)
            store.resize(uint32_t(c.truncate));
        const auto check = [](fs::izipped_buffer_file& f) {
            EXPECT_FALSE(f.check_zip_crc());
            char out[16] = {};
            const uint64_t r = f.read(out, sizeof(out));
            EXPECT_EQ(r, fs::INVALID_SIZE);
            EXPECT_EQ(f.read(out, sizeof(out)), 0u); // stays failed
            EXPECT_FALSE(f.seek(0, EFSSeek::BEGIN));
        };
        fs::vectorfile copied;
        ASSERT_TRUE(copied.open_from_memory(EFSMode::READ, store, true));
        check(copied);
        fs::memfile lent;
        ASSERT_TRUE(lent.open_from_memory(EFSMode::READ, store.data(), store.size(), true));
        check(lent);
    }
}

TEST(GzipBufferFile, PlainDataIsNotAGzipStream)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"plain text", {'h', 'e', 'l', 'l', 'o'}},
        {"empty", {}},
        {"magic only", {0x1F, 0x8B}},
        {"bad method", {0x1F, 0x8B, 0x07, 0x00, 0, 0, 0, 0, 0, 0}},
        {"reserved flag", {0x1F, 0x8B, 0x08, 0x20, 0, 0, 0, 0, 0, 0}},
        {"header cut", {0x1F, 0x8B, 0x08, 0x00, 0, 0}},
        {"name never ends", {0x1F, 0x8B, 0x08, 0x08, 0, 0, 0, 0, 0, 0, 'n', 'a'}},
        {"extra field past the end", {0x1F, 0x8B, 0x08, 0x04, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> copy = c.bytes;
        fs::memfile f;
        EXPECT_FALSE(f.open_from_memory(EFSMode::READ, copy.data(), copy.size(), true));
        EXPECT_FALSE(f.is_zipped());
        EXPECT_EQ(f.tell(), 0u);
        std::vector<uint8_t> out(copy.size() + 1);
        EXPECT_EQ(f.read(out.data(), out.size()), copy.size()); // the plain bytes
    }
}

TEST(GzipBufferFile, HeaderWithNameAndOtherFields)
{
    // Build a stream with zlib's own gzip writer, carrying a name, an extra
    // field, a comment and a header CRC.
    const std::string text = "payload text";
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    gz_header head{};
    char name[] = "file.txt";
    char comment[] = "a comment";
    unsigned char extra[] = {1, 2, 3};
    head.name = reinterpret_cast<Bytef*>(name);
    head.comment = reinterpret_cast<Bytef*>(comment);
    head.extra = extra;
    head.extra_len = sizeof(extra);
    head.hcrc = 1;
    ASSERT_EQ(deflateSetHeader(&z, &head), Z_OK);
    std::vector<uint8_t> gz(256);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = gz.data();
    z.avail_out = uInt(gz.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    gz.resize(z.total_out);
    deflateEnd(&z);

    fs::memfile f;
    ASSERT_TRUE(f.open_from_memory(EFSMode::READ, gz.data(), gz.size(), true));
    std::string out(64, '\0');
    EXPECT_EQ(f.read(out.data(), out.size()), text.size());
    out.resize(text.size());
    EXPECT_EQ(out, text);
    EXPECT_EQ(f.zip_error(), Z_STREAM_END);
}

TEST(GzipBufferFile, LargeDataSeeksBothWays)
{
    std::mt19937 rng(7);
    std::string text(300000, '\0');
    for (char& ch : text)
        ch = char('a' + rng() % 7);
    ksl::vector<uint8_t> store = gzip_of(text);

    // zlib itself reads what we wrote.
    std::string viaZlib(text.size(), '\0');
    z_stream z{};
    ASSERT_EQ(inflateInit2(&z, 16 + MAX_WBITS), Z_OK);
    z.next_in = store.data();
    z.avail_in = store.size();
    z.next_out = reinterpret_cast<Bytef*>(viaZlib.data());
    z.avail_out = uInt(viaZlib.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    inflateEnd(&z);
    EXPECT_EQ(viaZlib, text);

    // The vector file copies the stored bytes through the stream's buffer,
    // the memory file lends its block to inflate in place.
    const auto check = [&](fs::izipped_buffer_file& f) {
        const uint64_t afterHeader = f.length_zipped(); // compressed bytes passed so far
        EXPECT_GE(afterHeader, 10u);
        EXPECT_LE(afterHeader, store.size());
        ASSERT_TRUE(f.seek(200000, EFSSeek::BEGIN));
        EXPECT_GT(f.length_zipped(), afterHeader);
        EXPECT_LE(f.length_zipped(), store.size());
        char buf[16];
        ASSERT_EQ(f.read(buf, 16), 16u);
        EXPECT_EQ(std::string(buf, 16), text.substr(200000, 16));
        ASSERT_TRUE(f.seek(-100016, EFSSeek::CURRENT)); // backwards: rewind and inflate again
        EXPECT_EQ(f.tell(), 100000u);
        ASSERT_EQ(f.read(buf, 16), 16u);
        EXPECT_EQ(std::string(buf, 16), text.substr(100000, 16));
        EXPECT_FALSE(f.seek(0, EFSSeek::END));
        EXPECT_TRUE(f.check_zip_crc());
        EXPECT_EQ(f.tell(), 100016u);
        std::string rest(text.size(), '\0');
        EXPECT_EQ(f.read(rest.data(), rest.size()), text.size() - 100016);
        EXPECT_EQ(f.length_zipped(), store.size());
    };
    {
        SCOPED_TRACE("vector file");
        fs::vectorfile f;
        ASSERT_TRUE(f.open_from_memory(EFSMode::READ, store, true));
        check(f);
    }
    {
        SCOPED_TRACE("memory file");
        fs::memfile f;
        ASSERT_TRUE(f.open_from_memory(EFSMode::READ, store.data(), store.size(), true));
        check(f);
    }
}

TEST(GzipBufferFile, WritingSeekFillsZerosAndStreamHasOneDirection)
{
    ksl::vector<uint8_t> store;
    {
        fs::vectorfile f;
        ASSERT_TRUE(f.open_from_memory(EFSMode::WRITE, store, true));
        f.write("ab", 2);
        EXPECT_TRUE(f.seek(5, EFSSeek::BEGIN));
        EXPECT_EQ(f.tell(), 5u);
        EXPECT_FALSE(f.seek(1, EFSSeek::BEGIN)); // no going back while writing
        f.write("c", 1);
        char out[4];
        EXPECT_EQ(f.read(out, 1), 0u); // a writing stream does not read
        EXPECT_TRUE(f.finish());
        EXPECT_TRUE(f.finish()); // the trailer is written once
    }
    fs::vectorfile r;
    ASSERT_TRUE(r.open_from_memory(EFSMode::READ, store, true));
    char out[8] = {};
    EXPECT_EQ(r.read(out, 8), 6u);
    EXPECT_EQ(std::string(out, 6), std::string("ab\0\0\0c", 6));
}

TEST(GzipBufferFile, MemFileTooSmallForTheStream)
{
    uint8_t block[16];
    fs::memfile f;
    ASSERT_TRUE(f.open_from_memory(EFSMode::WRITE, block, sizeof(block), true));
    const std::string text(1000, 'z');
    f.write(text.data(), text.size());
    EXPECT_FALSE(f.finish()); // 10 + deflate data + 8 do not fit 16 bytes
    uint8_t tiny[4];
    fs::memfile g;
    EXPECT_FALSE(g.open_from_memory(EFSMode::WRITE, tiny, sizeof(tiny), true)); // not even the header
    EXPECT_FALSE(g.is_zipped());
}

TEST(GzipBufferFile, MovesTransferTheStream)
{
    ksl::vector<uint8_t> store;
    fs::vectorfile a;
    ASSERT_TRUE(a.open_from_memory(EFSMode::WRITE, store, true));
    a.write("xyz", 3);
    fs::vectorfile b(std::move(a));
    EXPECT_FALSE(a.is_zipped());
    b.close();
    a.close(); // nothing left to finish twice
    EXPECT_EQ(store.size(), 23u);
}

// Every prefix of a gzip stream: a read either fails or returns exactly the
// original bytes; damaged data is never handed out as good.
TEST(GzipBufferFile, EveryTruncationFailsOrReadsTrue)
{
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += std::to_string(i * 7919) + ",";
    const ksl::vector<uint8_t> full = gzip_of(text);
    for (uint32_t keep = 0; keep <= full.size(); ++keep) {
        SCOPED_TRACE(keep);
        std::vector<uint8_t> store(full.begin(), full.begin() + keep);
        fs::memfile f;
        const bool zipped = f.open_from_memory(EFSMode::READ, store.data(), store.size(), true);
        if (!zipped)
            continue; // header cut: the file stays plain
        std::string out(text.size() + 16, '\0');
        uint64_t total = 0;
        bool failed = false;
        for (;;) {
            const uint64_t n = f.read(out.data() + total, 100);
            if (n == fs::INVALID_SIZE) {
                failed = true;
                break;
            }
            if (n == 0)
                break;
            total += n;
        }
        if (keep < full.size()) {
            EXPECT_TRUE(failed);
            EXPECT_FALSE(f.check_zip_crc());
        }
        else {
            EXPECT_FALSE(failed);
            EXPECT_EQ(out.substr(0, total), text);
        }
    }
}

} // namespace
