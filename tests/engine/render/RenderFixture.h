#pragma once
// Puts the front end on the recording back end for one test and takes every
// process-wide renderer pointer back to "not started" afterwards.
#include "RecordingBackEnd.h"

#include "LogCapture.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/Renderer.h"
#include "enginecore/render/vars/VarMgr.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

class RecordingRenderer : public testing::Test {
protected:
    void SetUp() override
    {
        // Opened here too, so that the test reaches the control record of the
        // very library the front end binds.
        m_Library = dlopen(RECORDING_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_Library, nullptr) << dlerror();
        auto control = reinterpret_cast<PFN_RecordingControl>(dlsym(m_Library, "RecordingControl"));
        ASSERT_NE(control, nullptr);
        m_Control = control();
        m_Control->Reset();
        rbridge_SetLibraryPath(RECORDING_LIBRARY);
    }
    void TearDown() override
    {
        r_Shutdown();
        rbridge_Unload();
        g_Renderer = nullptr;
        g_NullRendererMode = false;
        rbridge_SetLibraryPath(nullptr);
        CRenderer::SetClockForTests(nullptr);
        if (m_Library != nullptr)
            dlclose(m_Library);
    }
    /// Starts the real renderer; returns the status.
    int32_t Start(uint32_t displayIndex = 0)
    {
        SRendererInitParams params;
        params.m_DisplayIndex = displayIndex;
        r_Initialize(params);
        return params.m_Status;
    }

    void* m_Library = nullptr;
    SRecordingControl* m_Control = nullptr;
};
