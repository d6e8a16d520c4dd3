// The renderer's extern-value table: shader options, constant aliases,
// histogram values and render variables, and the evaluators of the rows the
// renderer computes itself.
#include "enginecore/render/shaderconst/RendererVars.h"

#include "../FakeBackEnd.h"
#include "../VarFixture.h"
#include "LogCapture.h"
#include "enginecore/math/Mtx34.h"
#include "enginecore/math/Vec4.h"
#include "enginecore/render/Camera.h"
#include "enginecore/render/RenderContext.h"
#include "enginecore/render/Renderer.h"
#include "enginecore/render/shaderconst/ConstantBinding.h"
#include "enginecore/render/shaderconst/ShaderOptions.h"
#include "enginecore/render/shaderconst/TechniquesIni.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

/// Stands in for the material layer's INT_CONST evaluator.
class CIntConstStandIn : public parser::extern_eval<int> {
public:
    void evaluate(void*, int* out, int32_t, void*) override { *out = 99; }
};

class RendererVarsTest : public RenderVars {
protected:
    void TearDown() override
    {
        g_RendererVars.EnableHistogramVars(false);
        g_RendererVars.SetTechniques(nullptr);
        CRendererVars::RegisterSemanticEvaluator<int>(30, nullptr);
        RenderVars::TearDown();
    }
    CVarInt* AddInt(const char* name, int32_t value)
    {
        auto* var = new CVarInt();
        EXPECT_TRUE(var->InitInSet(name, value, m_Set));
        return var;
    }
};

TEST_F(RendererVarsTest, ShaderOptionsAndAliasesComeBeforeRenderVariables)
{
    AddInt("INT_CONST", 5);
    AddInt("shadow_quality", 7);
    CIntConstStandIn intConst;
    CRendererVars::RegisterSemanticEvaluator<int>(30, &intConst);

    EXPECT_EQ(g_RendererVars.find_int("INT_CONST"), &intConst);
    parser::extern_eval<int>* lower = g_RendererVars.find_int("int_const");
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(lower, &intConst) << "lower case falls through to the render variable";
    int value = 0;
    lower->evaluate(nullptr, &value, 0, m_Set);
    EXPECT_EQ(value, 5);
    lower->on_release();

    parser::extern_eval<int>* quality = g_RendererVars.find_int("SHADOW_QUALITY");
    ASSERT_NE(quality, nullptr);
    quality->evaluate(nullptr, &value, 0, nullptr);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(quality->flags(), 0u);

    struct Case {
        const char* name;
        bool found;
    } const boolCases[] = {{"FETCH4", true}, {"RESPACK", true}, {"FILTERING_16BPP", true}, {"fetch4", false}};
    for (const Case& c : boolCases)
        EXPECT_EQ(g_RendererVars.find_bool(c.name) != nullptr, c.found) << c.name;
    EXPECT_EQ(g_RendererVars.find_mtx44("MODEL_XFORM"), nullptr) << "the material layer's row, not registered";
    EXPECT_NE(g_RendererVars.find_mtx44("PREV_VIEW_XFORM"), nullptr);
    EXPECT_EQ(g_RendererVars.find_vec4("nothing"), nullptr);
}

TEST_F(RendererVarsTest, HistogramValuesOnlyWhileEnabled)
{
    CTechniquesIni techniques;
    techniques.m_Names.push_back("main");
    techniques.m_HistogramVars.push_back(new CHistogramVar("main", 0));
    g_RendererVars.SetTechniques(&techniques);

    EXPECT_EQ(g_RendererVars.find_int("Histogram_main"), nullptr) << "off: only render variables";
    g_RendererVars.EnableHistogramVars(true);
    EXPECT_EQ(g_RendererVars.find_int("Histogram_main"), techniques.m_HistogramVars[0]);
    EXPECT_EQ(g_RendererVars.find_int("histogram_main"), nullptr) << "byte for byte";
}

TEST(ShaderPath, PlatformTable)
{
    const struct {
        uint32_t platform;
        bool known;
        int32_t path;
    } cases[] = {{0, true, 5}, {1, false, 0}, {2, true, 5}, {3, true, 7},  {4, true, 4},   {5, true, 6},
                 {6, true, 8}, {7, true, 10}, {8, true, 9}, {9, true, 11}, {10, false, 0}, {0xFFFFFFFF, false, 0}};
    for (const auto& c : cases) {
        int32_t path = 0;
        EXPECT_EQ(ShaderPathOfPlatform(c.platform, &path), c.known) << c.platform;
        EXPECT_EQ(path, c.path) << c.platform;
    }
}

/// A real front end with no back end attached, so tests choose the device
/// capabilities the evaluators read.
class RendererRows : public RendererVarsTest {
protected:
    void SetUp() override
    {
        RendererVarsTest::SetUp();
        m_SavedApi = g_RendererAPI;
        g_RendererAPI = nullptr;
        m_Renderer = std::make_unique<CRenderer>(1);
        m_SavedRenderer = g_Renderer;
        g_Renderer = m_Renderer.get();
        FakeBackEnd::Get().Reset();
        m_Ops = FakeBackEnd::Get().MakeOps();
        m_Ops.RGetDeviceCaps = []() -> SDeviceCaps* { return &Caps(); };
        Caps() = SDeviceCaps{};
        m_Api.m_Ops = &m_Ops;
        g_RendererAPI = &m_Api;
        m_Context = std::make_unique<CRenderContext>(reinterpret_cast<SRenderContext*>(0x40), false);
    }
    void TearDown() override
    {
        m_Context.reset();
        g_RendererAPI = nullptr;
        g_Renderer = m_SavedRenderer;
        m_Renderer.reset();
        g_RendererAPI = m_SavedApi;
        RendererVarsTest::TearDown();
    }
    static SDeviceCaps& Caps()
    {
        static SDeviceCaps s_Caps;
        return s_Caps;
    }
    vec4 Vec4(const char* name)
    {
        parser::extern_eval<vec4>* eval = g_RendererVars.find_vec4(name);
        EXPECT_NE(eval, nullptr) << name;
        vec4 out{-7.0f, -7.0f, -7.0f, -7.0f};
        if (eval != nullptr)
            eval->evaluate(static_cast<IHLRenderContext*>(m_Context.get()), &out, 0, m_Set);
        return out;
    }

    SRendererAPIOps m_Ops{};
    SRendererAPI m_Api{};
    SRendererAPI* m_SavedApi = nullptr;
    IHLRenderer* m_SavedRenderer = nullptr;
    std::unique_ptr<CRenderer> m_Renderer;
    std::unique_ptr<CRenderContext> m_Context;
};

void ExpectVec4(const vec4& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

TEST_F(RendererRows, FrustumFarWithAndWithoutCamera)
{
    ExpectVec4(Vec4("FRUSTUM_FAR"), 1000, 1000, 1000, 1);
    CCamera camera;
    camera.m_Right = 2.0f;
    camera.m_Bottom = -1.0f;
    camera.m_Near = 0.5f;
    camera.m_Far = 100.0f;
    m_Context->m_Camera = &camera;
    ExpectVec4(Vec4("FRUSTUM_FAR"), -400, 200, 100, 0.01f);
    m_Context->m_Camera = nullptr;
    EXPECT_EQ(g_RendererVars.find_vec4("FRUSTUM_FAR")->flags(), 0x10002000u);
}

TEST_F(RendererRows, DepthRangeFollowsTheDevice)
{
    ExpectVec4(Vec4("Z_RANGE_SWAP_PARAMS"), 1, 0, 0, 0);
    Caps().m_Flags = FDeviceCaps::REVERSED_DEPTH;
    ExpectVec4(Vec4("Z_RANGE_SWAP_PARAMS"), -1, 1, 0, 0);
}

TEST_F(RendererRows, GlobalAmbientFromTheMainLight)
{
    ExpectVec4(Vec4("GLOBAL_AMBIENT"), 0, 0, 0, 0);
    float light[28] = {};
    light[3] = light[7] = light[11] = 1.0f;
    m_Renderer->SetMainLight(light);
    ExpectVec4(Vec4("GLOBAL_AMBIENT"), 1, 1, 1, 1.0f);
    light[7] = 0.0f;
    ExpectVec4(Vec4("GLOBAL_AMBIENT"), 1, 0, 1, 0.2125f + 0.0721f);
    m_Renderer->SetMainLight(nullptr);
}

TEST_F(RendererRows, ScreenValuesOfTheContext)
{
    m_Context->m_ScreenRect[0] = 1.0f;
    m_Context->m_ScreenRect[3] = 4.0f;
    ExpectVec4(Vec4("DISTANCE_FADE"), 1, 0, 0, 4);
    FakeBackEnd::Get().m_TargetWidth = 200;
    FakeBackEnd::Get().m_TargetHeight = 100;
    ExpectVec4(Vec4("POS_2D"), 0.01f, -0.02f, -1, 1);
}

TEST_F(RendererRows, PreviousViewMatrixGainsTheLastRow)
{
    mtx34 view;
    view.m[3] = 5.0f;
    m_Renderer->SetMainViewMatrix(view);
    parser::extern_eval<mtx44>* eval = g_RendererVars.find_mtx44("PREV_VIEW_XFORM");
    ASSERT_NE(eval, nullptr);
    mtx44 out;
    out.m[15] = 3.0f;
    eval->evaluate(nullptr, &out, 0, nullptr);
    EXPECT_FLOAT_EQ(out.m[3], 5.0f);
    EXPECT_FLOAT_EQ(out.m[15], 1.0f);
    EXPECT_FLOAT_EQ(out.m[12], 0.0f);
}

TEST(ConstantBindings, OnlyBindingsInsideTheStagingAreaAreKept)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS |
                                 testsupport::FLogCapture::STRIP_CR);
    SConstantBinding list[] = {
        {nullptr, 0u << 8, 16},    // first bytes
        {nullptr, 8176u << 8, 16}, // ends exactly at the limit
        {nullptr, 8180u << 8, 16}, // four bytes past it
        {nullptr, 16u << 8, 8192}, // too big
        {nullptr, 32u << 8 | 0x21, 48},
    };
    ASSERT_EQ(DropOversizedBindings(list, 5, "pass"), 3u);
    EXPECT_EQ(list[1].Offset(), 8176u);
    EXPECT_EQ(list[2].Offset(), 32u);
    EXPECT_EQ(list[2].Group(), 2u);
    EXPECT_EQ(list[2].Kind(), 1u);
    EXPECT_TRUE(log.Contains("Constant binding of 'pass' at offset 8180 (16 bytes) leaves the 8192-byte staging"))
        << log.Text();
}

TEST_F(RendererRows, WritersOfComputedRows)
{
    alignas(16) float staging[64] = {};
    const SConstantBinding at16{nullptr, 16u << 8, 16};
    auto write = [&](uint32_t row) {
        auto writer = RendererSemanticWriter(row);
        EXPECT_NE(writer, nullptr) << row;
        std::fill(std::begin(staging), std::end(staging), -9.0f);
        return writer != nullptr ? writer(static_cast<IHLRenderContext*>(m_Context.get()), 0, staging, &at16) : 0u;
    };
    EXPECT_EQ(RendererSemanticWriter(0), nullptr) << "the material layer's row";

    EXPECT_EQ(write(52), 16u);
    EXPECT_FLOAT_EQ(staging[4], 1.0f);
    EXPECT_FLOAT_EQ(staging[3], -9.0f) << "nothing before the offset";
    EXPECT_FLOAT_EQ(staging[8], -9.0f) << "nothing past the size";

    m_Context->m_Viewport[2] = 4;
    m_Context->m_Viewport[3] = 8;
    write(47);
    EXPECT_FLOAT_EQ(staging[4], 0.25f);
    EXPECT_FLOAT_EQ(staging[5], 0.125f);

    // Subsample indices: zeros without jitter, then row (frame mod 2).
    write(56);
    EXPECT_FLOAT_EQ(staging[4], 0.0f);
    m_Context->m_Jitter = 1;
    write(56);
    EXPECT_FLOAT_EQ(staging[4], 1.0f);
    m_Context->m_Jitter = 0;

    // Global probe: the first 16 bytes of the main light record here (the
    // binding's size), zeros without one.
    write(53);
    EXPECT_FLOAT_EQ(staging[4], 0.0f);
    float light[28] = {5.0f, 6.0f};
    m_Renderer->SetMainLight(light);
    write(53);
    EXPECT_FLOAT_EQ(staging[4], 5.0f);
    EXPECT_FLOAT_EQ(staging[5], 6.0f);
    m_Renderer->SetMainLight(nullptr);
}

} // namespace
