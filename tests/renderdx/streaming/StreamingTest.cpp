// Streamed textures on lavapipe: registration checks, requests, reads
// through the resource-loading runtime, high-detail copies, the budget,
// eviction and the commands; the request stack under many threads.
#include "DeviceFixture.h"

#include "frame/RenderContext.h"
#include "resources/Textures.h"
#include "streaming/TextureStreaming.h"

#include "LogCapture.h"
#include "TempDir.h"
#include "enginecore/resources/ResourceDataPackBuilder.h"
#include "enginecore/resources/ResourceLoadingRuntime.h"
#include "vfsys/fs/IOQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace rdx;

bool LogHas(const std::string& text) { return testsupport::CLogCapture::Text().find(text) != std::string::npos; }

/// A streamed texture as a pack holds it: the level table and the level data
/// of a 32-bit texture, each level filled with its own texel value.
struct SStreamedTexture {
    std::string m_Name;
    uint32_t m_Width = 0, m_Height = 0, m_Levels = 0;
    std::vector<uint8_t> m_Table;
    std::vector<uint8_t> m_Data;

    SStreamedTexture(const char* name, uint32_t width, uint32_t height, uint32_t skipped)
        : m_Name(name), m_Width(width), m_Height(height)
    {
        m_Levels = TextureLevelCount(width, height);
        m_Table.assign(23 + 8 * m_Levels, 0);
        Put16(0, uint16_t(width));
        Put16(2, uint16_t(height));
        Put16(8, uint16_t(m_Levels));
        Put32(12, 2); // "A8R8G8B8"
        Put16(16, uint16_t(skipped));
        for (uint32_t level = 0; level < m_Levels; ++level) {
            Put32(23 + 8 * level, uint32_t(m_Data.size()));
            const uint32_t texels = std::max(1u, width >> level) * std::max(1u, height >> level);
            for (uint32_t i = 0; i < texels; ++i) {
                const uint32_t value = Texel(level);
                m_Data.insert(m_Data.end(), reinterpret_cast<const uint8_t*>(&value),
                              reinterpret_cast<const uint8_t*>(&value) + 4);
            }
        }
        Put32(18, uint32_t(m_Data.size()));
    }
    static uint32_t Texel(uint32_t level) { return 0xFF000000u | (level + 1) * 0x00010203u; }
    uint32_t Offset(uint32_t level) const
    {
        uint32_t v;
        std::memcpy(&v, m_Table.data() + 23 + 8 * level, 4);
        return v;
    }
    void Put16(size_t at, uint16_t v) { std::memcpy(m_Table.data() + at, &v, 2); }
    void Put32(size_t at, uint32_t v) { std::memcpy(m_Table.data() + at, &v, 4); }
};

class StreamingTest : public rdxtest::DeviceTest {
protected:
    void SetUp() override
    {
        rdxtest::DeviceTest::SetUp();
        ASSERT_TRUE(IOQueue::CreateFirst());
        m_Runtime = CreateResourceLoadingRuntime("game.exe");
        ASSERT_NE(m_Runtime, nullptr);
        UpdateTextureStreaming(); // the streamer's clock reads now
    }
    void TearDown() override
    {
        for (RTexture*& texture : m_Textures)
            Ops().RReleaseTexture2D(&texture);
        UpdateTextureStreaming();
        if (m_Pack != nullptr)
            m_Runtime->ReleasePack(m_Pack, false);
        DestroyResourceLoadingRuntime(m_Runtime);
        IOQueue::StopAll();
        rdxtest::DeviceTest::TearDown();
    }

    /// Writes and loads the pack of the given textures (bitmaps read part by part).
    void LoadPack(const std::vector<SStreamedTexture*>& textures)
    {
        const std::string path = m_Dir / "streamed_pc.rpack";
        CResourceDataPackBuilder* builder = CreateDataPackBuilder();
        builder->Create(path.c_str(), nullptr, nullptr, 0, 16);
        builder->SetTypeStorage(32, ERDPStorage::UNCOMPRESSED_TYPE);
        // Bitmaps stay in the file until a read asks for them.
        builder->SetTypeStorage(33, ERDPStorage::UNCOMPRESSED_PART);
        builder->SetTypeOnDemand(33, true);
        for (SStreamedTexture* t : textures) {
            const int32_t r = builder->AddLogicalResource(32, false);
            builder->SetLogicalResourceName(r, t->m_Name.c_str());
            const int32_t part =
                builder->AddPhysicalResource(r, 33, t->m_Data.data(), uint32_t(t->m_Data.size()), FRDPData::COPY);
            builder->PartAt(r, part)->m_Header.m_PartFlags |= RDPResourceEntryHeader::PART_ONDEMAND;
        }
        ASSERT_GE(builder->Write(), 0);
        builder->Release();
        ASSERT_EQ(m_Runtime->LoadPack(path.c_str(), &m_Pack, FLoadPack::NO_REGISTRATION, nullptr), 0);
    }

    CResourceDataPack::SPart* Bitmap(const SStreamedTexture& t)
    {
        const RDPLogicalResource* logical = m_Pack->FindLogicalResource(32, t.m_Name.c_str());
        return logical != nullptr ? m_Pack->FindPartOfType(logical, 33, 0) : nullptr;
    }

    /// The resident texture of the last `tail` levels, registered for streaming.
    RTexture* Register(SStreamedTexture& t, uint32_t tail)
    {
        const uint32_t first = t.m_Levels - tail;
        std::vector<RTextureInitialData> levels;
        for (uint32_t level = first; level < t.m_Levels; ++level) {
            const uint32_t w = std::max(1u, t.m_Width >> level);
            levels.push_back({t.m_Data.data() + t.Offset(level), w * 4, w * 4 * std::max(1u, t.m_Height >> level)});
        }
        RTextureDesc desc{};
        desc.m_Width = std::max(1u, t.m_Width >> first);
        desc.m_Height = std::max(1u, t.m_Height >> first);
        desc.m_Depth = 1;
        desc.m_LevelCount = tail;
        desc.m_Format = 2;
        desc.m_Name = t.m_Name.c_str();
        desc.m_InitialData = levels.data();
        RTexture* texture = Ops().RCreateTexture2D(&desc);
        EXPECT_NE(texture, nullptr);
        if (texture == nullptr)
            return nullptr;
        m_Textures.push_back(texture);
        uint32_t result[3] = {};
        Ops().RRegisterStreamedTexture(result, texture, m_Pack, Bitmap(t), t.m_Table.data(), 0);
        EXPECT_EQ(result[0], desc.m_Width);
        EXPECT_EQ(result[2], 1u);
        return texture;
    }

    static RStreamEntry* Entry(RTexture* texture) { return static_cast<RStreamEntry*>(texture->m_StreamEntry); }

    /// Runs updates until the texture has its copy (or a second has passed).
    bool UpdateUntilStreamed(RTexture* texture)
    {
        for (int i = 0; i < 1000 && texture->m_Streamed == nullptr; ++i) {
            Ops().REndFrame();
            if (texture->m_Streamed == nullptr)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return texture->m_Streamed != nullptr;
    }

    uint32_t Control(uint32_t command, intptr_t value)
    {
        return uint32_t(Ops().RStreamingControl(command, reinterpret_cast<void*>(value)));
    }
    uint32_t Query(uint32_t command)
    {
        uint32_t kib = 0xDEADBEEF;
        Ops().RStreamingControl(command, &kib);
        return kib;
    }

    fstest::CTempDir m_Dir;
    CResourceLoadingRuntime* m_Runtime = nullptr;
    CResourceDataPack* m_Pack = nullptr;
    std::vector<RTexture*> m_Textures;
};

TEST_F(StreamingTest, StreamInReadsFromTheFirstUnskippedLevelAndEvictionGoesBack)
{
    // 11 levels, 2 skipped: 9 streamable; a request for 15 is clamped to 9
    // and the read starts at level 2's offset.
    SStreamedTexture t("rock_dif", 1024, 4, 2);
    ASSERT_EQ(t.m_Levels, 11u);
    LoadPack({&t});
    RTexture* texture = Register(t, 3);
    ASSERT_NE(texture, nullptr);
    RStreamEntry* entry = Entry(texture);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(SMipTable{t.m_Table.data()}.Streamable(), 9u);
    EXPECT_EQ(entry->m_Header->m_Header.Priority(), -3) << "registration lowers the priority";

    RequestStreamMips(entry, 15, 0);
    EXPECT_EQ(entry->m_Wanted.load(), 9);
    EXPECT_EQ(entry->m_Header->m_Header.Priority(), 3) << "a request at distance 0 raises it to 3";
    ASSERT_TRUE(UpdateUntilStreamed(texture));
    RTexture* copy = texture->m_Streamed;
    EXPECT_EQ(copy->m_Width, 256u);
    EXPECT_EQ(copy->m_Height, 1u);
    EXPECT_EQ(copy->m_Levels, 9u);
    EXPECT_EQ(texture->m_CurrentShaderView, copy->m_ShaderView);
    EXPECT_EQ(texture->m_CurrentColourView, copy->m_SrgbShaderView);
    EXPECT_EQ(entry->m_Loaded, 9);
    const uint64_t bytes = t.m_Data.size() - t.Offset(2);
    EXPECT_EQ(Streamer().m_Used.load(), bytes) << "the read's bytes stay accounted";
    EXPECT_EQ(entry->m_Header->m_Memory, StreamMemoryMarker(uint32_t(bytes)));

    std::vector<uint32_t> texels(256, 0);
    ASSERT_TRUE(Ops().RReadTexture2D(copy, texels.data(), 256, 1, 32, 0));
    EXPECT_EQ(texels[0], SStreamedTexture::Texel(2));
    EXPECT_EQ(texels[255], SStreamedTexture::Texel(2));

    // A second request for what is there pushes nothing.
    RequestStreamMips(entry, 15, 0);
    EXPECT_EQ(PendingStreamRequests(), 0u);

    Control(1, 0);
    EXPECT_EQ(texture->m_Streamed, nullptr);
    EXPECT_EQ(texture->m_CurrentShaderView, texture->m_ShaderView);
    EXPECT_EQ(texture->m_CurrentColourView, texture->m_SrgbShaderView);
    EXPECT_EQ(entry->m_Loaded, 0);
    EXPECT_EQ(entry->m_Header->m_Memory, 0u);
    EXPECT_EQ(Streamer().m_Used.load(), 0u);
    EXPECT_EQ(entry->m_Header->m_Header.Priority(), -3);
}

TEST_F(StreamingTest, SmallBudgetDefersAndEvictsWhatWasNotAskedForLately)
{
    SStreamedTexture a("wall_a", 64, 64, 0), b("wall_b", 64, 64, 0);
    LoadPack({&a, &b});
    RTexture* first = Register(a, 2);
    RTexture* second = Register(b, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Streamer().m_Verbose = true; // trace lines at INFO
    Control(5, 0);               // every read is deferred
    RequestStreamMips(Entry(first), 15, 100);
    EXPECT_EQ(Ops().REndFrame(), 0);
    const uint32_t bytes = uint32_t(a.m_Data.size());
    EXPECT_EQ(Streamer().m_DeferredBytes, bytes);
    EXPECT_EQ(Query(8), bytes / 1024);
    EXPECT_EQ(Query(7), 0u);
    EXPECT_EQ(first->m_Streamed, nullptr);

    // Room for exactly one texture.
    Streamer().m_Budget = bytes;
    Streamer().m_FixedBudget = true;
    RequestStreamMips(Entry(first), 15, 100);
    ASSERT_TRUE(UpdateUntilStreamed(first));
    EXPECT_TRUE(LogHas("StreamIn - wall_a")) << testsupport::CLogCapture::Text();

    // Three seconds later the other texture is wanted: the first has not been
    // asked for since and makes room.
    ShiftStreamingClock(3);
    RequestStreamMips(Entry(second), 15, 100);
    Ops().REndFrame();
    EXPECT_EQ(first->m_Streamed, nullptr);
    EXPECT_TRUE(LogHas("EVICT wall_a")) << testsupport::CLogCapture::Text();
    RequestStreamMips(Entry(second), 15, 100);
    ASSERT_TRUE(UpdateUntilStreamed(second));
    EXPECT_TRUE(LogHas("StreamIn - wall_b"));
    Streamer().m_Verbose = false;
}

TEST_F(StreamingTest, RecentCopiesAreEvictedOnlyWhenFartherThanTheNearestStarved)
{
    SStreamedTexture near("near", 32, 32, 0), far("far", 32, 32, 0), wanted("wanted", 32, 32, 0);
    LoadPack({&near, &far, &wanted});
    RTexture* nearTexture = Register(near, 2);
    RTexture* farTexture = Register(far, 2);
    RTexture* wantedTexture = Register(wanted, 2);
    const uint32_t bytes = uint32_t(near.m_Data.size());
    Control(5, 1);
    Streamer().m_Budget = 2 * uint64_t(bytes);
    RequestStreamMips(Entry(nearTexture), 15, 100);
    RequestStreamMips(Entry(farTexture), 15, 900);
    ASSERT_TRUE(UpdateUntilStreamed(nearTexture));
    ASSERT_TRUE(UpdateUntilStreamed(farTexture));

    // All three are asked for this frame: only the copy farther than the
    // texture that found no room goes.
    RequestStreamMips(Entry(nearTexture), 15, 100);
    RequestStreamMips(Entry(farTexture), 15, 900);
    RequestStreamMips(Entry(wantedTexture), 15, 500);
    Ops().REndFrame();
    EXPECT_NE(nearTexture->m_Streamed, nullptr);
    EXPECT_EQ(farTexture->m_Streamed, nullptr);
    EXPECT_EQ(wantedTexture->m_Streamed, nullptr) << "deferred this frame";
    RequestStreamMips(Entry(wantedTexture), 15, 500);
    EXPECT_TRUE(UpdateUntilStreamed(wantedTexture));
}

TEST_F(StreamingTest, ForcedRefreshStreamsFirstAndSkipsTexturesWithACopy)
{
    SStreamedTexture a("close", 32, 32, 0), b("forced", 32, 32, 0);
    LoadPack({&a, &b});
    RTexture* close = Register(a, 2);
    RTexture* forced = Register(b, 2);
    Control(5, 1);
    Streamer().m_Budget = a.m_Data.size(); // one of them
    RequestStreamMips(Entry(close), 15, 0);
    Control(2, reinterpret_cast<intptr_t>(forced));
    ASSERT_TRUE(UpdateUntilStreamed(forced));
    EXPECT_EQ(close->m_Streamed, nullptr) << "the forced texture went first whatever its distance";
    EXPECT_EQ(Entry(forced)->m_Header->m_Header.Priority(), 4);

    // With its copy there, a refresh does nothing.
    Control(2, reinterpret_cast<intptr_t>(forced));
    EXPECT_TRUE(Streamer().m_Forced.empty());
}

TEST_F(StreamingTest, SkippedLevelsCommandEvictsAndRespectsTheLock)
{
    SStreamedTexture t("skip", 64, 64, 0);
    LoadPack({&t});
    RTexture* texture = Register(t, 2);
    RequestStreamMips(Entry(texture), 15, 0);
    ASSERT_TRUE(UpdateUntilStreamed(texture));
    struct {
        RTexture* m_Texture;
        uint16_t m_Count;
    } record{texture, 2};
    Ops().RStreamingControl(3, &record);
    EXPECT_EQ(texture->m_Streamed, nullptr);
    EXPECT_EQ(SMipTable{t.m_Table.data()}.Skipped(), 2u);
    t.Put16(16, 0x8001);
    record.m_Count = 0;
    Ops().RStreamingControl(3, &record);
    EXPECT_EQ(SMipTable{t.m_Table.data()}.Skipped(), 1u) << "a locked count stays";
}

TEST_F(StreamingTest, ResetCancelsReadsAndReleaseWaitsForItsRead)
{
    SStreamedTexture a("reset", 64, 64, 0), b("released", 64, 64, 0);
    LoadPack({&a, &b});
    RTexture* reset = Register(a, 2);
    RTexture* released = Register(b, 2);
    RequestStreamMips(Entry(reset), 15, 0);
    RequestStreamMips(Entry(released), 15, 0);
    Ops().REndFrame(); // both reads go out
    EXPECT_TRUE(Entry(released)->m_Streaming);
    // Released while its read may still be out: the release waits for it.
    Ops().RReleaseTexture2D(&m_Textures[1]);
    EXPECT_EQ(m_Textures[1], nullptr);
    Control(0, 0);
    EXPECT_EQ(reset->m_Streamed, nullptr);
    EXPECT_FALSE(Entry(reset)->m_Streaming);
    Ops().REndFrame();
    EXPECT_EQ(Streamer().m_Used.load(), 0u);
    EXPECT_EQ(Streamer().m_Registry.size(), 1u) << "the released texture's entry is gone";
}

TEST_F(StreamingTest, ReleaseGivesUpOnAReadThatNeverAnswers)
{
    SStreamedTexture t("stuck", 32, 32, 0);
    LoadPack({&t});
    RTexture* texture = Register(t, 2);
    RStreamEntry* entry = Entry(texture);
    // A read the runtime never answers: an operation that was never queued.
    RStreamOp* op = new RStreamOp;
    op->m_Entry = entry;
    op->m_RuntimeOp = StreamOp::Create();
    op->m_Block = AllocateStreamMemory(64);
    op->m_ByteCount = 64;
    entry->m_Pending = op;
    entry->m_Streaming = true;
    Streamer().m_DeleteWaitMs = 20;
    const auto start = std::chrono::steady_clock::now();
    Ops().RReleaseTexture2D(&m_Textures[0]);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(LogHas("is released while its streaming read has not finished after 20 ms"))
        << testsupport::CLogCapture::Text();
    Streamer().m_DeleteWaitMs = 5000;
    EXPECT_EQ(op->m_Entry, nullptr) << "the read no longer points at the entry";
    // The late answer only gives its memory back.
    op->m_RuntimeOp->AddReference();
    {
        std::lock_guard<std::mutex> lock(Streamer().m_CompletedLock);
        Streamer().m_Completed.push_back(op);
    }
    {
        std::lock_guard<std::mutex> lock(Streamer().m_PendingLock);
        Streamer().m_PendingHead = op;
        Streamer().m_PendingCount = 1;
    }
    StreamOp* runtimeOp = op->m_RuntimeOp;
    Ops().REndFrame();
    EXPECT_EQ(runtimeOp->m_References.load(), 1) << "the finished read dropped its reference";
    runtimeOp->Release();
    EXPECT_EQ(Streamer().m_Used.load(), 0u);
    EXPECT_TRUE(Streamer().m_Registry.empty());
}

TEST_F(StreamingTest, RegistrationRefusesLevelTablesThatDoNotMatchThePack)
{
    SStreamedTexture good("good", 64, 64, 0);
    LoadPack({&good});
    struct SCase {
        const char* m_What;
        size_t m_At;
        uint32_t m_Value;
        bool m_Wide;
    };
    const uint32_t size = uint32_t(good.m_Data.size());
    const SCase cases[] = {
        {"no levels", 8, 0, false},
        {"more levels than a texture has", 8, 17, false},
        {"data beyond the resource", 18, size + 4096, true},
        {"a level past the data", 23 + 8 * 3, size + 16, true},
        {"levels out of order", 23 + 8 * 1, 0, true},
        {"a format without texels", 12, 47, true},
    };
    for (const SCase& c : cases) {
        SStreamedTexture t = good;
        if (c.m_Wide)
            t.Put32(c.m_At, c.m_Value);
        else
            t.Put16(c.m_At, uint16_t(c.m_Value));
        RTexture* texture = Register(t, 2);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->m_StreamEntry, nullptr) << c.m_What;
        EXPECT_TRUE(LogHas("Streamed texture \"good\": the pack's level table does not match")) << c.m_What;
    }
    RTexture* texture = Register(good, 2);
    EXPECT_NE(texture->m_StreamEntry, nullptr);
    EXPECT_EQ(Streamer().m_Registry.size(), 1u);
}

// ---- without a device ------------------------------------------------------

TEST(StreamingRules, PriorityByDistance)
{
    struct SCase {
        int32_t m_Distance;
        float m_Lowest;
        int32_t m_Priority;
    };
    for (const SCase& c : {SCase{0, 10000, 3}, SCase{5000, 10000, 0}, SCase{10000, 10000, -3}, SCase{250000, 10000, -3},
                           SCase{1666, 10000, 3}, SCase{1667, 10000, 2}, SCase{-500, 10000, 3}, SCase{50, 100, 0}})
        EXPECT_EQ(StreamPriority(c.m_Distance, c.m_Lowest), c.m_Priority) << c.m_Distance << " / " << c.m_Lowest;
}

TEST(StreamingRules, BudgetAndDistanceCommands)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::STRIP_CR);
    STextureStreamer& s = Streamer();
    RStreamingControl(5, reinterpret_cast<void*>(intptr_t(4096)));
    EXPECT_EQ(s.m_Budget, 4294967296ull) << "4,096 MB does not wrap";
    EXPECT_TRUE(s.m_FixedBudget);
    uint32_t kib = 0;
    RStreamingControl(7, &kib);
    EXPECT_EQ(kib, 4194304u);
    EXPECT_TRUE(log.Contains("Texture streaming buffer set to 4096MB\n"));
    RStreamingControl(5, reinterpret_cast<void*>(intptr_t(-7)));
    EXPECT_EQ(s.m_Budget, 0u);
    RStreamingControl(5, reinterpret_cast<void*>(intptr_t(-1)));
    EXPECT_FALSE(s.m_FixedBudget);
    for (intptr_t metres : {intptr_t(0), intptr_t(-20)}) {
        RStreamingControl(6, reinterpret_cast<void*>(metres));
        EXPECT_EQ(s.m_LowestPriorityDistance.load(), 100.0f) << metres;
    }
    RStreamingControl(6, reinterpret_cast<void*>(intptr_t(250)));
    EXPECT_EQ(s.m_LowestPriorityDistance.load(), 25000.0f);
    EXPECT_TRUE(log.Contains("Texture streaming lowest priority distance set to 250m\n"));
    RStreamingControl(42, nullptr);
    ShutdownTextureStreaming();
    EXPECT_EQ(s.m_Budget, 629145600u);
}

/// Entries over fake textures, for requests without a pack.
struct SFakeEntries {
    explicit SFakeEntries(size_t count) : m_Parts(count), m_Textures(count), m_Entries(count)
    {
        m_Table.assign(23 + 8 * 8, 0);
        const uint16_t levels = 8;
        std::memcpy(m_Table.data() + 8, &levels, 2);
        for (size_t i = 0; i < count; ++i) {
            m_Textures[i].m_Levels = 2;
            m_Textures[i].m_MipTable = m_Table.data();
            m_Entries[i].m_Texture = &m_Textures[i];
            m_Entries[i].m_Header = &m_Parts[i];
            m_Entries[i].m_CurrentLevels = 2;
            m_Entries[i].m_Streamable = 8;
        }
    }
    std::vector<uint8_t> m_Table;
    std::vector<CResourceDataPack::SPart> m_Parts;
    std::vector<RTexture> m_Textures;
    std::vector<RStreamEntry> m_Entries;
};

std::vector<RStreamEntry*> TakeRequests()
{
    std::vector<RStreamEntry*> taken;
    TakeStreamRequests(taken);
    for (RStreamEntry* e : taken)
        e->m_Queued.store(false);
    return taken;
}

TEST(StreamingRules, TwoRequestsInOneFrameKeepTheNearerDistanceAndOnePush)
{
    SFakeEntries fake(1);
    RStreamEntry& entry = fake.m_Entries[0];
    RequestStreamMips(&entry, 5, 900);
    RequestStreamMips(&entry, 6, 300);
    RequestStreamMips(&entry, 1, 50); // not more than the texture has: no push, but the distance counts
    EXPECT_EQ(PriorityDistance(entry), 50);
    EXPECT_EQ(entry.m_Wanted.load(), 6);
    EXPECT_EQ(PendingStreamRequests(), 1u);
    EXPECT_EQ(TakeRequests().size(), 1u);
    RequestStreamMips(&entry, 99, 0);
    EXPECT_EQ(entry.m_Wanted.load(), 8) << "clamped to the streamable levels";
    TakeRequests();
}

TEST(StreamingRules, ContextRequestGoesToThePixelStageTexturesOnce)
{
    SFakeEntries fake(3);
    for (size_t i = 0; i < 3; ++i)
        fake.m_Textures[i].m_StreamEntry = &fake.m_Entries[i];
    SRenderContext context;
    context.m_Sources[0][0] = &fake.m_Textures[0];
    context.m_Sources[0][2] = &fake.m_Textures[1];
    context.m_Sources[0][3] = &fake.m_Textures[2]; // beyond the stage's resource count
    context.m_Sources[1][0] = &fake.m_Textures[2]; // vertex stage: not reported
    context.m_ResourceCounts[0] = 3;
    RSetStreamingRequest(&context, 15, 1234.9f);
    EXPECT_TRUE(context.m_StreamingPending);
    ApplyStreamingRequest(context);
    EXPECT_FALSE(context.m_StreamingPending);
    EXPECT_EQ(PriorityDistance(fake.m_Entries[0]), 1234);
    EXPECT_EQ(fake.m_Entries[1].m_Wanted.load(), 8);
    EXPECT_EQ(fake.m_Entries[2].m_Wanted.load(), 0);
    EXPECT_EQ(TakeRequests().size(), 2u);
    ApplyStreamingRequest(context); // nothing pending any more
    EXPECT_TRUE(TakeRequests().empty());
}

TEST(StreamingRules, ManyThreadsPushEveryEntryOnceAndLoseNone)
{
    constexpr size_t ENTRIES = 2000;
    constexpr int THREADS = 8;
    SFakeEntries fake(ENTRIES);
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t)
            threads.emplace_back([&fake, t]() {
                for (size_t i = 0; i < ENTRIES; ++i)
                    RequestStreamMips(&fake.m_Entries[(i * 7 + size_t(t) * 131) % ENTRIES], 6, int32_t(i));
            });
        // The frame thread takes the stack while the pushes go on.
        std::vector<RStreamEntry*> taken;
        for (int i = 0; i < 50; ++i) {
            std::vector<RStreamEntry*> part = TakeRequests();
            taken.insert(taken.end(), part.begin(), part.end());
        }
        for (std::thread& thread : threads)
            thread.join();
        std::vector<RStreamEntry*> rest = TakeRequests();
        taken.insert(taken.end(), rest.begin(), rest.end());
        std::vector<int> seen(ENTRIES, 0);
        for (RStreamEntry* e : taken)
            ++seen[size_t(e - fake.m_Entries.data())];
        for (size_t i = 0; i < ENTRIES; ++i)
            ASSERT_GE(seen[i], 1) << "entry " << i << " was lost in round " << round;
        EXPECT_LE(taken.size(), ENTRIES * THREADS);
        for (const RStreamEntry& e : fake.m_Entries)
            EXPECT_FALSE(e.m_Queued.load());
    }
    // Without a concurrent taker an entry goes on the stack once however often it is asked for.
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&fake]() {
            for (size_t i = 0; i < ENTRIES; ++i)
                RequestStreamMips(&fake.m_Entries[i], 6, 10);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(TakeRequests().size(), ENTRIES);
}

} // namespace
