#pragma once
// A file system on a temporary work folder with a game folder "Game/" and
// its compiled-asset folder, and the asset manager set on that game. Each
// test runs in a process of its own, so the process-wide manager starts
// fresh.
#include "FsRoot.h"
#include "TempDir.h"
#include "vfsys/fs/Search.h"

#include "enginecore/resources/LooseAssets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class AssetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_Fs.Root() + "Game/Assets_PC");
        ASSERT_TRUE(m_Fs.Start());
        fs::add_source((m_Fs.Root() + "Game/").c_str(), FFSAddSourceFlags::RECURSIVE);
        m_Assets = AssetManager::Instance();
        ASSERT_TRUE(m_Assets->SetGame("Game", m_Fs.Root().c_str(), 0, false, nullptr));
    }
    /// Writes a file of the game folder behind the file system's back, as
    /// the outside compiler does, and lets the file system see it.
    void WriteGameFile(const std::string& name, const std::string& text)
    {
        fstest::write_file(GameFile(name), text);
        fs::refresh();
    }
    /// A native file of the game folder.
    std::string GameFile(const std::string& name) const { return m_Fs.Root() + "Game/" + name; }

    fstest::CFsRoot m_Fs;
    AssetManager* m_Assets = nullptr;
};
