#pragma once
// A renderer object with a device on lavapipe for one test; the test fails on
// any validation message.
#include "device/Slots.h"
#include "device/VkDevice.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace rdxtest {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rdx::ResetValidationMessageCount();
        m_Log = std::make_unique<testsupport::CLogCapture>(testsupport::FLogCapture::CONSOLE_ONLY |
                                                           testsupport::FLogCapture::STRIP_CR);
        m_Renderer = CreateRenderer();
        ASSERT_NE(m_Renderer, nullptr);
        ASSERT_EQ(m_Renderer->m_Ops->RCreateRenderer(0), 1);
        ASSERT_TRUE(rdx::Vk().m_Validation) << "the validation layer must be on in tests";
    }
    void TearDown() override
    {
        if (m_Renderer != nullptr) {
            m_Renderer->m_Ops->RShutdown();
            DestroyRenderer(m_Renderer);
        }
        EXPECT_EQ(rdx::ValidationMessageCount(), 0u) << testsupport::CLogCapture::Text();
        m_Log.reset();
    }
    const SRendererAPIOps& Ops() const { return *m_Renderer->m_Ops; }

    /// The main swap chain, offscreen, at a size.
    void MakeOffscreenSwapChain(uint32_t width, uint32_t height, uint32_t flags = 0)
    {
        ASSERT_TRUE(Ops().RChangeDeviceState(nullptr, nullptr, width, height, flags, 60));
    }

    SRendererAPI* m_Renderer = nullptr;
    std::unique_ptr<testsupport::CLogCapture> m_Log;
};

} // namespace rdxtest
