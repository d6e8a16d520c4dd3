// CThreadGroupManager: groups taken and given back, users told of each.
#include "enginecore/kernel/ThreadGroupManager.h"

#include "vfsys/threads/ThreadGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

class CRecordingUser : public IThreadGroupUser {
public:
    explicit CRecordingUser(char name, bool refuse = false) : m_Name(name), m_Refuse(refuse) {}
    bool OnGroupCreated(uint32_t group) override
    {
        (*m_Log) += std::string(1, m_Name) + "+" + std::to_string(group) + " ";
        return !m_Refuse;
    }
    void OnGroupDestroyed(uint32_t group) override
    {
        (*m_Log) += std::string(1, m_Name) + "-" + std::to_string(group) + " ";
    }
    std::string* m_Log = nullptr;

private:
    char m_Name;
    bool m_Refuse;
};

TEST(ThreadGroupManager, AUserAddedLaterIsAttachedToTheGroupsInUseInOrder)
{
    CThreadGroupManager groups;
    std::string log;
    ASSERT_EQ(groups.AcquireGroup(), 0);
    ASSERT_EQ(groups.AcquireGroup(), 1);
    ASSERT_EQ(groups.AcquireGroup(), 2);
    groups.ReleaseGroup(1);
    CRecordingUser user('a');
    user.m_Log = &log;
    groups.AddUser(&user);
    EXPECT_EQ(log, "a+0 a+2 ");
    log.clear();
    EXPECT_EQ(groups.AcquireGroup(), 1) << "the lowest free index comes first";
    EXPECT_EQ(log, "a+1 ");
}

TEST(ThreadGroupManager, WithFourGroupsInUseEnterStoresAndReturnsMinusOne)
{
    CThreadGroupManager groups;
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(groups.AcquireGroup(), i);
    int stored = 99;
    int returned = 99;
    std::thread t([&] {
        returned = EnterThreadGroup(&groups);
        stored = g_ThreadGroupIndex.Get();
    });
    t.join();
    EXPECT_EQ(returned, -1);
    EXPECT_EQ(stored, -1);
}

TEST(ThreadGroupManager, RemovingAUserAddedTwiceRemovesBothEntries)
{
    CThreadGroupManager groups;
    std::string log;
    CRecordingUser user('a');
    CRecordingUser other('b');
    user.m_Log = other.m_Log = &log;
    groups.AddUser(&user);
    groups.AddUser(&other);
    groups.AddUser(&user);
    ASSERT_EQ(groups.AcquireGroup(), 0);
    EXPECT_EQ(log, "a+0 b+0 a+0 ");
    log.clear();
    groups.RemoveUser(&user);
    EXPECT_EQ(groups.GetUserCount(), 1u);
    EXPECT_EQ(log, "a-0 ");
    log.clear();
    groups.ReleaseGroup(0);
    EXPECT_EQ(log, "b-0 ");
}

TEST(ThreadGroupManager, ARefusingUserUndoesTheGroup)
{
    CThreadGroupManager groups;
    std::string log;
    CRecordingUser first('a');
    CRecordingUser refuser('b', true);
    CRecordingUser last('c');
    first.m_Log = refuser.m_Log = last.m_Log = &log;
    groups.AddUser(&first);
    groups.AddUser(&refuser);
    groups.AddUser(&last);
    EXPECT_EQ(groups.AcquireGroup(), -1);
    EXPECT_EQ(log, "a+0 b+0 a-0 ") << "users attached before the refusal are detached again";
    EXPECT_FALSE(groups.IsGroupInUse(0));
}

TEST(ThreadGroupManager, EnterAndLeaveSetTheThreadsIndex)
{
    CThreadGroupManager groups;
    std::string log;
    CRecordingUser user('a');
    user.m_Log = &log;
    groups.AddUser(&user);
    std::thread t([&] {
        EXPECT_EQ(EnterThreadGroup(&groups), 0);
        EXPECT_EQ(g_ThreadGroupIndex.Get(), 0);
        CThreadGroupManager* saved = g_ThreadGroupManager;
        g_ThreadGroupManager = &groups;
        LeaveThreadGroup();
        g_ThreadGroupManager = saved;
        EXPECT_EQ(g_ThreadGroupIndex.Get(), -1);
    });
    t.join();
    EXPECT_EQ(log, "a+0 a-0 ");
    EXPECT_FALSE(groups.IsGroupInUse(0));
    groups.ReleaseGroup(0); // not in use: ignored
    groups.ReleaseGroup(-1);
    groups.ReleaseGroup(7);
    EXPECT_EQ(log, "a+0 a-0 ");
}

} // namespace
