// Editor data of engine objects, object records and their class fallbacks.
#include "TestScriptClasses.h"

#include "enginecore/gameobject/EditorData.h"
#include "enginecore/gameobject/ObjectChunks.h"
#include "enginecore/gameobject/SerializableObject.h"
#include "enginecore/kernel/ClassWriter.h"
#include "enginecore/rtti/RTTIField.h"

#include "LogCapture.h"

#include "vfsys/fs/VectorFile.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {
::testing::Environment* const s_Env = ::testing::AddGlobalTestEnvironment(new gstest::CEngineClassesEnvironment);

/// Switches the editor flag for one test.
struct SEditorMode {
    explicit SEditorMode(bool on) { CGameObject::SetEditorMode(on); }
    ~SEditorMode() { CGameObject::SetEditorMode(false); }
};

const CRTTIField* FieldA() { return reinterpret_cast<const CRTTIField*>(0x10); }
const CRTTIField* FieldB() { return reinterpret_cast<const CRTTIField*>(0x20); }

TEST(GameObjectTest, OutsideTheEditorEveryFieldCountsAsChangedAndSaved)
{
    CGameObject o;
    EXPECT_EQ(o.GetEditorData(), nullptr);
    EXPECT_TRUE(o.IsFieldChanged(FieldA()));
    EXPECT_TRUE(o.ShouldSaveField(FieldA()));
    EXPECT_FALSE(o.IsFieldExpanded(FieldA(), 0));
    EXPECT_FALSE(o.SetSelectedEditor(true));
    EXPECT_FALSE(o.SetEditorFlag(true));
    EXPECT_FALSE(o.GetEditorFlag());
    EXPECT_EQ(o.GetRTTI(), CGameObject::GetStaticRTTI());
}

TEST(GameObjectTest, InTheEditorChangedFieldsAreListedOnceAndForcedFieldsSaved)
{
    SEditorMode editor(true);
    CRTTI cls("EditedThing", 0x7001, nullptr, CGameObject::GetStaticRTTI(), nullptr, nullptr, false, false, 16,
              EMem::RTTI);
    cls.SetForcedToSaveField(FieldB(), true);
    struct CEdited : CGameObject {
        const CRTTI* m_Class = nullptr;
        const CRTTI* GetRTTI() const override { return m_Class; }
    } o;
    o.m_Class = &cls;
    ASSERT_NE(o.GetEditorData(), nullptr);
    EXPECT_FALSE(o.ShouldSaveField(FieldA()));
    EXPECT_TRUE(o.ShouldSaveField(FieldB())) << "forced to save though never changed";
    o.SetFieldChangedFlag(FieldA(), true);
    o.SetFieldChangedFlag(FieldA(), true);
    EXPECT_TRUE(o.ShouldSaveField(FieldA()));
    o.SetFieldChangedFlag(FieldA(), false);
    EXPECT_FALSE(o.IsFieldChanged(FieldA())) << "listed once, so one clear removes it";
    EXPECT_FALSE(o.OnFieldChanged(FieldA()));
    EXPECT_TRUE(o.IsFieldChanged(FieldA()));
    o.SetFieldExpanded(FieldA(), 2, true);
    EXPECT_TRUE(o.IsFieldExpanded(FieldA(), 2));
    EXPECT_FALSE(o.IsFieldExpanded(FieldA(), 1));
    EXPECT_FALSE(o.SetSelectedEditor(true));
    EXPECT_TRUE(o.SetSelectedEditor(false));
    EXPECT_FALSE(o.SetEditorFlag(true));
    EXPECT_TRUE(o.GetEditorFlag());

    CGameObject copy;
    copy.CopyEditorData(&o);
    EXPECT_TRUE(copy.IsFieldChanged(FieldA()));
    EXPECT_TRUE(copy.GetEditorFlag());
}

TEST(GameObjectTest, MemoryUsageAndClassWriterImagesOfBothBases)
{
    const CGameObject game;
    const CSerializableObject serializable;
    SRTTIMemoryUsage usage;
    static_cast<const CRTTIObject&>(game).CalcMemoryUsage(usage);
    EXPECT_EQ(usage.m_Size, 16u);
    static_cast<const CRTTIObject&>(serializable).CalcMemoryUsage(usage);
    EXPECT_EQ(usage.m_Size, 24u);

    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        IClassWriter* writer = CreateClassWriter(EClassWriterPlatform::LINUX64);
        ASSERT_NE(writer, nullptr);
        {
            ClassWriterObjectGuard guard = writer->BeginObject(&game, false, 8, 0);
            game.ClassWriterSave(writer, flag);
        }
        {
            ClassWriterObjectGuard guard = writer->BeginObject(&serializable, false, 8, 0);
            serializable.ClassWriterSave(writer, flag);
        }
        ksl::vector<unsigned char> data;
        ksl::vector<unsigned char> header;
        EXPECT_TRUE(writer->Finish(false)) << "blocks balanced, the null editor-data reference needs no object";
        EXPECT_TRUE(writer->WriteToBuffers(data, header));
        EXPECT_GE(data.size(), 16u + 24u);
        DestroyClassWriter(writer);
    }
}

TEST(GameObjectTest, FallbackTable)
{
    struct SCase {
        int32_t m_Engine;
        const char* m_Game;
        const char* m_Editor;
    };
    const SCase cases[] = {{1, "GameObject", "GameObject"},
                           {0x1000, "Level", nullptr},
                           {0x4000, "ControlObject", "EditorRenderableObject"},
                           {0x4001, "ModelObject", "ModelObject"},
                           {0x4003, "MarkerObject", "MarkerObject"},
                           {0x4005, nullptr, nullptr},
                           {0xD007, "Movie", "Movie"},
                           {0, nullptr, nullptr}};
    for (const SCase& c : cases) {
        const char* game = CSerializableObject::FallbackClassName(c.m_Engine, false);
        const char* editor = CSerializableObject::FallbackClassName(c.m_Engine, true);
        EXPECT_STREQ(game, c.m_Game) << std::hex << c.m_Engine;
        EXPECT_STREQ(editor, c.m_Editor) << std::hex << c.m_Engine;
    }
}

/// Loads records through a factory with the fallback classes registered.
class ObjectRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"MarkerObject", "Level", "ModelObject", "EditorRenderableObject", "Known"})
            m_Classes.push_back(std::make_unique<CScriptClassRTTI<gstest::CCountingObject>>(
                name, nullptr, CGSObject::GetStaticRTTI(), &m_Manager, m_NextId++));
    }
    void TearDown() override
    {
        for (CGSObject* o = static_cast<CFactory&>(m_Factory).GetFirstObject(); o != nullptr;) {
            CGSObject* next = o->m_FactoryNext;
            static_cast<CFactory&>(m_Factory).DestroyObject(o);
            o = next;
        }
        m_Factory.Shutdown();
        CSerializableObject::SetClassResolver(nullptr);
    }

    /// A record: class-name chunk, optional engine-class chunk, one own chunk.
    void Record(const char* name, int32_t engineClass)
    {
        m_Data.clear();
        fs::vectorfile file;
        file.open_from_memory(EFSMode::WRITE, m_Data, false);
        ChunkSaveStart(&file, EObjectChunk::CLASS_NAME);
        file.write_string(name, std::strlen(name));
        ChunkSaveEnd(&file, EObjectChunk::CLASS_NAME);
        if (engineClass != 0) {
            ChunkSaveStart(&file, EObjectChunk::ENGINE_CLASS);
            file.put_int(engineClass);
            ChunkSaveEnd(&file, EObjectChunk::ENGINE_CLASS);
        }
        ChunkSaveStart(&file, 500);
        file.put_int(9);
        ChunkSaveEnd(&file, 500);
        file.close();
    }
    const char* LoadName()
    {
        fs::vectorfile file;
        file.open_from_memory(EFSMode::READ, m_Data, false);
        CGSObject* o =
            CSerializableObject::LoadObject(&file, static_cast<int32_t>(m_Data.size()), nullptr, nullptr, nullptr);
        EXPECT_EQ(file.tell(), m_Data.size()) << "the reader ends at the record's end";
        if (o == nullptr)
            return nullptr;
        EXPECT_TRUE(o->m_Loaded);
        return o->GetRTTI()->GetClassNameA();
    }

    gstest::CTestScriptManager m_Manager;
    CFactoryBind m_Factory{&m_Manager};
    std::vector<std::unique_ptr<CRTTI>> m_Classes;
    int32_t m_NextId = 0x60001;
    ksl::vector<uint8_t> m_Data;
};

TEST_F(ObjectRecordTest, UnknownNamesFallBackByEngineClass)
{
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY | testsupport::FLogCapture::ALL_LEVELS);
    struct SCase {
        const char* m_Name;
        int32_t m_Engine;
        const char* m_Loaded;
    };
    const SCase cases[] = {{"Known", 0x4003, "Known"},
                           {"Gone", 0x4003, "MarkerObject"},
                           {"Gone", 0x1000, "Level"},
                           {"Gone", 0, "ModelObject"},
                           {"Gone", 0x4005, nullptr}};
    for (const SCase& c : cases) {
        Record(c.m_Name, c.m_Engine);
        EXPECT_STREQ(LoadName(), c.m_Loaded) << c.m_Name << " " << std::hex << c.m_Engine;
    }
    EXPECT_NE(log.Text().find("Nieznana klasa obiektu Gone"), std::string::npos);
}

TEST_F(ObjectRecordTest, EditorAsksTheResolver)
{
    SEditorMode editor(true);
    CSerializableObject::SetClassResolver([](const char*, int32_t, ksl::string&) { return int32_t(5); });
    Record("Gone", 0x4000);
    EXPECT_STREQ(LoadName(), "EditorRenderableObject");
    static int asked = 0;
    CSerializableObject::SetClassResolver([](const char*, int32_t, ksl::string& replacement) {
        ++asked;
        replacement = "Known";
        return int32_t(2);
    });
    EXPECT_STREQ(LoadName(), "Known");
    EXPECT_STREQ(LoadName(), "Known");
    EXPECT_EQ(asked, 1) << "an answer of 2 is remembered for the name";
}

TEST_F(ObjectRecordTest, RecordWithoutClassNameIsSkipped)
{
    testsupport::CLogCapture log;
    m_Data.clear();
    fs::vectorfile file;
    file.open_from_memory(EFSMode::WRITE, m_Data, false);
    ChunkSaveStart(&file, 61);
    file.put_int(0x4003);
    ChunkSaveEnd(&file, 61);
    file.close();
    EXPECT_EQ(LoadName(), nullptr);
    EXPECT_NE(log.Text().find("No chunk with object's class name"), std::string::npos);
}

TEST_F(ObjectRecordTest, SavedRecordLoadsBackAndKeepsForeignChunksInTheEditor)
{
    SEditorMode editor(true);
    CGSObject* source = static_cast<CFactory&>(m_Factory).CreateObjectByName("Known", nullptr, false, 255, -1, true);
    ASSERT_NE(source, nullptr);
    ksl::vector<uint8_t> saved;
    {
        fs::vectorfile file;
        file.open_from_memory(EFSMode::WRITE, saved, false);
        source->Save(&file);
        ChunkSaveStart(&file, 1200); // a chunk of a newer build
        file.put_int(77);
        ChunkSaveEnd(&file, 1200);
        file.close();
    }
    m_Data = saved;
    fs::vectorfile file;
    file.open_from_memory(EFSMode::READ, m_Data, false);
    CGSObject* loaded =
        CSerializableObject::LoadObject(&file, static_cast<int32_t>(m_Data.size()), nullptr, nullptr, nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetRTTI()->GetClassNameA(), "Known");
    ASSERT_NE(loaded->GetEditorData(), nullptr);
    ASSERT_EQ(loaded->GetEditorData()->GetRawChunks().size(), 1u);
    EXPECT_EQ(loaded->GetEditorData()->GetRawChunks()[0].size(), 10u);

    ksl::vector<uint8_t> again;
    fs::vectorfile out;
    out.open_from_memory(EFSMode::WRITE, again, false);
    loaded->Save(&out);
    out.close();
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), std::vector<uint8_t>(saved.begin(), saved.end()))
        << "the kept chunk is written back unchanged";
}

} // namespace
