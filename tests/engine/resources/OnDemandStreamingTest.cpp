// The stream thread (queue order, cancel, re-queue) and on-demand resources
// (scheduling, registration, unload, eviction, failed starts, stale handles).
#include <future>
#include <thread>

#include "RuntimeTestSupport.h"
#include "enginecore/meshes/CompactMesh.h"
#include "enginecore/meshes/MeshMgr.h"
#include "enginecore/render/textures/TextureManager.h"

using namespace rttest;

namespace {

// What the stream callbacks saw, and a gate that holds the stream thread
// inside a request until the test opens it.
struct SRecorder {
    std::mutex m_Lock;
    std::vector<int> m_Started;
    std::vector<std::pair<int, int>> m_Finished; // id, status
    std::promise<void> m_Gate;
    std::shared_future<void> m_Open{m_Gate.get_future().share()};
    std::promise<void> m_Entered;
};

struct SUser {
    SRecorder* m_Recorder;
    int m_Id;
    bool m_Block;
};

void Record(void* argument, StreamStatus::ENUM status, uint32_t)
{
    if (status == StreamStatus::DESCRIPTOR) {
        SUser* u = static_cast<SUser*>(static_cast<SStreamDescriptor*>(argument)->m_User);
        if (u->m_Block) {
            u->m_Recorder->m_Entered.set_value();
            u->m_Recorder->m_Open.wait();
        }
        return;
    }
    SUser* u = static_cast<SUser*>(argument);
    std::lock_guard<std::mutex> lock(u->m_Recorder->m_Lock);
    if (status == StreamStatus::STARTED)
        u->m_Recorder->m_Started.push_back(u->m_Id);
    else
        u->m_Recorder->m_Finished.emplace_back(u->m_Id, int(status));
}

class StreamTest : public CRuntimeTest {
protected:
    CResourceDataPack::SPart Part(uint32_t offset, uint8_t flags = 0)
    {
        CResourceDataPack::SPart p;
        p.m_Header = RDPResourceEntryHeader{0, flags, 0, offset, 16, 0};
        return p;
    }
    // Holds the stream thread inside a first request.
    void Block(StreamOp* op, SUser* u)
    {
        ASSERT_TRUE(m_Runtime->StreamResource(op, nullptr, nullptr, nullptr, &Record, u, 4, 0, 0));
        m_Recorder.m_Entered.get_future().wait();
    }
    void WaitFinished(size_t count)
    {
        for (int i = 0; i < 5000; ++i) {
            {
                std::lock_guard<std::mutex> lock(m_Recorder.m_Lock);
                if (m_Recorder.m_Finished.size() >= count)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        FAIL() << "the stream thread did not finish";
    }
    SRecorder m_Recorder;
};

TEST_F(StreamTest, QueueOrderPriorityThenOneFileForward)
{
    CResourceDataPack a;
    CResourceDataPack b;
    StreamOp* blockerOp = StreamOp::Create();
    SUser blocker{&m_Recorder, 0, true};
    Block(blockerOp, &blocker);

    struct SReq {
        int m_Id;
        CResourceDataPack* m_Pack;
        uint32_t m_Offset;
        int32_t m_Priority;
        uint8_t m_Flags;
    };
    // Priority 0 takes the part's code: 0x06 is code 3.
    const SReq reqs[] = {
        {1, &a, 100, 1, 0}, {2, &a, 50, 1, 0},    {3, &a, 10, 0, 0x06}, {4, &b, 0, 1, 0},
        {5, &a, 75, 1, 0},  {6, &a, 60, 1, 0x20}, {7, &a, 100, -2, 0},  {8, &a, 50, 1, 0},
    };
    std::vector<CResourceDataPack::SPart> parts;
    for (const SReq& r : reqs)
        parts.push_back(Part(r.m_Offset, r.m_Flags));
    std::vector<SUser> users;
    std::vector<StreamOp*> ops;
    for (const SReq& r : reqs)
        users.push_back({&m_Recorder, r.m_Id, false});
    for (size_t i = 0; i < std::size(reqs); ++i) {
        ops.push_back(StreamOp::Create());
        ASSERT_TRUE(m_Runtime->StreamResource(ops[i], reqs[i].m_Pack, &parts[i], nullptr, &Record, &users[i],
                                              reqs[i].m_Priority, 0, 0));
    }
    m_Recorder.m_Gate.set_value();
    WaitFinished(std::size(reqs) + 1);
    // 3 first (priority 3); then pack a's file in offset order (an equal
    // offset goes first), pack b, a's patch file; then priority -2.
    EXPECT_EQ(m_Recorder.m_Started, (std::vector<int>{0, 3, 8, 2, 5, 1, 4, 6, 7}));
    blockerOp->Release();
    for (StreamOp* op : ops)
        op->Release();
}

TEST_F(StreamTest, CancelQueuedAndReading)
{
    StreamOp* blockerOp = StreamOp::Create();
    SUser blocker{&m_Recorder, 0, true};
    Block(blockerOp, &blocker);
    StreamOp* queued = StreamOp::Create();
    SUser q{&m_Recorder, 1, false};
    CResourceDataPack::SPart part = Part(0);
    ASSERT_TRUE(m_Runtime->StreamResource(queued, nullptr, &part, nullptr, &Record, &q, 1, 0, 0));
    EXPECT_FALSE(m_Runtime->StreamResource(queued, nullptr, &part, nullptr, &Record, &q, 1, 0, 0))
        << "a queued operation is refused";
    EXPECT_TRUE(m_Runtime->CancelResource(queued, false));
    EXPECT_EQ(queued->m_State.load(), StreamOp::IDLE);
    EXPECT_EQ(queued->m_References.load(), 1);

    // The blocker is being read: without wait the cancel fails, and the read
    // that goes on delivers no completion.
    EXPECT_FALSE(m_Runtime->CancelResource(blockerOp, false));
    m_Recorder.m_Gate.set_value();
    for (int i = 0; i < 5000 && blockerOp->m_State.load() != StreamOp::DONE; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(blockerOp->m_State.load(), StreamOp::DONE);

    // Done operations queue again.
    ASSERT_TRUE(m_Runtime->StreamResource(blockerOp, nullptr, nullptr, nullptr, &Record, &q, 1, 0, 0));
    WaitFinished(1);
    std::lock_guard<std::mutex> lock(m_Recorder.m_Lock);
    EXPECT_EQ(m_Recorder.m_Finished, (std::vector<std::pair<int, int>>{{1, 3}})) << "only the re-queued one";
    blockerOp->Release();
    queued->Release();
}

TEST_F(StreamTest, CancelWithWaitReturnsAfterTheRead)
{
    StreamOp* op = StreamOp::Create();
    SUser blocker{&m_Recorder, 0, true};
    Block(op, &blocker);
    std::atomic<bool> cancelled{false};
    std::thread waiter([&] { cancelled = m_Runtime->CancelResource(op, true); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(cancelled.load()) << "still reading";
    m_Recorder.m_Gate.set_value();
    waiter.join();
    EXPECT_TRUE(cancelled.load());
    EXPECT_EQ(op->m_State.load(), StreamOp::DONE);
    for (int i = 0; i < 5000 && op->m_References.load() > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard<std::mutex> lock(m_Recorder.m_Lock);
    EXPECT_TRUE(m_Recorder.m_Finished.empty());
    op->Release();
}

class OnDemandTest : public CRuntimeTest {
protected:
    void TearDown() override
    {
        m_Runtime->OnDemandEvictAll();
        for (CResourceDataPack* p : m_Packs)
            m_Runtime->ReleasePack(p, false);
        CRuntimeTest::TearDown();
    }
    CResourceDataPack* Load(CPackWriter& w, const std::string& file, uint32_t flags = FLoadPack::REPORTED)
    {
        EXPECT_EQ(w.Write(), 0);
        CResourceDataPack* pack = nullptr;
        EXPECT_EQ(m_Runtime->LoadPack(Path(file).c_str(), &pack, flags, nullptr), 0);
        if (pack != nullptr)
            m_Packs.push_back(pack);
        return pack;
    }
    CResourceDataPack* MeshPack(const std::string& file, const std::vector<std::string>& names)
    {
        CPackWriter w(Path(file));
        w.OnDemand(16).OnDemand(17);
        for (const std::string& n : names)
            w.Add(16, n.c_str(), MeshParts());
        return Load(w, file);
    }
    std::vector<CResourceDataPack*> m_Packs;
};

TEST_F(OnDemandTest, ScheduleWaitRegisterUnload)
{
    CResourceDataPack* pack = MeshPack("od.rpack", {"crate", "barrel"});
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(MeshMgr::Get().Find("crate.msh"), nullptr) << "on-demand meshes wait for a request";

    // No pack named: the on-demand source packs are searched.
    const OnDemandHandle h = m_Runtime->OnDemandSchedule(nullptr, "crate", 16, 0, WaitFlags::EVENT);
    ASSERT_NE(h, 0u);
    bool failed = true;
    m_Runtime->OnDemandWaitForResource(h, &failed);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(m_Runtime->OnDemandIsLoaded(h, &failed));
    CCompactMesh* mesh = MeshMgr::Get().Find("crate.msh");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(m_Runtime->OnDemandResult(h), mesh);
    EXPECT_EQ(m_Runtime->FindPackRecord(Path("od.rpack").c_str())->m_Meshes.size(), 1u);

    // Already loaded: registered at once, the event set.
    const OnDemandHandle again = m_Runtime->OnDemandSchedule(pack, "crate", 16, 0, WaitFlags::EVENT);
    EXPECT_TRUE(m_Runtime->OnDemandIsLoaded(again, &failed));
    m_Runtime->OnDemandWaitForResource(again, &failed);

    m_Runtime->OnDemandUnload(h);
    for (int i = 0; i < 2000 && MeshMgr::Get().Find("crate.msh") != nullptr; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(MeshMgr::Get().Find("crate.msh"), nullptr);
    for (int i = 0; i < 2000 && m_Runtime->OnDemandIsLoaded(h, nullptr); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(m_Runtime->OnDemandIsLoaded(h, &failed)) << "the handle of a destroyed entry is stale";
    EXPECT_TRUE(m_Runtime->FindPackRecord(Path("od.rpack").c_str())->m_Meshes.empty());
    for (const CResourceDataPack::SPart& p : pack->m_Parts)
        EXPECT_EQ(p.m_Memory, 0u);
}

TEST_F(OnDemandTest, NothingToScheduleGivesNoHandle)
{
    EXPECT_EQ(m_Runtime->OnDemandSchedule(nullptr, "crate", 16, 0, 0), 0u) << "no source packs";
    CResourceDataPack* pack = MeshPack("od.rpack", {"crate"});
    EXPECT_EQ(m_Runtime->OnDemandSchedule(pack, "missing", 16, 0, 0), 0u);
    EXPECT_EQ(m_Runtime->OnDemandSchedule(pack, nullptr, 16, 0, 0), 0u);
    EXPECT_EQ(m_Runtime->OnDemandSchedule(nullptr, "crate", 32, 0, 0), 0u);
    bool failed = false;
    EXPECT_FALSE(m_Runtime->OnDemandIsLoaded(0, &failed));
    m_Runtime->OnDemandWaitForResource(0, &failed);
    m_Runtime->OnDemandUnload(0);
}

TEST_F(OnDemandTest, EvictionLeavesStaleHandlesHarmless)
{
    std::vector<std::string> names;
    for (int i = 0; i < 24; ++i)
        names.push_back("item" + std::to_string(i));
    CResourceDataPack* pack = MeshPack("many.rpack", names);
    std::vector<OnDemandHandle> handles;
    for (const std::string& n : names)
        handles.push_back(m_Runtime->OnDemandSchedule(pack, n.c_str(), 16, 0, WaitFlags::EVENT));
    bool failed = false;
    m_Runtime->OnDemandWaitForResource(handles[3], &failed);
    // Whatever is queued, in flight or registered goes.
    m_Runtime->OnDemandEvictAllFromPack(pack);
    for (const std::string& n : names)
        EXPECT_EQ(MeshMgr::Get().Find((n + ".msh").c_str()), nullptr) << n;
    for (OnDemandHandle h : handles) {
        EXPECT_FALSE(m_Runtime->OnDemandIsLoaded(h, &failed));
        EXPECT_EQ(m_Runtime->OnDemandResult(h), nullptr);
        m_Runtime->OnDemandWaitForResource(h, &failed);
        EXPECT_TRUE(failed);
        m_Runtime->OnDemandUnload(h);
    }
    EXPECT_TRUE(m_Runtime->FindPackRecord(Path("many.rpack").c_str())->m_Meshes.empty());
    for (const CResourceDataPack::SPart& p : pack->m_Parts)
        EXPECT_EQ(p.m_Memory, 0u);
    // A new entry may reuse a slot; an old handle still does not see it.
    const OnDemandHandle fresh = m_Runtime->OnDemandSchedule(pack, "item0", 16, 0, WaitFlags::EVENT);
    m_Runtime->OnDemandWaitForResource(fresh, &failed);
    EXPECT_TRUE(m_Runtime->OnDemandIsLoaded(fresh, nullptr));
    EXPECT_FALSE(m_Runtime->OnDemandIsLoaded(handles[0], nullptr));
}

TEST_F(OnDemandTest, UnloadWhileLoadingIsIgnored)
{
    CResourceDataPack* pack = MeshPack("od.rpack", {"crate"});
    const OnDemandHandle h = m_Runtime->OnDemandSchedule(pack, "crate", 16, 0, WaitFlags::EVENT);
    m_Runtime->OnDemandUnload(h); // not registered yet: nothing changes
    bool failed = true;
    m_Runtime->OnDemandWaitForResource(h, &failed);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(m_Runtime->OnDemandIsLoaded(h, nullptr));
}

TEST_F(OnDemandTest, AResourceThatCannotStreamFails)
{
    // Mesh parts stored per type cannot be read one by one.
    CPackWriter w(Path("block.rpack"));
    w.Storage(16, ERDPStorage::UNCOMPRESSED_TYPE).Storage(17, ERDPStorage::UNCOMPRESSED_TYPE);
    w.Add(16, "crate", MeshParts());
    CResourceDataPack* pack = Load(w, "block.rpack", FLoadPack::NO_REGISTRATION);
    const OnDemandHandle h = m_Runtime->OnDemandSchedule(pack, "crate", 16, 0, WaitFlags::EVENT);
    bool failed = false;
    m_Runtime->OnDemandWaitForResource(h, &failed);
    EXPECT_TRUE(failed) << "the waiter reads the flag of an entry the thread hands back";
    EXPECT_TRUE(m_Log.Contains("Failed to OnDemand load resource crate\n"));
}

TEST_F(OnDemandTest, OnDemandTextureRegistersAndUnloads)
{
    CPackWriter w(Path("tex.rpack"));
    w.OnDemand(32).OnDemand(33);
    STextureSpec spec;
    spec.m_Mips = 3;
    w.Add(32, "wall", TextureParts(spec), true);
    CResourceDataPack* pack = Load(w, "tex.rpack");
    EXPECT_EQ(CTextureManager::Get().FindTexture("wall.dds"), nullptr);
    const OnDemandHandle h = m_Runtime->OnDemandSchedule(nullptr, "wall", 32, 0, WaitFlags::EVENT);
    bool failed = true;
    m_Runtime->OnDemandWaitForResource(h, &failed);
    EXPECT_FALSE(failed);
    CTexture* t = CTextureManager::Get().FindTexture("wall.dds");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_LevelCount, 3u);
    m_Runtime->OnDemandEvictAllFromPack(pack);
    EXPECT_EQ(CTextureManager::Get().FindTexture("wall.dds"), nullptr);
    EXPECT_TRUE(m_Runtime->FindPackRecord(Path("tex.rpack").c_str())->m_Textures.empty());
}

TEST_F(OnDemandTest, LevelExitWithoutRendererDoesNothing)
{
    m_Runtime->StreamingOnLevelExit();
    EXPECT_TRUE(m_Runtime->IsNullRenderer());
}

} // namespace
