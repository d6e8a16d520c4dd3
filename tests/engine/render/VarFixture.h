#pragma once
// A fresh variable manager and a thread-context manager whose
// synchronisation copies the sets' simulation copies over their render copies.
#include "enginecore/render/vars/VarMgr.h"
#include "enginecore/render/vars/VarSet.h"

#include "ThreadContextFixture.h"

class RenderVars : public ThreadContextFixture {
protected:
    void SetUp() override
    {
        ThreadContextFixture::SetUp();
        if (HasFatalFailure())
            return;
        CThreadContextManager::SetContextIndex(CThreadContextManager::CONTEXT_SIMULATION);
        ASSERT_EQ(g_VarMgr, nullptr);
        g_VarMgr = new CVarMgr();
        m_Set = g_VarMgr->GetDefaultVarSet();
    }
    void TearDown() override
    {
        delete g_VarMgr;
        g_VarMgr = nullptr;
        ThreadContextFixture::TearDown();
    }
    /// Runs `body` as a thread of context `index`, then returns to simulation.
    template <class F>
    void AsContext(uint32_t index, F body)
    {
        CThreadContextManager::SetContextIndex(index);
        body();
        CThreadContextManager::SetContextIndex(CThreadContextManager::CONTEXT_SIMULATION);
    }

    CVarSet* m_Set = nullptr;
};
