// Save chunk trees: the bytes they write, typed values and strings read back,
// the active flag, locks and streams that run full.
#include "ChunkFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace chunktest;

namespace {

struct ActiveGuard {
    ~ActiveGuard() { CSGChunk::SetActiveFlag(true); }
};

TEST(SGChunk, RootHeaderThenNestedChunksWithPatchedLengths)
{
    auto root = PlainRoot();
    {
        std::unique_ptr<CSGChunk> a(CSGChunk::OpenForSave(root.get(), 5));
        a->SaveInt(7);
        std::unique_ptr<CSGChunk> empty(CSGChunk::OpenForSave(a.get(), 6));
        EXPECT_EQ(a->GetSavedSize(), 12);
    }
    {
        std::unique_ptr<CSGChunk> b(CSGChunk::OpenForSave(root.get(), 9));
    }
    EXPECT_EQ(Bytes(*root), Le32({-1, 0, 5, 12, 7, 6, 0, 9, 0}));
}

TEST(SGChunk, StagingWithoutCopyThroughIsFlushedOnRequest)
{
    auto root = PlainRoot(4096, 256, false);
    delete CSGChunk::OpenForSave(root.get(), 1);
    delete CSGChunk::OpenForSave(root.get(), 2);
    EXPECT_EQ(Bytes(*root), Le32({-1, 0}));
    root->FlushStaging();
    EXPECT_EQ(Bytes(*root), Le32({-1, 0, 1, 0, 2, 0}));
}

TEST(SGChunk, TypedValuesRoundTripThroughCompressedRoot)
{
    auto root = ZipRoot();
    {
        std::unique_ptr<CSGChunk> c(CSGChunk::OpenForSave(root.get(), 42));
        c->SaveInt(-3);
        c->SaveShort(-2);
        c->SaveChar('x');
        c->SaveBool(true);
        c->SaveInt64(-(int64_t(1) << 40));
        c->SaveFloat(2.5f);
        c->SaveVec2(vec2(1, 2));
        c->SaveVec3(vec3(3, 4, 5));
        c->SaveVec4(vec4(6, 7, 8, 9));
        c->SaveQuat(quat(0.5f, 0.5f, 0.5f, 0.5f));
        c->SaveString("hello");
        c->SaveWString(u"w\u00e9de");
        c->SaveStringScrambled("secret text, long enough to wrap the offsets");
        const uint8_t raw[3] = {1, 2, 3};
        c->SaveData(raw, 3);
        std::unique_ptr<CSGChunk> inner(CSGChunk::OpenForSave(c.get(), 43));
        inner->SaveInt(99);
    }
    std::vector<uint8_t> saved = Bytes(*root);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved[0], 0x1f); // gzip

    std::unique_ptr<CSGChunk> in(CSGChunk::CreateLoadRoot(saved.data(), int32_t(saved.size())));
    ASSERT_TRUE(in);
    EXPECT_EQ(in->GetBytesLeft(), 1);
    std::unique_ptr<CSGChunk> c(CSGChunk::OpenForLoad(in.get()));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetId(), 42);
    EXPECT_EQ(c->LoadInt(), -3);
    EXPECT_EQ(c->LoadShort(), -2);
    EXPECT_EQ(c->LoadChar(), 'x');
    EXPECT_TRUE(c->LoadBool());
    EXPECT_EQ(c->LoadInt64(), -(int64_t(1) << 40));
    EXPECT_EQ(c->LoadFloat(), 2.5f);
    vec2 v2;
    vec3 v3;
    vec4 v4;
    EXPECT_EQ(c->LoadVec2(v2).y, 2.0f);
    EXPECT_EQ(c->LoadVec3(v3).z, 5.0f);
    EXPECT_EQ(c->LoadVec4(v4).w, 9.0f);
    EXPECT_EQ(c->LoadQuat(), quat(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_STREQ(c->LoadString().c_str(), "hello");
    EXPECT_TRUE(c->LoadWString() == u"w\u00e9de");
    EXPECT_STREQ(c->LoadStringScrambled().c_str(), "secret text, long enough to wrap the offsets");
    uint8_t raw[3] = {};
    c->LoadData(raw, 3);
    EXPECT_EQ(raw[2], 3);
    std::unique_ptr<CSGChunk> inner(CSGChunk::OpenForLoad(c.get()));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->GetBytesLeft(), 4);
    EXPECT_EQ(inner->LoadInt(), 99);
    EXPECT_EQ(inner->GetBytesLeft(), 0);
}

TEST(SGChunk, StringForms)
{
    auto root = PlainRoot();
    {
        std::unique_ptr<CSGChunk> c(CSGChunk::OpenForSave(root.get(), 1));
        c->SaveString("");
        c->SaveString(nullptr);
        c->SaveString("ab");
        c->SaveWString(u"Z");
        c->SaveStringScrambled("ab");
    }
    std::vector<uint8_t> b = Bytes(*root);
    const std::vector<uint8_t> payload(b.begin() + 16, b.end());
    ASSERT_EQ(payload.size(), 2u + 2u + 4u + 4u + 4u);
    EXPECT_EQ(payload[0], 0);
    EXPECT_EQ(payload[1], 0);
    EXPECT_EQ(std::vector<uint8_t>(payload.begin() + 4, payload.begin() + 8), (std::vector<uint8_t>{2, 0, 'a', 'b'}));
    EXPECT_EQ(std::vector<uint8_t>(payload.begin() + 8, payload.begin() + 12), (std::vector<uint8_t>{1, 0, 'Z', 0}));
    // The scrambled form hides the characters.
    EXPECT_NE(std::memcmp(&payload[14], "ab", 2), 0);
}

TEST(SGChunk, TooLongStringsAreRefusedAndSavedEmpty)
{
    testsupport::CLogCapture log;
    auto root = PlainRoot(1 << 18, 1 << 18);
    std::string big(65536, 'q');
    std::u16string wide(65536, u'q');
    {
        std::unique_ptr<CSGChunk> c(CSGChunk::OpenForSave(root.get(), 1));
        c->SaveString(big.c_str());
        c->SaveWString(wide.c_str());
        c->SaveString(std::string(65535, 'k').c_str());
        EXPECT_EQ(c->GetSavedSize(), 2 + 2 + 2 + 65535);
    }
    EXPECT_TRUE(log.Contains("does not fit a saved string"));
}

TEST(SGChunk, ClosingAPartlyReadChunkMovesTheParentToTheNextSibling)
{
    auto root = ZipRoot();
    {
        std::unique_ptr<CSGChunk> a(CSGChunk::OpenForSave(root.get(), 1));
        a->SaveInt(1);
        a->SaveInt(2);
        a->SaveString("skipped");
    }
    {
        std::unique_ptr<CSGChunk> b(CSGChunk::OpenForSave(root.get(), 2));
        b->SaveInt(22);
    }
    std::vector<uint8_t> saved = Bytes(*root);
    std::unique_ptr<CSGChunk> in(CSGChunk::CreateLoadRoot(saved.data(), int32_t(saved.size())));
    ASSERT_TRUE(in);
    {
        std::unique_ptr<CSGChunk> a(CSGChunk::OpenForLoad(in.get()));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->LoadInt(), 1);
    }
    std::unique_ptr<CSGChunk> b(CSGChunk::OpenForLoad(in.get()));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetId(), 2);
    EXPECT_EQ(b->LoadInt(), 22);
    b.reset();
    EXPECT_EQ(CSGChunk::OpenForLoad(in.get()), nullptr);
}

TEST(SGChunk, AParentWithoutFurtherChildrenReadsNothingPastItsEnd)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    const std::vector<uint8_t> bytes = Le32({-1, 0, 1, 12, 2, 4, 22, 3, 4, 33});
    std::unique_ptr<CSGChunk> in(CSGChunk::CreateLoadRoot(bytes.data(), int32_t(bytes.size()), false));
    {
        std::unique_ptr<CSGChunk> a(CSGChunk::OpenForLoad(in.get()));
        ASSERT_TRUE(a);
        std::unique_ptr<CSGChunk> b(CSGChunk::OpenForLoad(a.get()));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->LoadInt(), 22);
        b.reset();
        EXPECT_EQ(a->GetBytesLeft(), 0);
        EXPECT_EQ(CSGChunk::OpenForLoad(a.get()), nullptr);
    }
    std::unique_ptr<CSGChunk> next(CSGChunk::OpenForLoad(in.get()));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->GetId(), 3);
    EXPECT_EQ(next->LoadInt(), 33);
    EXPECT_FALSE(log.Contains("ERRR"));
    EXPECT_FALSE(log.Contains("more than its parent"));
}

TEST(SGChunk, LoadsPastTheEndGiveZeroOrKeepTheCallersValues)
{
    const std::vector<uint8_t> data = Le32({-1, 0, 3, 6, int32_t(0x3F800000)});
    std::vector<uint8_t> bytes = data;
    bytes.push_back(0);
    bytes.push_back(0); // two more payload bytes
    std::unique_ptr<CSGChunk> in(CSGChunk::CreateLoadRoot(bytes.data(), int32_t(bytes.size()), false));
    ASSERT_TRUE(in);
    std::unique_ptr<CSGChunk> c(CSGChunk::OpenForLoad(in.get()));
    ASSERT_TRUE(c);
    vec3 v(7, 8, 9);
    c->LoadVec3(v); // only 6 bytes left
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.z, 9.0f);
    EXPECT_EQ(c->LoadInt(), 0);
    EXPECT_EQ(c->LoadQuat(), quat(0, 0, 0, 1));
    EXPECT_TRUE(c->LoadString().empty());
}

TEST(SGChunk, InactiveTreesWriteNothing)
{
    ActiveGuard guard;
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    auto root = PlainRoot();
    root->SetActive(false);
    {
        std::unique_ptr<CSGChunk> c(CSGChunk::OpenForSave(root.get(), 1));
        c->SaveInt(5);
        c->SaveString("x");
        EXPECT_EQ(c->GetSavedSize(), 0);
    }
    EXPECT_EQ(Bytes(*root), Le32({-1, 0}));
    // Opened inactive, closed active: reported, nothing patched.
    std::unique_ptr<CSGChunk> late(CSGChunk::OpenForSave(root.get(), 8));
    CSGChunk::SetActiveFlag(true);
    late.reset();
    EXPECT_TRUE(log.Contains("has been created in inactive mode"));
    EXPECT_EQ(Bytes(*root), Le32({-1, 0}));
}

TEST(SGChunk, LoadingChunksRefuseSaves)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    std::vector<uint8_t> bytes = Le32({-1, 0, 4, 4, 1});
    std::unique_ptr<CSGChunk> in(CSGChunk::CreateLoadRoot(bytes.data(), int32_t(bytes.size()), false));
    std::unique_ptr<CSGChunk> c(CSGChunk::OpenForLoad(in.get()));
    ASSERT_TRUE(c);
    c->SaveInt(77);
    EXPECT_TRUE(log.Contains("Trial of save on locked chunk <4>"));
    EXPECT_EQ(c->LoadInt(), 1);
}

TEST(SGChunk, AChunkThatOverflowsTheStagingBlockFailsTheWholeTree)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    auto root = PlainRoot(4096, 64);
    {
        std::unique_ptr<CSGChunk> c(CSGChunk::OpenForSave(root.get(), 1));
        const std::vector<uint8_t> big(100, 0xAB);
        c->SaveData(big.data(), 100);
    }
    EXPECT_TRUE(root->IsFailed());
    EXPECT_TRUE(log.Contains("Buffer full during trial of writting data!"));
    EXPECT_LE(root->GetStaging()->length(), 64u);
    EXPECT_TRUE(Bytes(*root).empty());
    root.reset();
    EXPECT_TRUE(log.Contains("the save is dropped"));
}

TEST(SGChunk, TheRootOutputRunningFullProducesNoOutput)
{
    auto root = PlainRoot(40);
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<CSGChunk> c(CSGChunk::OpenForSave(root.get(), i));
        c->SaveInt(i);
    }
    EXPECT_TRUE(root->IsFailed());
    EXPECT_TRUE(Bytes(*root).empty());
}

TEST(SGChunk, ResetRootStreamStartsTheSaveOver)
{
    auto root = ZipRoot();
    delete CSGChunk::OpenForSave(root.get(), 1);
    ASSERT_TRUE(root->ResetRootStream());
    delete CSGChunk::OpenForSave(root.get(), 2);
    std::vector<uint8_t> saved = Bytes(*root);
    std::unique_ptr<CSGChunk> in(CSGChunk::CreateLoadRoot(saved.data(), int32_t(saved.size())));
    ASSERT_TRUE(in);
    std::unique_ptr<CSGChunk> c(CSGChunk::OpenForLoad(in.get()));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetId(), 2);
}

} // namespace
