// The IO queue: priorities, completion, cancellation and shut-down, with a
// scripted handle, and the asynchronous file handle over a real file.
#include "vfsys/fs/IOQueue.h"

#include "vfsys/fs/AsyncRequest.h"
#include "vfsys/fs/FsFile.h"
#include "vfsys/fs/NativeFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

namespace {

using namespace std::chrono_literals;

// A handle whose reads the test scripts: offset kBlockOffset blocks until
// released, offset kAbortOffset runs until CancelAll, kFailOffset fails; every
// issued offset is recorded.
struct CScriptedHandle : SFsFile {
    static constexpr uint64_t kBlockOffset = 999;
    static constexpr uint64_t kAbortOffset = 777;
    static constexpr uint64_t kFailOffset = 666;

    std::mutex m_Lock;
    std::vector<uint64_t> m_Issued;
    std::vector<std::thread::id> m_IssuedOn;
    std::atomic<bool> m_Blocked{false};
    std::atomic<bool> m_Release{false};
    std::atomic<bool> m_Cancelled{false};

    uint64_t Read(void*, uint64_t) override { return fs::INVALID_SIZE; }
    uint64_t Write(const void*, uint64_t) override { return fs::INVALID_SIZE; }
    bool Seek(int64_t, EFSSeek::TYPE) override { return false; }
    uint64_t Length() override { return 0; }
    uint64_t Tell() override { return 0; }
    bool CancelAll() override
    {
        m_Cancelled = true;
        return true;
    }
    int32_t ReadOverlapped(void*, uint64_t size, uint64_t* count, SFsOverlapped* ov) override
    {
        {
            std::lock_guard<std::mutex> g(m_Lock);
            m_Issued.push_back(ov->m_Offset);
            m_IssuedOn.push_back(std::this_thread::get_id());
        }
        *count = size / 2; // the system moved less than asked
        if (ov->m_Offset == kBlockOffset) {
            m_Blocked = true;
            while (!m_Release)
                std::this_thread::sleep_for(1ms);
        }
        else if (ov->m_Offset == kAbortOffset) {
            m_Blocked = true;
            while (!m_Cancelled)
                std::this_thread::sleep_for(1ms);
            return EFSOverlappedResult::CANCELLED;
        }
        else if (ov->m_Offset == kFailOffset) {
            return EFSOverlappedResult::FAILED;
        }
        return EFSOverlappedResult::DONE;
    }
    std::vector<uint64_t> Issued()
    {
        std::lock_guard<std::mutex> g(m_Lock);
        return m_Issued;
    }
    std::vector<std::thread::id> IssuedOn()
    {
        std::lock_guard<std::mutex> g(m_Lock);
        return m_IssuedOn;
    }
    void WaitBlocked()
    {
        while (!m_Blocked)
            std::this_thread::sleep_for(1ms);
    }
};

void count_call(SFsAsyncRequest*, uint64_t user) { reinterpret_cast<std::atomic<int>*>(user)->fetch_add(1); }

// The event is set before the callback runs; a waiter that wants the callback
// done waits for it.
void wait_calls(const std::atomic<int>& calls, int n)
{
    for (int i = 0; i < 5000 && calls.load() < n; ++i)
        std::this_thread::sleep_for(1ms);
}

class IOQueueTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(IOQueue::CreateFirst()); }
    void TearDown() override { IOQueue::StopAll(); }

    SFsAsyncRequest* Record(std::atomic<int>* calls = nullptr)
    {
        SFsAsyncRequest* r =
            SFsAsyncRequest::Create(calls != nullptr ? &count_call : nullptr, reinterpret_cast<uint64_t>(calls));
        m_Records.push_back(r);
        return r;
    }
    ~IOQueueTest() override
    {
        for (SFsAsyncRequest* r : m_Records)
            r->Release();
    }

    std::vector<SFsAsyncRequest*> m_Records;
};

TEST_F(IOQueueTest, HigherPrioritiesGoFirstEqualOnesInOrder)
{
    CScriptedHandle h;
    IOQueue* q = IOQueue::First();
    ASSERT_NE(q, nullptr);
    SFsAsyncRequest* blocker = Record();
    q->Submit(&h, CScriptedHandle::kBlockOffset, 8, nullptr, blocker, 100, EIORequestKind::READ);
    h.WaitBlocked();
    struct Case {
        uint64_t offset;
        int32_t priority;
    };
    const Case cases[] = {{1, 1}, {5, 5}, {50, 5}, {3, 3}};
    std::vector<SFsAsyncRequest*> reqs;
    for (const Case& c : cases) {
        reqs.push_back(Record());
        q->Submit(&h, c.offset, 8, nullptr, reqs.back(), c.priority, EIORequestKind::READ);
        EXPECT_EQ(reqs.back()->GetState(), EFSAsyncState::QUEUED);
    }
    h.m_Release = true;
    for (SFsAsyncRequest* r : reqs)
        r->Wait();
    EXPECT_EQ(h.Issued(), (std::vector<uint64_t>{CScriptedHandle::kBlockOffset, 5, 50, 3, 1}));
    for (SFsAsyncRequest* r : reqs) {
        EXPECT_EQ(r->GetState(), EFSAsyncState::DONE);
        EXPECT_EQ(r->GetResult(), EFSAsyncResult::SUCCESS);
        EXPECT_EQ(r->GetBytes(), 4u); // what was transferred, not what was asked
    }
}

TEST_F(IOQueueTest, CancelQueuedNeverIssuesIt)
{
    CScriptedHandle h;
    IOQueue* q = IOQueue::First();
    q->Submit(&h, CScriptedHandle::kBlockOffset, 8, nullptr, Record(), 0, EIORequestKind::READ);
    h.WaitBlocked();
    std::atomic<int> calls{0};
    SFsAsyncRequest* r = Record(&calls);
    q->Submit(&h, 42, 8, nullptr, r, 0, EIORequestKind::READ);
    q->Cancel(&h, r);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(r->GetState(), EFSAsyncState::DONE);
    EXPECT_EQ(r->GetResult(), EFSAsyncResult::CANCELLED);
    EXPECT_TRUE(r->m_Event.IsSet());
    q->Cancel(&h, r); // done already: nothing
    EXPECT_EQ(calls.load(), 1);
    SFsAsyncRequest* after = Record();
    q->Submit(&h, 43, 8, nullptr, after, 0, EIORequestKind::READ);
    h.m_Release = true;
    after->Wait();
    EXPECT_EQ(h.Issued(), (std::vector<uint64_t>{CScriptedHandle::kBlockOffset, 43}));
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(IOQueueTest, CancelRunningWaitsForTheWorker)
{
    CScriptedHandle h;
    IOQueue* q = IOQueue::First();
    std::atomic<int> calls{0};
    SFsAsyncRequest* r = Record(&calls);
    q->Submit(&h, CScriptedHandle::kAbortOffset, 8, nullptr, r, 0, EIORequestKind::READ);
    h.WaitBlocked();
    EXPECT_EQ(r->GetState(), EFSAsyncState::RUNNING);
    q->Cancel(&h, r); // returns only once the worker has let the record go
    EXPECT_TRUE(r->m_Event.IsSet());
    EXPECT_EQ(r->GetResult(), EFSAsyncResult::CANCELLED);
    wait_calls(calls, 1);
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(IOQueueTest, AbortedReadStillCompletes)
{
    // A read that the handle reports aborted, without anyone cancelling the
    // record, completes as cancelled instead of leaving its waiter hanging.
    CScriptedHandle h;
    h.m_Cancelled = true;
    IOQueue* q = IOQueue::First();
    SFsAsyncRequest* r = Record();
    q->Submit(&h, CScriptedHandle::kAbortOffset, 8, nullptr, r, 0, EIORequestKind::READ);
    r->Wait();
    EXPECT_EQ(r->GetResult(), EFSAsyncResult::CANCELLED);
}

TEST_F(IOQueueTest, FailedReadCompletesAsFailed)
{
    CScriptedHandle h;
    h.m_Name = "scripted.bin";
    std::atomic<int> calls{0};
    SFsAsyncRequest* r = Record(&calls);
    IOQueue::First()->Submit(&h, CScriptedHandle::kFailOffset, 1234567, nullptr, r, 0, EIORequestKind::READ);
    r->Wait();
    EXPECT_EQ(r->GetResult(), EFSAsyncResult::FAILED);
    EXPECT_EQ(r->GetBytes(), 0u);
    wait_calls(calls, 1);
    EXPECT_EQ(calls.load(), 1);
    SFsAsyncRequest* w = Record();
    IOQueue::First()->Submit(&h, 0, 8, nullptr, w, 0, EIORequestKind::WRITE); // no handle writes
    w->Wait();
    EXPECT_EQ(w->GetResult(), EFSAsyncResult::FAILED);
}

TEST_F(IOQueueTest, ShutDownHandlesPriorityZeroAndCancelsTheRest)
{
    CScriptedHandle h;
    IOQueue* q = IOQueue::First();
    q->Submit(&h, CScriptedHandle::kBlockOffset, 8, nullptr, Record(), 0, EIORequestKind::READ);
    h.WaitBlocked();
    std::atomic<int> lowCalls{0};
    SFsAsyncRequest* zero = Record();
    SFsAsyncRequest* low = Record(&lowCalls);
    q->Submit(&h, 10, 8, nullptr, zero, 0, EIORequestKind::READ);
    q->Submit(&h, 11, 8, nullptr, low, -1, EIORequestKind::READ);
    // The quit request as shut-down sends it: behind priority 0, ahead of -1.
    q->Submit(nullptr, 0, 0, nullptr, nullptr, 0, EIORequestKind::QUIT);
    h.m_Release = true;
    zero->Wait();
    EXPECT_EQ(zero->GetResult(), EFSAsyncResult::SUCCESS);
    IOQueue::StopAll();
    EXPECT_EQ(IOQueue::First(), nullptr);
    ASSERT_TRUE(low->m_Event.IsSet());
    EXPECT_EQ(low->GetResult(), EFSAsyncResult::CANCELLED);
    EXPECT_EQ(lowCalls.load(), 1);
    EXPECT_EQ(h.Issued(), (std::vector<uint64_t>{CScriptedHandle::kBlockOffset, 10}));
}

TEST_F(IOQueueTest, WaitedReadOnAnIdleQueueRunsOnTheCaller)
{
    CScriptedHandle h;
    h.m_Name = "scripted.bin";
    IOQueue* q = IOQueue::First();
    struct Case {
        uint64_t offset;
        EFSAsyncResult::TYPE result;
        uint64_t bytes;
    };
    const Case cases[] = {
        {5, EFSAsyncResult::SUCCESS, 4}, // what was transferred
        {CScriptedHandle::kFailOffset, EFSAsyncResult::FAILED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        std::atomic<int> calls{0};
        SFsAsyncRequest* r = Record(&calls);
        q->SubmitAndWait(&h, c.offset, 8, nullptr, r, 0);
        EXPECT_EQ(r->GetState(), EFSAsyncState::DONE);
        EXPECT_EQ(r->GetResult(), c.result);
        EXPECT_EQ(r->GetBytes(), c.bytes);
        EXPECT_EQ(calls.load(), 1);          // called on this thread, before the wait returned
        EXPECT_EQ(r->m_RefCount.load(), 1u); // the queue kept no reference
        EXPECT_EQ(h.IssuedOn().back(), std::this_thread::get_id());
    }
}

TEST_F(IOQueueTest, WaitedReadOnABusyQueueKeepsItsPlace)
{
    CScriptedHandle h;
    IOQueue* q = IOQueue::First();
    q->Submit(&h, CScriptedHandle::kBlockOffset, 8, nullptr, Record(), 0, EIORequestKind::READ);
    h.WaitBlocked();
    q->Submit(&h, 50, 8, nullptr, Record(), 5, EIORequestKind::READ);
    SFsAsyncRequest* waited = Record();
    std::thread caller([&] { q->SubmitAndWait(&h, 60, 8, nullptr, waited, 0); });
    while (waited->GetState() != EFSAsyncState::QUEUED)
        std::this_thread::sleep_for(1ms);
    q->Submit(&h, 80, 8, nullptr, Record(), 1, EIORequestKind::READ); // later, but more urgent
    SFsAsyncRequest* last = Record();
    q->Submit(&h, 90, 8, nullptr, last, -1, EIORequestKind::READ);
    h.m_Release = true;
    caller.join();
    EXPECT_EQ(waited->GetResult(), EFSAsyncResult::SUCCESS);
    last->Wait();
    EXPECT_EQ(h.Issued(), (std::vector<uint64_t>{CScriptedHandle::kBlockOffset, 50, 80, 60, 90}));
    for (std::thread::id on : h.IssuedOn())
        EXPECT_NE(on, std::this_thread::get_id()); // all on the worker
}

TEST_F(IOQueueTest, CancelReachesAReadRunningOnItsCaller)
{
    CScriptedHandle h;
    IOQueue* q = IOQueue::First();
    std::atomic<int> calls{0};
    SFsAsyncRequest* r = Record(&calls);
    std::thread::id callerId;
    std::thread caller([&] {
        callerId = std::this_thread::get_id();
        q->SubmitAndWait(&h, CScriptedHandle::kAbortOffset, 8, nullptr, r, 0);
    });
    h.WaitBlocked();
    EXPECT_EQ(r->GetState(), EFSAsyncState::RUNNING);
    q->Cancel(&h, r); // returns once the caller's read has let the record go
    EXPECT_TRUE(r->m_Event.IsSet());
    EXPECT_EQ(r->GetResult(), EFSAsyncResult::CANCELLED);
    caller.join();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(h.IssuedOn(), (std::vector<std::thread::id>{callerId}));
}

TEST_F(IOQueueTest, AsyncHandleReadsThroughTheQueue)
{
    fstest::CTempDir dir;
    const std::string name = dir / "async.bin";
    std::string data(1000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    fstest::write_file(name, data);
    for (uint32_t flag : {uint32_t(FFSOpenFlags::ASYNC), uint32_t(FFSOpenFlags::ASYNC_UNBUFFERED)}) {
        SCOPED_TRACE(flag);
        SFsFile* h = fs::open_native(nullptr, name.c_str(), EFSMode::READ, FFSOpenFlags::FLAGS(flag));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->Length(), 1000u);
        EXPECT_TRUE(h->Seek(950, EFSSeek::BEGIN));
        char buf[100];
        EXPECT_EQ(h->Read(buf, 100), 50u);
        EXPECT_EQ(std::string(buf, 50), data.substr(950));
        EXPECT_EQ(h->Tell(), 1000u);
        EXPECT_EQ(h->Read(buf, 100), 0u);
        EXPECT_FALSE(h->Seek(1, EFSSeek::CURRENT)); // size + 1
        EXPECT_EQ(h->Tell(), 1001u);
        EXPECT_TRUE(h->Seek(-10, EFSSeek::END));
        EXPECT_EQ(h->Write("x", 1), fs::INVALID_SIZE);

        // ReadAt of size 0 completes at once; past the end it reports the
        // bytes really read.
        std::atomic<int> calls{0};
        SFsAsyncRequest* r = Record(&calls);
        EXPECT_TRUE(h->ReadAt(buf, 0, 0, r, 0));
        EXPECT_EQ(r->GetState(), EFSAsyncState::DONE);
        EXPECT_EQ(calls.load(), 1);
        EXPECT_TRUE(h->ReadAt(buf, 980, 100, r, 3));
        r->Wait();
        EXPECT_EQ(r->GetBytes(), 20u);
        EXPECT_EQ(std::string(buf, 20), data.substr(980));
        wait_calls(calls, 2);
        EXPECT_EQ(calls.load(), 2);
        EXPECT_EQ(h->Tell(), 990u); // ReadAt leaves the position alone
        fs::close(h);
    }
}

TEST(IOQueueOff, AsyncOpenWithoutAQueueFails)
{
    fstest::CTempDir dir;
    const std::string name = dir / "a.bin";
    fstest::write_file(name, "abc");
    ASSERT_EQ(IOQueue::First(), nullptr);
    EXPECT_EQ(fs::open_native(nullptr, name.c_str(), EFSMode::READ, FFSOpenFlags::ASYNC), nullptr);
}

} // namespace
