#pragma once
// A fresh variable manager and a thread-context manager whose
// synchronisation copies the sets' simulation copies over their render copies.
#include "enginecore/kernel/ThreadContextManager.h"
#include "enginecore/kernel/ThreadGroupManager.h"
#include "enginecore/render/vars/VarMgr.h"
#include "enginecore/render/vars/VarSet.h"

#include "crashdump/CrashDumpGlobals.h"
#include "vfsys/threads/ThreadGlobals.h"

#include <gtest/gtest.h>
#include <memory>

class RenderVars : public testing::Test {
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
        CThreadContextManager::SetContextIndex(CThreadContextManager::CONTEXT_SIMULATION);
        ASSERT_EQ(g_VarMgr, nullptr);
        g_VarMgr = new CVarMgr();
        m_Set = g_VarMgr->GetDefaultVarSet();
    }
    void TearDown() override
    {
        delete g_VarMgr;
        g_VarMgr = nullptr;
        LeaveThreadGroup();
        m_Contexts.reset();
        g_ThreadContextManager = nullptr;
        g_ThreadGroupManager = nullptr;
        CThreadContextManager::SetContextIndex(0);
        g_ThreadGroupIndex.Set(m_SavedGroup);
    }
    void Sync() { m_Contexts->Synchronize(m_Block, false); }
    /// Runs `body` as a thread of context `index`, then returns to simulation.
    template <class F>
    void AsContext(uint32_t index, F body)
    {
        CThreadContextManager::SetContextIndex(index);
        body();
        CThreadContextManager::SetContextIndex(CThreadContextManager::CONTEXT_SIMULATION);
    }

    CThreadGroupManager m_Groups;
    std::unique_ptr<CThreadContextManager> m_Contexts;
    SThreadContextBlock* m_Block = nullptr;
    int m_SavedGroup = 0;
    CVarSet* m_Set = nullptr;
};
