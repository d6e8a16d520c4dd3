#pragma once
// A test fixture that installs a fresh thread-group manager and
// thread-context manager as the process's globals and joins the test's
// thread to a group, so frame-data nodes can be registered and synchronised;
// everything is put back when the test ends.
#include "enginecore/kernel/ThreadContextManager.h"
#include "enginecore/kernel/ThreadGroupManager.h"

#include "crashdump/CrashDumpGlobals.h"
#include "vfsys/threads/ThreadGlobals.h"

#include <gtest/gtest.h>

#include <memory>

class ThreadContextFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_SavedGroup = g_ThreadGroupIndex.Get();
        g_ThreadGroupManager = &m_Groups;
        m_Contexts = std::make_unique<CThreadContextManager>(&m_Groups);
        g_ThreadContextManager = m_Contexts.get();
        ASSERT_EQ(EnterThreadGroup(&m_Groups), 0);
        m_Block = CThreadContextManager::GetGroupContext();
        ASSERT_NE(m_Block, nullptr);
    }
    void TearDown() override
    {
        g_CQJobManager = nullptr;
        LeaveThreadGroup();
        m_Contexts.reset();
        g_ThreadContextManager = nullptr;
        g_ThreadGroupManager = nullptr;
        CThreadContextManager::SetContextIndex(0);
        g_ThreadGroupIndex.Set(m_SavedGroup);
    }
    void Sync(bool parallel = false) { m_Contexts->Synchronize(m_Block, parallel); }

    CThreadGroupManager m_Groups;
    std::unique_ptr<CThreadContextManager> m_Contexts;
    SThreadContextBlock* m_Block = nullptr;
    int m_SavedGroup = 0;
};
