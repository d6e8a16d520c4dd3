// Renderer start-up and shut-down against the recording back end.
#include "RenderFixture.h"

#include "enginecore/render/NullRenderer.h"

#include <string>

using testsupport::CLogCapture;
using testsupport::FLogCapture;

namespace {

enum class EFault {
    NONE,
    NO_LIBRARY,
    NO_DESTROY_EXPORT,
    NO_OBJECT,
    INITIALIZE_ZERO,
    CREATE_NEGATIVE,
    CREATE_ZERO,
};

} // namespace

TEST_F(RecordingRenderer, InitializeReportsEachFailureWithItsStatusAndLine)
{
    struct Case {
        EFault fault;
        int32_t status;
        const char* line; ///< what the log must hold
        bool rendererSet;
        bool apiSet;
    } cases[] = {
        {EFault::NONE, 1, "[r_Initialize] Loaded from " RECORDING_LIBRARY ".", true, true},
        {EFault::NO_LIBRARY, -3, "Cannot load '/nonexistent/librenderdx.so'", false, false},
        {EFault::NO_DESTROY_EXPORT, -3, "No valid entry points in '" RECORDING_NODESTROY_LIBRARY "'", false, false},
        {EFault::NO_OBJECT, -3, "Creating low level renderer failed", false, false},
        {EFault::INITIALIZE_ZERO, -2, "RInitialize failed", false, true},
        {EFault::CREATE_NEGATIVE, 0, "RCreateRenderer failed", false, true},
        {EFault::CREATE_ZERO, -2, "RCreateRenderer failed", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        m_Control->Reset();
        rbridge_SetLibraryPath(RECORDING_LIBRARY);
        switch (c.fault) {
        case EFault::NO_LIBRARY: rbridge_SetLibraryPath("/nonexistent/librenderdx.so"); break;
        case EFault::NO_DESTROY_EXPORT: rbridge_SetLibraryPath(RECORDING_NODESTROY_LIBRARY); break;
        case EFault::NO_OBJECT: m_Control->m_CreateObject = false; break;
        case EFault::INITIALIZE_ZERO: m_Control->m_InitializeResult = 0; break;
        case EFault::CREATE_NEGATIVE: m_Control->m_CreateResult = -1; break;
        case EFault::CREATE_ZERO: m_Control->m_CreateResult = 0; break;
        case EFault::NONE: break;
        }
        CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::STRIP_CR);
        EXPECT_EQ(Start(3), c.status);
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        EXPECT_EQ(g_Renderer != nullptr, c.rendererSet);
        EXPECT_EQ(g_RendererImpl != nullptr, c.rendererSet);
        EXPECT_EQ(g_RendererAPI != nullptr, c.apiSet);
        EXPECT_EQ(g_VarMgr != nullptr, c.rendererSet);
        if (c.fault == EFault::NONE) {
            EXPECT_EQ(m_Control->m_LastDisplayIndex, 3u);
            EXPECT_NE(m_Control->m_EngineCallback, nullptr);
        }
        if (c.fault == EFault::NO_DESTROY_EXPORT) {
            EXPECT_EQ(g_RendererDll, nullptr) << "nothing stays bound";
        }
        // Shutting down after any of these touches nothing twice.
        r_Shutdown();
        r_Shutdown();
        EXPECT_EQ(g_Renderer, nullptr);
        EXPECT_EQ(g_RendererAPI, nullptr);
        EXPECT_EQ(g_VarMgr, nullptr);
        EXPECT_LE(m_Control->m_Destroyed, m_Control->m_Created);
        EXPECT_EQ(m_Control->m_Destroyed, m_Control->m_Created) << "every created object is destroyed once";
    }
}

TEST_F(RecordingRenderer, ShutdownReleasesTheDeviceAndLogsTheRelease)
{
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(m_Control->m_Lost.size(), 1u);
    EXPECT_EQ(m_Control->m_Restored.size(), 1u);
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::STRIP_CR);
    r_Shutdown();
    EXPECT_TRUE(m_Control->m_Lost.empty()) << "the renderer leaves the back end's lists when it goes";
    EXPECT_TRUE(m_Control->m_Restored.empty());
    EXPECT_EQ(m_Control->Count(1), 1u) << "the device release";
    EXPECT_EQ(m_Control->m_Destroyed, 1u);
    EXPECT_TRUE(log.Contains("[r_Shutdown] Dll released")) << log.Text();
    EXPECT_EQ(g_Renderer, nullptr);
    EXPECT_EQ(g_RendererImpl, nullptr);
    EXPECT_EQ(g_RendererAPI, nullptr);
}

TEST_F(RecordingRenderer, NullModeNeverBindsTheLibraryAndKeepsItsRendererAfterShutdown)
{
    rbridge_SetLibraryPath("/nonexistent/librenderdx.so");
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::STRIP_CR);
    SRendererInitParams params;
    params.m_NullMode = true;
    r_Initialize(params);
    EXPECT_EQ(params.m_Status, 1);
    EXPECT_EQ(g_RendererDll, nullptr);
    EXPECT_EQ(g_RendererAPI, nullptr);
    EXPECT_EQ(g_RendererImpl, nullptr);
    ASSERT_NE(g_Renderer, nullptr);
    EXPECT_TRUE(g_Renderer->IsNullRenderer());
    EXPECT_NE(g_VarMgr, nullptr);
    EXPECT_FALSE(log.Contains("Cannot load")) << log.Text();

    IHLRenderer* renderer = g_Renderer;
    r_Shutdown();
    EXPECT_EQ(g_VarMgr, nullptr);
    EXPECT_EQ(g_Renderer, renderer) << "the null renderer stays until the process ends";
    EXPECT_FALSE(log.Contains("Dll released")) << log.Text();
}

TEST_F(RecordingRenderer, ASecondLoadDestroysTheFirstRendererObject)
{
    ASSERT_TRUE(rbridge_Load());
    SRendererAPI* first = g_RendererAPI;
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(rbridge_Load());
    EXPECT_EQ(m_Control->m_Created, 2u);
    EXPECT_EQ(m_Control->m_Destroyed, 1u);
    rbridge_Unload();
    EXPECT_EQ(m_Control->m_Destroyed, 2u);
    EXPECT_EQ(g_RendererAPI, nullptr);
    EXPECT_EQ(g_pfnCreateRenderer, nullptr);
}

TEST_F(RecordingRenderer, TheRealRendererRunsTenFrames)
{
    ASSERT_EQ(Start(), 1);
    IHLRenderer* renderer = g_Renderer;
    for (int frame = 0; frame < 10; ++frame) {
        ASSERT_TRUE(renderer->BeginFrame(nullptr)) << "frame " << frame;
        EXPECT_TRUE(renderer->IsInFrame());
        renderer->EndFrame();
        EXPECT_FALSE(renderer->IsInFrame());
        ASSERT_TRUE(renderer->Present(nullptr, nullptr, nullptr)) << "frame " << frame;
    }
    EXPECT_EQ(renderer->GetFrameCounter(), 10);
    EXPECT_EQ(m_Control->Count(61), 10u) << "begin frame";
    EXPECT_EQ(m_Control->Count(62), 10u) << "end frame";
    EXPECT_EQ(m_Control->Count(63), 9u) << "the first present presents nothing";
    EXPECT_EQ(m_Control->Count(7), m_Control->Count(8)) << "every device lock is released";
    EXPECT_FALSE(renderer->IsRendererInUse());
}
