// The built-in material source, mesh material databases and asset reloading.
#include "enginecore/render/materials/AssetReload.h"
#include "enginecore/render/materials/Material.h"
#include "enginecore/render/materials/MaterialMgr.h"
#include "enginecore/render/materials/MeshMaterialDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MaterialSourceTest, UnknownNamesAnswerTheDefaultMaterialReferenced)
{
    CMaterialMgr manager;
    manager.RegisterBuiltIn("Debug.mtl", 0, nullptr, nullptr);
    IMaterial* debug = manager.LoadMaterial(nullptr, "materials/DEBUG.mtl", 0, "test");
    ASSERT_NE(debug, nullptr);
    EXPECT_STREQ(debug->GetName(), "Debug.mtl");
    EXPECT_EQ(debug->GetRefCount(), 2);
    EXPECT_NE(debug->GetPass(0), nullptr);
    EXPECT_FALSE(manager.IsDefaultMaterial(debug));

    IMaterial* missing = manager.LoadMaterial(nullptr, "nowhere.mtl", 8, "test");
    EXPECT_TRUE(manager.IsDefaultMaterial(missing));
    IMaterial* none = manager.LoadMaterial(nullptr, nullptr, 0, "test");
    EXPECT_EQ(none, missing);
    EXPECT_EQ(missing->GetRefCount(), 3);
    manager.ReleaseMaterial(&missing);
    EXPECT_EQ(missing, nullptr);
    manager.ReleaseMaterial(&missing); // an empty pointer is left alone
    EXPECT_EQ(none->GetRefCount(), 2);
    manager.ReleaseMaterial(&debug);
    manager.ReleaseMaterial(&none);
}

class CThreeMaterialMesh : public IMeshMaterialSource {
public:
    uint32_t GetMaterialCount() override { return 3; }
    uint32_t GetRemapCount() override { return 2; }
    const char* GetMaterialName(uint32_t i, uint32_t* flags) override
    {
        *flags = 0x10 + i;
        static const char* const kNames[] = {"a.mtl", "b.mtl", "c.mtl"};
        return kNames[i];
    }
    IMaterial* GetMaterial(uint32_t, bool addRef) override
    {
        IMaterial* m = CMaterialMgr::Get().GetDefaultMaterial();
        if (addRef)
            m->AddRef();
        return m;
    }
};

TEST(MaterialSourceTest, DatabasesCopyTheMeshAndGrowThenGiveEverythingBack)
{
    IMaterial* fallback = CMaterialMgr::Get().GetDefaultMaterial();
    const int32_t before = fallback->GetRefCount();
    CThreeMaterialMesh mesh;
    auto* database = new MeshMaterialDatabaseHolder(&mesh);
    EXPECT_EQ(database->GetMaterialCount(), 3u);
    EXPECT_EQ(database->GetRemapCount(), 2u);
    EXPECT_STREQ(database->GetEntry(1).m_Name, "b.mtl");
    EXPECT_EQ(database->GetEntry(2).m_Flags, 0x12u);
    EXPECT_EQ(database->AddMaterial("new.mtl", 4), 3u);
    EXPECT_EQ(database->AddMaterial(nullptr, 0), 4u);
    EXPECT_EQ(database->GetEntry(4).m_Name, nullptr);
    EXPECT_NE(database->GetEntry(4).m_Material, nullptr);
    EXPECT_EQ(fallback->GetRefCount(), before + 5);

    MeshMaterialDatabaseHolder::Insert(&mesh, database);
    EXPECT_EQ(MeshMaterialDatabaseHolder::Find(&mesh), database);
    CThreeMaterialMesh other;
    MeshMaterialDatabaseHolder::DestroyForMesh(&other); // none: nothing happens
    EXPECT_EQ(MeshMaterialDatabaseHolder::GetDatabaseCount(), 1u);
    MeshMaterialDatabaseHolder::DestroyForMesh(&mesh);
    EXPECT_EQ(MeshMaterialDatabaseHolder::Find(&mesh), nullptr);
    EXPECT_EQ(fallback->GetRefCount(), before);

    MeshMaterialDatabaseHolder::Insert(&mesh, new MeshMaterialDatabaseHolder(&mesh));
    MeshMaterialDatabaseHolder::Insert(&other, new MeshMaterialDatabaseHolder(&other));
    MeshMaterialDatabaseHolder::DestroyAll();
    EXPECT_EQ(MeshMaterialDatabaseHolder::GetDatabaseCount(), 0u);
    EXPECT_EQ(fallback->GetRefCount(), before);
}

/// Notes every pack operation.
class CNotingStore : public IReloadPackStore {
public:
    void* SaveData(CResourceDataPack*) override
    {
        m_Log.push_back("save");
        return &m_Data;
    }
    void Unregister(CResourceDataPack*, std::string& name) override
    {
        m_Log.push_back("unregister");
        name = "pack.rpack";
    }
    void Register(CResourceDataPack*, const std::string& name) override { m_Log.push_back("register " + name); }
    void PasteData(CResourceDataPack* pack, void* data) override
    {
        m_Log.push_back(std::string("paste ") + (pack == m_Fresh ? "fresh" : "old") + (data == &m_Data ? "" : "?"));
    }
    void ReleasePack(CResourceDataPack*) override { m_Log.push_back("release"); }
    int m_Data = 0;
    CResourceDataPack* m_Fresh = nullptr;
    std::vector<std::string> m_Log;
};

class CScriptedReloader : public CAssetReloader {
public:
    void Unregister(void*) override { m_Log.push_back("unregister"); }
    CResourceDataPack* GetPack(void* asset) override { return asset == &m_Fresh ? m_FreshPack : m_Pack; }
    const char* GetName(void*) override { return "tex.dds"; }
    void* Reload(void*) override { return m_Failures-- > 0 ? nullptr : &m_Fresh; }
    void Register(void*) override { m_Log.push_back("register"); }
    void Replace(void*, void*) override { m_Log.push_back("replace"); }
    CResourceDataPack* m_Pack = reinterpret_cast<CResourceDataPack*>(uintptr_t(0x100));
    CResourceDataPack* m_FreshPack = reinterpret_cast<CResourceDataPack*>(uintptr_t(0x200));
    int m_Failures = 0;
    int m_Fresh = 0;
    std::vector<std::string> m_Log;
};

std::vector<std::string> s_Prompts;
bool s_Answer = true;
bool ScriptedPrompt(const char* text)
{
    s_Prompts.push_back(text);
    const bool answer = s_Answer;
    s_Answer = false;
    return answer;
}

class AssetReloadTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetReloadPackStore(&m_Store);
        m_Store.m_Fresh = m_Reloader.m_FreshPack;
        s_Prompts.clear();
    }
    void TearDown() override
    {
        SetReloadPackStore(nullptr);
        SetReloadPrompt(nullptr);
    }
    CNotingStore m_Store;
    CScriptedReloader m_Reloader;
    int m_Asset = 0;
};

TEST_F(AssetReloadTest, ASuccessAfterOneRetryReplacesTheAssetAndReleasesTheOldPack)
{
    SetReloadPrompt(&ScriptedPrompt);
    s_Answer = true;
    m_Reloader.m_Failures = 1;
    EXPECT_TRUE(ReloadAsset(&m_Asset, &m_Reloader));
    ASSERT_EQ(s_Prompts.size(), 1u);
    EXPECT_EQ(s_Prompts[0], "Error while loading resource 'tex.dds', retrying...'\n");
    EXPECT_EQ(m_Reloader.m_Log, (std::vector<std::string>{"unregister", "replace"}));
    EXPECT_EQ(m_Store.m_Log, (std::vector<std::string>{"save", "unregister", "release", "paste fresh"}));
}

TEST_F(AssetReloadTest, AFailureAnsweredNoKeepsTheOldAssetAndPack)
{
    // The default prompt without a display answers No at once.
    setenv("SDL_VIDEODRIVER", "", 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    m_Reloader.m_Failures = 1000;
    EXPECT_TRUE(ReloadAsset(&m_Asset, &m_Reloader));
    EXPECT_EQ(m_Reloader.m_Failures, 999);
    EXPECT_EQ(m_Reloader.m_Log, (std::vector<std::string>{"unregister", "register"}));
    EXPECT_EQ(m_Store.m_Log, (std::vector<std::string>{"save", "unregister", "paste old", "register pack.rpack"}));
}

TEST_F(AssetReloadTest, AnAssetWithoutPackIsPutBack)
{
    m_Reloader.m_Pack = nullptr;
    EXPECT_FALSE(ReloadAsset(&m_Asset, &m_Reloader));
    EXPECT_EQ(m_Reloader.m_Log, (std::vector<std::string>{"unregister", "register"}));
    EXPECT_TRUE(m_Store.m_Log.empty());
}

} // namespace
