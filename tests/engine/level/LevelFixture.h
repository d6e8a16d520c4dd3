#pragma once
// A level's world for tests: thread contexts, a file system holding the
// sample variable list, the variable manager with that list loaded, a
// factory, the engine game object and a pack runtime that records every call.
#include "enginecore/factory/Factory.h"
#include "enginecore/game/Game.h"
#include "enginecore/level/ILevel.h"
#include "enginecore/level/Level.h"
#include "enginecore/level/LevelPackRuntime.h"
#include "enginecore/level/LevelRegistration.h"
#include "enginecore/render/vars/VarMgr.h"
#include "enginecore/render/vars/VarSet.h"
#include "enginecore/resources/ResourceDataPack.h"

#include "FsRoot.h"
#include "TestScriptClasses.h"
#include "ThreadContextFixture.h"

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace leveltest {

/// The engine classes and the level's class for the whole test program.
class CLevelClassesEnvironment : public gstest::CEngineClassesEnvironment {
public:
    void SetUp() override
    {
        gstest::CEngineClassesEnvironment::SetUp();
        LevelRegisterClasses();
    }
    void TearDown() override
    {
        LevelUnregisterClasses();
        gstest::CEngineClassesEnvironment::TearDown();
    }
};

/// Packs that exist by name; each call is written down as text.
class CRecordingPackRuntime : public ILevelPackRuntime {
public:
    ~CRecordingPackRuntime() override
    {
        for (auto& entry : m_Packs)
            delete entry.first;
    }
    CResourceDataPack* Load(const char* name, uint32_t flags) override
    {
        m_Calls.push_back("load " + std::string(name) + " " + Hex(flags));
        if (m_Missing.count(name) != 0 || m_Loaded.count(name) != 0)
            return nullptr;
        CResourceDataPack* pack = new CResourceDataPack();
        pack->m_OpenFlags = flags;
        m_Packs[pack] = name;
        m_Loaded.insert(name);
        return pack;
    }
    void EvictOnDemand(CResourceDataPack* pack) override { m_Calls.push_back("evict " + m_Packs[pack]); }
    void Unload(CResourceDataPack* pack) override
    {
        m_Calls.push_back("unload " + m_Packs[pack]);
        m_Loaded.erase(m_Packs[pack]);
    }
    uint32_t GetFlags(const CResourceDataPack* pack) const override { return pack->m_OpenFlags; }
    ksl::string GetFileName(const CResourceDataPack* pack) const override
    {
        auto it = m_Packs.find(const_cast<CResourceDataPack*>(pack));
        return it != m_Packs.end() ? ksl::string(it->second.c_str()) : ksl::string();
    }
    void CancelPendingTextureStreams() override { m_Calls.push_back("cancel"); }
    void OnLevelExit() override { m_Calls.push_back("exit"); }

    static std::string Hex(uint32_t v)
    {
        std::ostringstream s;
        s << std::hex << "0x" << v;
        return s.str();
    }
    /// The calls that start with `prefix`.
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : m_Calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                out.push_back(c);
        return out;
    }

    std::vector<std::string> m_Calls;
    std::set<std::string> m_Missing;
    std::set<std::string> m_Loaded;
    std::map<CResourceDataPack*, std::string> m_Packs;
};

/// A game-side level that counts its hooks.
class CTestLevelObject : public ILevel {
public:
    explicit CTestLevelObject(const CRTTI* cls = nullptr) : m_Class(cls) {}
    const CRTTI* GetRTTI() const override { return m_Class; }
    bool CanLoadCommonAnimsPack() override { return m_CommonAnims; }
    bool CanLoadMeshesPack() override { return m_Meshes; }
    void OnDestroyedAllObjects() override { ++m_AllDestroyed; }

    const CRTTI* m_Class;
    bool m_CommonAnims = true;
    bool m_Meshes = true;
    int m_AllDestroyed = 0;
};

inline std::string ReadSampleVarlist()
{
    std::ifstream in(std::string(SAMPLE_DATA_DIR) + "/varlist.scr");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LevelFixture : public ThreadContextFixture {
protected:
    void SetUp() override
    {
        ThreadContextFixture::SetUp();
        if (HasFatalFailure())
            return;
        CThreadContextManager::SetContextIndex(CThreadContextManager::CONTEXT_SIMULATION);
        Write("varlist.scr", ReadSampleVarlist());
        WriteFiles();
        ASSERT_TRUE(m_Fs.Start());
        ASSERT_EQ(g_VarMgr, nullptr);
        g_VarMgr = new CVarMgr();
        m_Set = g_VarMgr->GetDefaultVarSet();
        ASSERT_TRUE(g_VarMgr->LoadScripted(m_Set, "varlist.scr"));
        m_Game = new CGame(nullptr);
        m_Game->m_TimersDefaultFrozen = true;
        CLevel::SetGlobalPackNames(ksl::vector<ksl::string>());
    }
    void TearDown() override
    {
        CLevel::ReleaseGlobalPacks(&m_Packs);
        delete m_Game;
        m_Game = nullptr;
        m_Factory.Shutdown();
        delete g_VarMgr;
        g_VarMgr = nullptr;
        ThreadContextFixture::TearDown();
    }
    /// Extra files of a test, written before the file system starts.
    virtual void WriteFiles() {}
    void Write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(m_Fs.Root() + name).parent_path());
        std::ofstream(m_Fs.Root() + name) << text;
    }
    /// A level built while the game loads `path` (none when empty).
    std::unique_ptr<CLevel> MakeLevel(const char* path = "", ILevel* object = nullptr)
    {
        std::snprintf(m_Game->m_LevelPath, sizeof(m_Game->m_LevelPath), "%s", path);
        std::unique_ptr<CLevel> level = std::make_unique<CLevel>(object, &m_Packs);
        m_Game->m_LevelPath[0] = '\0';
        return level;
    }
    float Float(const char* name)
    {
        return static_cast<CVarFloat*>(g_VarMgr->FindVar(name, EVarType::FLOAT, false))->Read(m_Set);
    }

    fstest::CFsRoot m_Fs;
    CVarSet* m_Set = nullptr;
    CGame* m_Game = nullptr;
    gstest::CTestScriptManager m_Manager;
    CFactoryBind m_Factory{&m_Manager};
    CRecordingPackRuntime m_Packs;
};

} // namespace leveltest
