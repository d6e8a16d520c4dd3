// The pack registry: load results and their lines, aliases, the free-loading
// rule, PackLoader's report, copy and paste of pack data, the leak report.
#include <filesystem>

#include "FsRoot.h"
#include "RuntimeTestSupport.h"
#include "enginecore/meshes/MeshMgr.h"

using namespace rttest;

namespace {

class PackRegistryTest : public CRuntimeTest {
protected:
    std::string MeshPack(const std::string& file, const char* mesh = "box")
    {
        CPackWriter w(Path(file));
        w.Add(16, mesh, MeshParts());
        EXPECT_EQ(w.Write(), 0);
        return Path(file);
    }
};

TEST_F(PackRegistryTest, LoadResultsAndLines)
{
    const std::string path = MeshPack("a.rpack");
    CResourceDataPack* pack = nullptr;
    EXPECT_EQ(m_Runtime->LoadPack(Path("none.rpack").c_str(), &pack, 0, nullptr), -7);
    EXPECT_EQ(m_Runtime->LoadPack("", &pack, 0, nullptr), -7);
    EXPECT_EQ(m_Runtime->LoadPack(nullptr, &pack, 0, nullptr), -7);
    EXPECT_FALSE(m_Log.Contains("ERRR")) << "a missing pack is not logged";

    ASSERT_EQ(m_Runtime->LoadPack(path.c_str(), &pack, 0, nullptr), 0);
    ASSERT_NE(pack, nullptr);
    EXPECT_NE(MeshMgr::Get().Find("box.msh"), nullptr);
    EXPECT_EQ(pack->GetPackName(), "a.rpack");

    CResourceDataPack* again = pack;
    EXPECT_EQ(m_Runtime->LoadPack(path.c_str(), &again, 0, nullptr), -8);
    EXPECT_EQ(again, nullptr);
    EXPECT_TRUE(m_Log.Contains("pack '" + path + "' already loaded!\n"));

    // The same file under two aliases: both load (the second mesh is refused).
    CResourceDataPack* a1 = nullptr;
    CResourceDataPack* a2 = nullptr;
    EXPECT_EQ(m_Runtime->LoadPack(path.c_str(), &a1, FLoadPack::REPLACE_MESHES, "first"), 0);
    EXPECT_EQ(m_Runtime->LoadPack(path.c_str(), &a2, 0, "first"), -8);
    EXPECT_NE(m_Runtime->FindPackRecord("first"), nullptr);
    EXPECT_TRUE(a1->m_OpenFlags & FLoadPack::ALIASED);

    std::vector<std::string> names;
    m_Runtime->GetPackNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{path, "first"}));

    m_Runtime->ReleasePack(a1, false);
    m_Runtime->ReleasePack(pack, false);
    EXPECT_EQ(MeshMgr::Get().Find("box.msh"), nullptr);
    EXPECT_FALSE(m_Runtime->IsAnyPackLoaded());
    EXPECT_EQ(m_Runtime->LivePackCount(), 0u);
}

TEST_F(PackRegistryTest, HeadersOnlyAndNoRegistrationRegisterNothing)
{
    const std::string path = MeshPack("h.rpack");
    for (uint32_t flags : {uint32_t(FLoadPack::HEADERS_ONLY), uint32_t(FLoadPack::NO_REGISTRATION)}) {
        CResourceDataPack* pack = nullptr;
        ASSERT_EQ(m_Runtime->LoadPack(path.c_str(), &pack, flags, nullptr), 0);
        EXPECT_EQ(MeshMgr::Get().Find("box.msh"), nullptr);
        EXPECT_TRUE(pack->m_State & CResourceDataPack::STATE_NO_REGISTRATION);
        EXPECT_NE(pack->m_File, nullptr) << "its files stay open";
        m_Runtime->ReleasePack(pack, false);
    }
}

TEST_F(PackRegistryTest, FreeResourceLoadingRule)
{
    struct SCase {
        bool m_GameMode;
        bool m_FreeLoading;
        bool m_LooseAfter;
        size_t m_Lines;
    };
    const SCase cases[] = {{true, false, false, 1}, {false, false, true, 0}, {true, true, true, 0}};
    const std::string p1 = MeshPack("r1.rpack", "m1");
    const std::string p2 = MeshPack("r2.rpack", "m2");
    for (const SCase& c : cases) {
        m_Log.Clear();
        m_Runtime->SetLooseResourcesAllowed(true);
        m_Runtime->SetNormalGameWorkMode(c.m_GameMode);
        m_Runtime->SetFreeResourceLoading(c.m_FreeLoading);
        CResourceDataPack* a = nullptr;
        CResourceDataPack* b = nullptr;
        ASSERT_EQ(m_Runtime->LoadPack(p1.c_str(), &a, 0, nullptr), 0);
        ASSERT_EQ(m_Runtime->LoadPack(p2.c_str(), &b, 0, nullptr), 0);
        EXPECT_EQ(m_Runtime->LooseResourcesAllowed(), c.m_LooseAfter);
        EXPECT_EQ(CountOf(testsupport::CLogCapture::Text(), "Free resource loading disabled\n"), c.m_Lines);
        m_Runtime->ReleasePack(b, false);
        m_Runtime->ReleasePack(a, false);
    }
}

TEST_F(PackRegistryTest, CopyAndPasteKeepWhatWasRegistered)
{
    const std::string path = MeshPack("c.rpack");
    CResourceDataPack* pack = nullptr;
    ASSERT_EQ(m_Runtime->LoadPack(path.c_str(), &pack, 0, nullptr), 0);
    SPackRecord* record = m_Runtime->FindPackRecord(path.c_str());
    ASSERT_EQ(record->m_Meshes.size(), 1u);

    m_Runtime->PastePackData(pack, nullptr);
    EXPECT_EQ(record->m_Meshes.size(), 1u) << "a null holder changes nothing";

    SPackData* data = m_Runtime->CopyPackData(pack);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(record->m_Meshes.empty());
    EXPECT_EQ(data->m_Meshes.size(), 1u);
    m_Runtime->PastePackData(pack, data);
    EXPECT_EQ(record->m_Meshes.size(), 1u);

    CResourceDataPack stranger;
    EXPECT_EQ(m_Runtime->CopyPackData(&stranger), nullptr);
    EXPECT_TRUE(m_Log.Contains("Cannot copy pack data: "));
    m_Runtime->PastePackData(nullptr, nullptr);
    EXPECT_TRUE(m_Log.Contains("Cannot paste pack data: NULL pack!\n"));
    std::string name;
    m_Runtime->UnregRpack(&stranger, name);
    EXPECT_TRUE(m_Log.Contains(" - pointer not found in internal structures!\n"));
    m_Runtime->ReleasePack(pack, false);
}

TEST_F(PackRegistryTest, LeakReportListsLivePacksOnly)
{
    m_Runtime->ShowLeakingPacks();
    EXPECT_FALSE(m_Log.Contains("UNRELEASED"));
    const std::string path = MeshPack("l.rpack");
    CResourceDataPack* pack = nullptr;
    ASSERT_EQ(m_Runtime->LoadPack(path.c_str(), &pack, 0, "leaky"), 0);
    pack->AddRpackReference();
    m_Runtime->ShowLeakingPacks();
    EXPECT_TRUE(m_Log.Contains("===================== UNRELEASED RPACKS [1] ====================\n"));
    EXPECT_TRUE(m_Log.Contains(" * leaky (1 ref's)\n"));
    EXPECT_TRUE(m_Log.Contains("======================================= [1] ====================\n"));
    m_Runtime->ReleasePack(pack, false);
}

TEST_F(PackRegistryTest, SkipMipsFollowTheLargerQuality)
{
    // Initial quality 5: nothing skipped for any argument up to 5.
    for (int32_t q = 0; q <= 5; ++q)
        EXPECT_EQ(m_Runtime->GetSkipMipLevelsBasedOnTexQuality(q), 0) << q;
    m_Runtime->SetTextureQuality(0);
    const int32_t expected[] = {0, 0, 2, 1, 0, 0};
    for (int32_t q = 0; q <= 5; ++q)
        EXPECT_EQ(m_Runtime->GetSkipMipLevelsBasedOnTexQuality(q), expected[q]) << q;
}

class PackLoaderTest : public CRuntimeTest {
protected:
    fstest::CFsRoot m_Fs;
};

TEST_F(PackLoaderTest, ReportLines)
{
    // The files exist before the folder is mounted, as a game's data does.
    std::filesystem::create_directories(m_Fs.Root());
    {
        CPackWriter w(m_Fs.Root() + "level_pc.rpack");
        w.Add(16, "box", MeshParts());
        ASSERT_EQ(w.Write(), 0);
    }
    fstest::write_file(m_Fs.Root() + "broken_pc.rpack", "RP6L not a pack at all, far too short");
    ASSERT_TRUE(m_Fs.Start());

    CResourceDataPack* pack = nullptr;
    ASSERT_TRUE(PackLoader::Load(m_Runtime, "level", &pack, true, true)) << testsupport::CLogCapture::Text();
    EXPECT_TRUE(m_Log.Contains("Loaded         | level_pc.rpack from "));
    CResourceDataPack* again = nullptr;
    EXPECT_FALSE(PackLoader::Load(m_Runtime, "level", &again, false, false));
    EXPECT_TRUE(m_Log.Contains("Already loaded | level_pc.rpack from "));
    EXPECT_TRUE(m_Log.Contains("(cross_level = true).\n"));
    EXPECT_FALSE(PackLoader::Load(m_Runtime, "broken", nullptr, true, true));
    EXPECT_TRUE(m_Log.Contains("FAILED         | broken_pc.rpack from "));
    EXPECT_TRUE(m_Log.Contains(" not loaded (version incorrect?).\n"));
    EXPECT_FALSE(PackLoader::Load(m_Runtime, "absent", nullptr, true, true));
    EXPECT_TRUE(m_Log.Contains("Missing        | absent_pc.rpack is missing.\n"));
    EXPECT_EQ(pack->m_OpenFlags & 0x302u, 0x100u);
    m_Runtime->ReleasePack(pack, true);
}

} // namespace
