// Chunk trees read from damaged or hostile data: every length is checked
// against its parent and the data, nothing reads out of bounds, and the
// readers end cleanly.
#include "ChunkFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <random>

using namespace chunktest;

namespace {

struct HostileCase {
    const char* what;
    std::vector<uint8_t> bytes;
};

// Walks every chunk of a tree, reading a few values from each.
int WalkTree(CSGChunk* parent, int depth)
{
    int count = 0;
    while (depth < 64) {
        std::unique_ptr<CSGChunk> c(CSGChunk::OpenForLoad(parent));
        if (!c)
            break;
        ++count;
        c->LoadInt();
        c->LoadString();
        c->LoadWString();
        count += WalkTree(c.get(), depth + 1);
        if (c->GetBytesLeft() == 0 && !parent->IsRoot() && parent->GetBytesLeft() == 0)
            break;
    }
    return count;
}

TEST(SGChunkHostile, BadHeadersOpenNoChunk)
{
    testsupport::CLogCapture log;
    const HostileCase cases[] = {
        {"negative length", Le32({-1, 0, 1, -5})},
        {"length beyond the data", Le32({-1, 0, 1, 1000, 0})},
        {"header cut inside the length", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0, 4, 0}},
        {"nothing after the root", Le32({-1, 0})},
        {"huge length", Le32({-1, 0, 1, 0x7FFFFFFF, 0})},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CSGChunk> in(CSGChunk::CreateLoadRoot(c.bytes.data(), int32_t(c.bytes.size()), false));
        ASSERT_TRUE(in);
        EXPECT_EQ(CSGChunk::OpenForLoad(in.get()), nullptr);
    }
}

TEST(SGChunkHostile, AChildNeverClaimsMoreThanItsParentHolds)
{
    testsupport::CLogCapture log;
    // Parent 1 holds 8 bytes; its child claims 100 while the data holds more.
    std::vector<uint8_t> bytes = Le32({-1, 0, 1, 8, 2, 100});
    bytes.resize(bytes.size() + 200, 0);
    std::unique_ptr<CSGChunk> in(CSGChunk::CreateLoadRoot(bytes.data(), int32_t(bytes.size()), false));
    std::unique_ptr<CSGChunk> parent(CSGChunk::OpenForLoad(in.get()));
    ASSERT_TRUE(parent);
    EXPECT_EQ(CSGChunk::OpenForLoad(parent.get()), nullptr);
    EXPECT_TRUE(log.Contains("more than its parent or the data holds"));
}

TEST(SGChunkHostile, CorruptCompressedDataDoesNotOpen)
{
    std::vector<uint8_t> junk(64, 0x5A);
    EXPECT_EQ(CSGChunk::CreateLoadRoot(junk.data(), int32_t(junk.size())), nullptr);
    EXPECT_EQ(CSGChunk::CreateLoadRoot(nullptr, 10), nullptr);
}

TEST(SGChunkHostile, RandomTreesAreWalkedWithoutFault)
{
    testsupport::CLogCapture log;
    std::mt19937 rng(1234);
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes = Le32({-1, 0});
        const size_t n = rng() % 160;
        for (size_t i = 0; i < n; ++i)
            bytes.push_back(uint8_t(rng() % 4 == 0 ? rng() : rng() % 24));
        std::unique_ptr<CSGChunk> in(CSGChunk::CreateLoadRoot(bytes.data(), int32_t(bytes.size()), false));
        ASSERT_TRUE(in);
        WalkTree(in.get(), 0);
    }
}

TEST(SGChunkHostile, DamagedCompressedSavesAreReadSafely)
{
    testsupport::CLogCapture log;
    auto root = ZipRoot();
    for (int i = 0; i < 5; ++i) {
        std::unique_ptr<CSGChunk> c(CSGChunk::OpenForSave(root.get(), i));
        c->SaveString("payload");
        std::unique_ptr<CSGChunk> inner(CSGChunk::OpenForSave(c.get(), 100 + i));
        inner->SaveInt(i);
    }
    const std::vector<uint8_t> good = Bytes(*root);
    std::mt19937 rng(99);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> bad = good;
        bad[10 + rng() % (bad.size() - 10)] ^= uint8_t(1 + rng() % 255);
        if (round % 3 == 0)
            bad.resize(rng() % bad.size());
        std::unique_ptr<CSGChunk> in(CSGChunk::CreateLoadRoot(bad.data(), int32_t(bad.size())));
        if (in)
            WalkTree(in.get(), 0);
    }
}

} // namespace
