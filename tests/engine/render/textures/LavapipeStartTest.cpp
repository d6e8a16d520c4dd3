// The real back end on lavapipe, headless: the first video mode starts every
// front-end module that exists, shut-down stops them in reverse order.
#include "LogCapture.h"
#include "enginecore/render/RBridge.h"
#include "enginecore/render/Renderer.h"
#include "enginecore/render/shadows/ShadowMaps.h"
#include "enginecore/render/textures/TextureManager.h"

#include <gtest/gtest.h>
#include <sstream>

using testsupport::CLogCapture;
using testsupport::FLogCapture;

namespace {

/// The step names of the module lines, in the order they were logged.
std::vector<std::string> Steps(const std::string& text, const std::string& function)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    const std::string tag = "[" + function + "] ";
    while (std::getline(in, line)) {
        const size_t at = line.find(tag);
        if (at != std::string::npos)
            out.push_back(line.substr(at + tag.size()));
    }
    return out;
}

} // namespace

TEST(LavapipeStartTest, ModulesStartOnTheFirstModeAndStopInReverse)
{
    CLogCapture log(FLogCapture::CONSOLE_ONLY | FLogCapture::ALL_LEVELS | FLogCapture::STRIP_CR, "Renderer",
                    Log::ELevel::DEBG);
    rbridge_SetLibraryPath(RENDERDX_MODULE_PATH);
    SRendererInitParams params;
    r_Initialize(params);
    ASSERT_EQ(params.m_Status, ERendererStatus::READY) << CLogCapture::Text();
    ASSERT_NE(g_RendererImpl, nullptr);
    ASSERT_TRUE(g_Renderer->ApplyVideoSettings(nullptr, nullptr, 320, 240, 32, 0, false)) << CLogCapture::Text();
    EXPECT_TRUE(g_RendererImpl->m_ModulesStarted);
    CTexture* d = CTextureManager::Get().GetDefaultTexture();
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->m_Device, nullptr) << "the default texture is on the device";
    EXPECT_EQ(d->GetMipCount(), 1u);
    ASSERT_NE(g_ShadowMapManager, nullptr);
    EXPECT_TRUE(g_ShadowMapManager->CreateHierarchicalShadowMap(256, true));
    EXPECT_TRUE(g_ShadowMapManager->CreateSpotShadowMap(128));
    ASSERT_TRUE(g_Renderer->ApplyVideoSettings(nullptr, nullptr, 400, 300, 32, 0, false));
    g_Renderer->ShutdownFrontEnd();
    r_Shutdown();
    rbridge_Unload();
    rbridge_SetLibraryPath(nullptr);
    const std::string text = CLogCapture::Text();
    const std::vector<std::string> start = Steps(text, "StartFrontEnd");
    const std::vector<std::string> stop = Steps(text, "StopFrontEnd");
    const std::vector<std::string> startOrder = {"surface manager",    "texture manager",  "frame scripts",
                                                 "shadow-map manager", "default cube map", "frame memory",
                                                 "snapshot texture",   "default states",   "render-context pool"};
    const std::vector<std::string> stopOrder = {"frame memory", "default cube map", "shadow-map manager",
                                                "texture manager", "default states"};
    auto inOrder = [](const std::vector<std::string>& lines, const std::vector<std::string>& want) {
        size_t at = 0;
        for (const std::string& w : want) {
            while (at < lines.size() && lines[at].find(w) != 0)
                ++at;
            if (at == lines.size())
                return false;
        }
        return true;
    };
    EXPECT_TRUE(inOrder(start, startOrder)) << text;
    EXPECT_TRUE(inOrder(stop, stopOrder)) << text;
    EXPECT_EQ(text.find("U N R E L E A S E D"), std::string::npos) << text;
    // The order for the record.
    std::string summary = "start:";
    for (const std::string& s : start)
        summary += " " + s + ";";
    summary += "\nstop:";
    for (const std::string& s : stop)
        summary += " " + s + ";";
    std::printf("%s\n", summary.c_str());
}
