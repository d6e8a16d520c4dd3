// Object and source paths, and the folders SetGame chooses.
#include "AssetFixture.h"

#include "FsRoot.h"

#include <filesystem>

TEST(AssetPaths, ObjectAndSourcePaths)
{
    AssetManager* assets = AssetManager::Instance();
    const struct {
        const char* m_Source;
        const char* m_Object;
    } objects[] = {
        {"Data/models/crate.msh", "Assets_PC/models/crate.msh_obj"},
        {"data/ui/menu.xui", "Assets_PC/ui/menu.xui_obj"},
        {"models/x.msh", "Assets_PC/models/x.msh_obj"},
    };
    for (const auto& c : objects) {
        ksl::string out;
        assets->GetObjectPath(out, c.m_Source);
        EXPECT_STREQ(out.c_str(), c.m_Object) << c.m_Source;
    }
    const struct {
        const char* m_Object;
        const char* m_Source;
    } sources[] = {
        {"Assets_PC_temp/models/crate.msh_obj", "Data/models/crate.msh"},
        {"assets_pc/a/b.tex_obj_dep", "Data/a/b.tex"},
        {"Data/x.y", "Data/Data/x.y"},
        {"/root/Game/Assets_PC/m/c.msh_obj", "Data/m/c.msh"},
        {"Assets_PC/my_folder/name_with_underscores.mat_obj", "Data/my_folder/name_with_underscores.mat"},
    };
    for (const auto& c : sources) {
        ksl::string out;
        assets->GetSourcePath(out, c.m_Object);
        EXPECT_STREQ(out.c_str(), c.m_Source) << c.m_Object;
    }
}

TEST(AssetPaths, SetGameUsesTheTemporaryFolderAndRunsOnce)
{
    fstest::CFsRoot root;
    std::filesystem::create_directories(root.Root() + "Game_temp");
    std::filesystem::create_directories(root.Root() + "Game/Assets_PC_temp");
    ASSERT_TRUE(root.Start());
    AssetManager* assets = AssetManager::Instance();
    ASSERT_TRUE(assets->SetGame("Game", root.Root().c_str(), 0, false, nullptr));
    EXPECT_STREQ(assets->GetAssetsParentFolder().c_str(), (root.Root() + "Game/").c_str());
    ksl::string out;
    assets->GetObjectPath(out, "Data/models/crate.msh");
    EXPECT_STREQ(out.c_str(), "Assets_PC_temp/models/crate.msh_obj");
    assets->GetDependencyFileName(out, "Data/models/crate.msh");
    EXPECT_STREQ(out.c_str(), "Assets_PC_temp/models/crate.msh_obj_dep");
    // A second game changes nothing.
    EXPECT_TRUE(assets->SetGame("Other", "/elsewhere/", 4, false, nullptr));
    EXPECT_STREQ(assets->GetAssetsParentFolder().c_str(), (root.Root() + "Game/").c_str());
}

TEST(AssetPaths, WithoutAGameThereIsNoDependencyInformation)
{
    fstest::CFsRoot root;
    ASSERT_TRUE(root.Start());
    AssetManager* assets = AssetManager::Instance();
    // The dependency operations answer as for an asset without information.
    EXPECT_EQ(assets->OpenAssetInfoReader("Data/a.msh"), nullptr);
    EXPECT_EQ(assets->OpenAssetInfoWriter("Data/a.msh"), nullptr);
    EXPECT_EQ(assets->CreateAssetsIterator(), nullptr);
    EXPECT_TRUE(assets->IsAssetOutdated("Data/a.msh", true));
    EXPECT_EQ(assets->CheckAssetChecksums("Data/a.msh"), 1);
    EXPECT_FALSE(assets->RemoveAssetInfo("Data/a.msh"));
}

TEST(AssetPaths, BuildModeAndOptions)
{
    AssetManager* assets = AssetManager::Instance();
    EXPECT_EQ(assets->GetBuildMode(), 1);
    assets->SetBuildMode(0);
    EXPECT_EQ(assets->GetBuildMode(), 0);
    EXPECT_EQ(assets->GetHostPlatform(), 0);
    EXPECT_TRUE(assets->SetOption(false));
    EXPECT_FALSE(assets->SetOption(true));
    assets->SetDataName("Data2");
    EXPECT_STREQ(assets->GetDataName().c_str(), "Data2");
    EXPECT_STREQ(GetAssetPlatformName(6), "LINUX");
    EXPECT_EQ(GetAssetPlatformName(1), nullptr);
}
