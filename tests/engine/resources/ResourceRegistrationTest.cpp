// Registration by type: the fixed order, what each manager receives, release
// taking everything back, texture names, duplicates, mip skipping, and packs
// whose texture headers lie.
#include "RuntimeTestSupport.h"
#include "enginecore/anim/AnimResources.h"
#include "enginecore/fx/FXDefinitionManager.h"
#include "enginecore/meshes/CompactMesh.h"
#include "enginecore/meshes/MeshMgr.h"
#include "enginecore/render/RendererApi.h"
#include "enginecore/render/materials/MaterialMgr.h"
#include "enginecore/render/surfaces/SurfaceManager.h"
#include "enginecore/render/textures/TextureManager.h"
#include "enginecore/world/TinyObjectsData.h"

using namespace rttest;

namespace {

class RegistrationTest : public CRuntimeTest {
protected:
    void SetUp() override
    {
        CRuntimeTest::SetUp();
        CFXDefinitionManager::Create();
    }
    void TearDown() override
    {
        for (CResourceDataPack* p : m_Packs)
            m_Runtime->ReleasePack(p, false);
        CFXDefinitionManager::Destroy();
        CMaterialMgr::Get().Clear();
        CRuntimeTest::TearDown();
    }
    CResourceDataPack* Load(CPackWriter& w, const std::string& file, uint32_t flags = 0)
    {
        EXPECT_EQ(w.Write(), 0);
        CResourceDataPack* pack = nullptr;
        EXPECT_EQ(m_Runtime->LoadPack(Path(file).c_str(), &pack, flags, nullptr), 0);
        if (pack != nullptr)
            m_Packs.push_back(pack);
        return pack;
    }
    void Release(CResourceDataPack* pack)
    {
        m_Packs.erase(std::find(m_Packs.begin(), m_Packs.end(), pack));
        m_Runtime->ReleasePack(pack, false);
    }
    std::vector<CResourceDataPack*> m_Packs;
};

Bytes FxRecords()
{
    Bytes out;
    out.insert(out.end(), {'s', 'p', 'a', 'r', 'k', 0, 2});
    out.insert(out.end(), {'e', 'm', 'i', 't', ' ', '1', 0});
    out.insert(out.end(), {'s', 'm', 'o', 'k', 'e', 0, 3});
    out.insert(out.end(), {'e', 'm', 'i', 't', ' ', '2', 0, 0});
    return out;
}

Bytes TinyObjects()
{
    Bytes b(4 + 32 + 16, 0);
    Put32(b, 0, 1);
    Put32(b, 4, 36);     // first name
    Put32(b, 8, 36 + 6); // second name
    std::memcpy(b.data() + 36, "stone\0pebble", 13);
    return b;
}

TEST_F(RegistrationTest, EveryKindReachesItsManagerAndReleaseTakesItBack)
{
    const size_t anims = CAnimResources::Get().AnimationCount();
    const size_t scripts = CAnimResources::Get().ScriptCount();
    CPackWriter w(Path("all.rpack"));
    w.Add(16, "box", MeshParts())
        .Add(32, "rock", TextureParts(STextureSpec{}), true)
        .Add(64, "walk", {{64, Bytes(40, 1)}})
        .Add(66, "moves", {{66, Bytes(24, 2)}, {67, Bytes(8, 3)}})
        .Add(80, "effects", {{80, FxRecords()}})
        .Add(248, "tiny", {{248, TinyObjects()}, {240, Bytes(48, 4)}, {241, Bytes(12, 5)}});
    CResourceDataPack* pack = Load(w, "all.rpack");
    ASSERT_NE(pack, nullptr);

    EXPECT_NE(MeshMgr::Get().Find("box.msh"), nullptr);
    CTexture* t = CTextureManager::Get().FindTexture("rock.dds");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_Pack, pack);
    EXPECT_EQ(pack->m_RefCount.load(), 1) << "one reference per texture";
    EXPECT_EQ(CAnimResources::Get().AnimationCount(), anims + 1);
    EXPECT_EQ(CAnimResources::Get().ScriptCount(), scripts + 1);
    SFXDefinition def;
    ASSERT_TRUE(CFXDefinitionManager::Get()->Find("smoke.fx", &def));
    EXPECT_EQ(def.m_Kind, 3);
    EXPECT_EQ(def.m_Text, "emit 2");
    SPackRecord* r = m_Runtime->FindPackRecord(Path("all.rpack").c_str());
    ASSERT_NE(r->m_TinyObjects, nullptr);
    ASSERT_NE(r->m_TinyObjects->m_Data, nullptr);
    EXPECT_EQ(r->m_TinyObjects->m_Data->m_FirstNames, std::vector<std::string>{"stone"});
    EXPECT_EQ(r->m_TinyObjects->m_Data->m_SecondNames, std::vector<std::string>{"pebble"});
    EXPECT_FALSE(m_Log.Contains("WARN")) << testsupport::CLogCapture::Text();

    Release(pack);
    EXPECT_EQ(MeshMgr::Get().Find("box.msh"), nullptr);
    EXPECT_EQ(CTextureManager::Get().FindTexture("rock.dds"), nullptr);
    EXPECT_EQ(CAnimResources::Get().AnimationCount(), anims);
    EXPECT_EQ(CAnimResources::Get().ScriptCount(), scripts);
    EXPECT_EQ(CFXDefinitionManager::Get()->Count(), 0u);
}

TEST_F(RegistrationTest, TypesRegisterInTheFixedOrder)
{
    // One broken resource of each kind, added in reverse order: the warnings
    // come in the order the types are registered.
    CPackWriter w(Path("order.rpack"));
    w.Add(80, "fx", {{50, Bytes(4, 1)}})
        .Add(248, "tiny", {{248, Bytes(8, 0)}})
        .Add(16, "mesh", {{16, Bytes(8, 0)}})
        .Add(66, "script", {{66, Bytes(8, 0)}})
        .Add(64, "anim", {{50, Bytes(8, 0)}})
        .Add(32, "tex", {{32, Bytes(4, 0)}});
    Load(w, "order.rpack");
    const std::string& text = testsupport::CLogCapture::Text();
    const size_t positions[] = {
        text.find("texture 'tex.dds' has no usable header"),
        text.find("missing required animation resource: anim\n"),
        text.find("missing required animation script resource: script\n"),
        text.find("mesh 'mesh' cannot be loaded because not all data is present!\n"),
        text.find("tiny objects have no required information about geometry.\n"),
        text.find("missing required fx subresource(s): fx\n"),
    };
    for (size_t i = 0; i < std::size(positions); ++i) {
        ASSERT_NE(positions[i], std::string::npos) << i << "\n" << text;
        if (i > 0) {
            EXPECT_LT(positions[i - 1], positions[i]) << i;
        }
    }
}

TEST_F(RegistrationTest, TextureNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"rock", "rock.dds"}, {"Rock.DDS", "rock.dds"}, {"Grass.Png", "grass.png"}, {"a.b_c", "a.b_c"}};
    CPackWriter w(Path("names.rpack"));
    for (const auto& c : cases)
        w.Add(32, c.first, TextureParts(STextureSpec{}), true);
    Load(w, "names.rpack");
    for (const auto& c : cases)
        EXPECT_NE(CTextureManager::Get().FindTexture(c.second), nullptr) << c.first;
}

TEST_F(RegistrationTest, KnownTextureAndMeshAreNotLoadedAgain)
{
    CPackWriter w1(Path("one.rpack"));
    w1.Add(32, "rock", TextureParts(STextureSpec{}), true).Add(16, "box", MeshParts());
    Load(w1, "one.rpack");
    CTexture* first = CTextureManager::Get().FindTexture("rock.dds");
    CCompactMesh* mesh = MeshMgr::Get().Find("box.msh");

    CPackWriter w2(Path("two.rpack"));
    w2.Add(32, "ROCK", TextureParts(STextureSpec{}), true).Add(16, "box", MeshParts());
    CResourceDataPack* second = Load(w2, "two.rpack");
    EXPECT_TRUE(m_Log.Contains(".. texture 'rock.dds' is already registered and as such will not be loaded.\n"));
    EXPECT_TRUE(m_Log.Contains(".. mesh 'box' is already registered and as such will not be loaded.\n"));
    EXPECT_EQ(CTextureManager::Get().FindTexture("rock.dds"), first);
    EXPECT_EQ(MeshMgr::Get().Find("box.msh"), mesh);
    // Its parts were never read.
    for (const CResourceDataPack::SPart& p : second->m_Parts)
        EXPECT_TRUE(p.m_Header.m_PartFlags & RDPResourceEntryHeader::PART_ONDEMAND);
    Release(second);
    EXPECT_EQ(CTextureManager::Get().FindTexture("rock.dds"), first) << "the other pack's texture stays";
}

TEST_F(RegistrationTest, ReplaceFlagDecidesASecondMeshOfTheSameName)
{
    CPackWriter w1(Path("m1.rpack"));
    w1.Add(16, "box", MeshParts());
    CResourceDataPack* p1 = Load(w1, "m1.rpack", FLoadPack::NO_REGISTRATION);
    // Registered by hand so that selection does not hide the second one.
    ASSERT_NE(m_Runtime->RegisterMeshResourceEx(p1, &p1->m_Logical[0]), nullptr);
    CCompactMesh* mine = m_Runtime->RegisterMeshResourceEx(p1, &p1->m_Logical[0]);
    EXPECT_EQ(mine, nullptr);
    EXPECT_TRUE(m_Log.Contains("Unable to register mesh: box!\n"));
    p1->m_OpenFlags |= FLoadPack::REPLACE_MESHES;
    CCompactMesh* replacing = m_Runtime->RegisterMeshResourceEx(p1, &p1->m_Logical[0]);
    ASSERT_NE(replacing, nullptr);
    EXPECT_EQ(MeshMgr::Get().Find("box.msh"), replacing);
    m_Runtime->UnregisterMesh(p1, replacing, true);
    // Let the release take back the first mesh too.
    p1->m_State &= ~CResourceDataPack::STATE_NO_REGISTRATION;
}

TEST_F(RegistrationTest, FxWithAnEmptyFirstNameRegistersNothing)
{
    CPackWriter w(Path("fx.rpack"));
    w.Add(80, "none", {{80, Bytes{0, 1, 'x', 0}}}).Add(80, "cut", {{80, Bytes{'a', 'b'}}});
    Load(w, "fx.rpack");
    EXPECT_EQ(CFXDefinitionManager::Get()->Count(), 0u);
    EXPECT_TRUE(m_Log.Contains("fx resource 'cut' is damaged at byte 0\n"));
}

// A back end that reports its video memory and makes buffers.
struct SFakeBackEnd {
    static SDeviceCaps& Caps()
    {
        static SDeviceCaps caps{};
        return caps;
    }
    static SDeviceCaps* GetCaps() { return &Caps(); }
    static RGeometryBuffer* Create(uint32_t, const void*, uint32_t, const char*)
    {
        return reinterpret_cast<RGeometryBuffer*>(new char);
    }
    static void Release(RGeometryBuffer** b)
    {
        delete reinterpret_cast<char*>(*b);
        *b = nullptr;
    }
};

class CFakeRenderer : public IResourceRenderer {
public:
    CFakeRenderer()
    {
        m_Ops.RGetDeviceCaps = &SFakeBackEnd::GetCaps;
        m_Ops.RCreateStaticVertexBuffer = &SFakeBackEnd::Create;
        m_Ops.RCreateStaticIndexBuffer = &SFakeBackEnd::Create;
        m_Ops.RReleaseStaticVertexBuffer = &SFakeBackEnd::Release;
        m_Ops.RReleaseStaticIndexBuffer = &SFakeBackEnd::Release;
    }
    bool IsNullRenderer() override { return false; }
    void Lock(const char*) override { ++m_Locks; }
    void Unlock() override {}
    const SRendererAPIOps* GetBackEnd() override { return &m_Ops; }
    SRendererAPIOps m_Ops{};
    int m_Locks = 0;
};

TEST_F(RegistrationTest, MipSkipping)
{
    struct SCase {
        const char* m_Name;
        int32_t m_RuntimeQuality;
        int32_t m_MaterialQuality;
        uint32_t m_VideoMB;
        uint16_t m_Size;
        uint32_t m_Format;
        uint32_t m_Width; ///< registered top level
        uint32_t m_Levels;
        uint16_t m_SkipWord;
    };
    const SCase cases[] = {
        {"plain", 5, 0, 8192, 256, 2, 256, 9, 0},
        {"q2", 0, 2, 8192, 256, 2, 64, 7, 2},
        {"q3", 0, 3, 8192, 256, 2, 128, 8, 1},
        {"rock_nrm", 5, 0, 2048, 256, 2, 128, 8, 0x8001},
        {"rock_hgt", 5, 0, 4096, 256, 2, 256, 9, 0},
        {"small_nrm", 5, 0, 2048, 64, 2, 64, 7, 0},
        // Block-compressed (DXT1): 8 >> 2 leaves 2 texels, less than a block.
        {"dxt", 0, 2, 8192, 8, 17, 8, 4, 0},
    };
    CFakeRenderer renderer;
    m_Runtime->SetRenderer(&renderer);
    for (const SCase& c : cases) {
        m_Runtime->SetTextureQuality(c.m_RuntimeQuality);
        SFakeBackEnd::Caps().m_VideoMemoryMB = c.m_VideoMB;
        CMaterialMgr::Get().SetTextureQuality((std::string(c.m_Name) + ".dds").c_str(), c.m_MaterialQuality);
        STextureSpec spec;
        spec.m_Width = spec.m_Height = c.m_Size;
        spec.m_Format = c.m_Format;
        spec.m_Mips = 1;
        while ((c.m_Size >> spec.m_Mips) != 0)
            ++spec.m_Mips;
        CPackWriter w(Path(std::string(c.m_Name) + ".rpack"));
        w.Add(32, c.m_Name, TextureParts(spec), true);
        CResourceDataPack* pack = Load(w, std::string(c.m_Name) + ".rpack");
        CTexture* t = CTextureManager::Get().FindTexture((std::string(c.m_Name) + ".dds").c_str());
        ASSERT_NE(t, nullptr) << c.m_Name;
        EXPECT_EQ(t->m_LevelCount, c.m_Levels) << c.m_Name;
        EXPECT_EQ(t->m_Width, c.m_Size) << "the texture keeps the full size " << c.m_Name;
        uint16_t skip = 0;
        std::memcpy(&skip, static_cast<uint8_t*>(pack->GetResourceMemoryPtr(&pack->m_Parts[0], nullptr)) + 16, 2);
        EXPECT_EQ(skip, c.m_SkipWord) << c.m_Name;
        (void)c.m_Width;
        Release(pack);
    }
    m_Runtime->SetRenderer(nullptr);
}

TEST_F(RegistrationTest, HostileTextureHeadersAreSkippedAndThePackStays)
{
    struct SCase {
        const char* m_Name;
        void (*m_Damage)(Bytes& header, Bytes& bitmap);
    };
    const SCase cases[] = {
        {"nomips", [](Bytes& h, Bytes&) { Put16(h, 8, 0x8000); }},
        {"threefaces", [](Bytes& h, Bytes&) { Put16(h, 6, 3); }},
        {"manymips", [](Bytes& h, Bytes&) { Put16(h, 8, 0x8000 | 40); }},
        {"hugewidth",
         [](Bytes& h, Bytes&) {
             Put16(h, 0, 0xFFFF);
             Put16(h, 2, 0xFFFF);
         }},
        {"offsetpast", [](Bytes& h, Bytes&) { Put32(h, 23 + 8, 0xFFFFFF00u); }},
        {"shortbitmap", [](Bytes&, Bytes& b) { b.resize(b.size() / 2); }},
        {"tailpast", [](Bytes& h, Bytes&) { h[22] = uint8_t(9 << 1); }},
        {"cut", [](Bytes& h, Bytes&) { h.resize(30); }},
    };
    CPackWriter w(Path("hostile.rpack"));
    STextureSpec spec;
    spec.m_Mips = 5;
    for (const SCase& c : cases) {
        uint32_t total = 0;
        Bytes h = TextureHeader(spec, nullptr, &total);
        Bytes b(total, 7);
        c.m_Damage(h, b);
        w.Add(32, c.m_Name, {{32, h}, {33, b}}, true);
    }
    w.Add(32, "good", TextureParts(spec), true);
    CResourceDataPack* pack = Load(w, "hostile.rpack");
    ASSERT_NE(pack, nullptr);
    for (const SCase& c : cases) {
        EXPECT_EQ(CTextureManager::Get().FindTexture((std::string(c.m_Name) + ".dds").c_str()), nullptr) << c.m_Name;
        EXPECT_TRUE(m_Log.Contains("texture '" + std::string(c.m_Name) + ".dds'")) << c.m_Name;
    }
    EXPECT_NE(CTextureManager::Get().FindTexture("good.dds"), nullptr);
    for (const CResourceDataPack::SPart& p : pack->m_Parts)
        EXPECT_EQ(p.m_Memory, 0u) << "bitmap memory is given back";
}

TEST_F(RegistrationTest, NullRendererMeshesHaveNoBuffers)
{
    CPackWriter w(Path("geo.rpack"));
    std::vector<SPartSpec> parts = MeshParts();
    parts.push_back({240, Bytes(96, 1)});
    parts.push_back({241, Bytes(24, 2)});
    w.Add(16, "box", parts);
    Load(w, "geo.rpack");
    CCompactMesh* m = MeshMgr::Get().Find("box.msh");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_VertexBuffer, nullptr);
    EXPECT_FALSE(m_Log.Contains("VertexBuffer"));
}

TEST_F(RegistrationTest, SharedBuffersServeEveryMeshOfThePack)
{
    CFakeRenderer renderer;
    m_Runtime->SetRenderer(&renderer);
    CSurfaceManager surfaces(false);
    surfaces.SetBackEnd(&renderer.m_Ops);
    g_SurfaceManager = &surfaces;
    CPackWriter w(Path("shared.rpack"));
    w.Storage(240, ERDPStorage::UNCOMPRESSED_TYPE).Storage(241, ERDPStorage::UNCOMPRESSED_TYPE);
    for (const char* name : {"a", "b"}) {
        std::vector<SPartSpec> parts = MeshParts();
        parts.push_back({240, Bytes(96, 1)});
        parts.push_back({241, Bytes(24, 2)});
        w.Add(16, name, parts);
    }
    CResourceDataPack* pack = Load(w, "shared.rpack");
    SPackRecord* r = m_Runtime->FindPackRecord(Path("shared.rpack").c_str());
    ASSERT_NE(r->m_SharedVertexBuffer, nullptr);
    CCompactMesh* a = MeshMgr::Get().Find("a.msh");
    CCompactMesh* b = MeshMgr::Get().Find("b.msh");
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(a->m_VertexBuffer, r->m_SharedVertexBuffer);
    EXPECT_EQ(b->m_IndexBuffer, r->m_SharedIndexBuffer);
    EXPECT_NE(a->m_VertexOffset, b->m_VertexOffset);
    EXPECT_EQ(a->m_VertexSize, 96u);
    Release(pack);
    g_SurfaceManager = nullptr;
    m_Runtime->SetRenderer(nullptr);
}

} // namespace
