// The class registry: look-ups and their log lines, duplicates, id
// assignment, class-tree queries, the start-up sequence with field tips, the
// class dump, field-name validation and shut-down.
#include "RttiTestUtil.h"

#include "FsRoot.h"
#include "LogCapture.h"

#include "enginecore/rtti/RTTIDump.h"
#include "enginecore/rtti/RTTIFieldStorage.h"
#include "enginecore/rtti/RTTIManager.h"
#include "enginecore/rtti/RTTIRegistration.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace rttitest;

namespace {

std::string Names(const ksl::list<const CRTTI*>& classes)
{
    std::string out;
    for (const CRTTI* c : classes)
        out += std::string(c->GetClassNameA()) + " ";
    return out;
}

std::string ReadNative(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

CRTTIField* IntField(const char* name, const char* descriptor = nullptr)
{
    return MakeField<CRTTIFieldIntNative>(name, &CValues::m_Int, descriptor);
}

} // namespace

TEST(RTTIManager, LookupsDuplicatesAndMissLines)
{
    CClasses classes;
    CRTTIManager* manager = GetRTTIManager();
    CRTTI* first = classes.Add("CDupA", 0x9100);
    CRTTI* second = classes.Add("CDupB", 0x9100);
    CRTTI* scriptFirst = classes.Add("ScriptDup", 0x10010);
    CRTTI* scriptSecond = classes.Add("ScriptDup", 0x10011);
    CRTTI* engineShared = classes.Add("Shared", 0x9101);
    CRTTI* scriptShared = classes.Add("Shared", 0x10012);

    // Engine maps keep the class registered last, script maps the first.
    EXPECT_EQ(manager->FindEngineClass(0x9100), second);
    EXPECT_EQ(manager->FindClass(0x9100), second);
    EXPECT_EQ(manager->FindClass("CDupA"), first);
    EXPECT_EQ(manager->FindScriptClass("ScriptDup"), scriptFirst);
    EXPECT_EQ(manager->FindScriptClass(0x10011), scriptSecond);
    EXPECT_EQ(manager->FindClass("Shared"), engineShared);
    EXPECT_EQ(manager->FindScriptClass("Shared"), scriptShared);
    EXPECT_EQ(manager->FindClassNoCase("sHARED"), engineShared);
    EXPECT_EQ(manager->FindClassNoCase("scriptdup"), scriptFirst);

    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::DEBG);
    struct Miss {
        std::function<const CRTTI*()> find;
        const char* line;
    } misses[] = {
        {[&] { return manager->FindEngineClass(12345); },
         "[CRTTIManager::FindEngineClass] EngineClass '12345' not found!"},
        {[&] { return manager->FindScriptClass(77); }, "[CRTTIManager::FindScriptClass] ScriptClass id 77 not found!"},
        {[&] { return manager->FindScriptClass("CDupA"); },
         "[CRTTIManager::FindScriptClass] ScriptClass 'CDupA' not found!"},
        {[&] { return manager->FindClass(-5); }, "[CRTTIManager::FindClass] Class '-5' not found!"},
        {[&] { return manager->FindClass("Nope"); }, "[CRTTIManager::FindClass] Class 'Nope' not found!"},
        {[&] { return manager->FindClass(static_cast<const char*>(nullptr)); },
         "[CRTTIManager::FindClass] Class '' not found!"},
        {[&] { return manager->FindClassNoCase("nope"); }, "[CRTTIManager::FindClassNoCase] Class 'nope' not found!"},
    };
    for (const Miss& m : misses) {
        SCOPED_TRACE(m.line);
        log.Clear();
        EXPECT_EQ(m.find(), nullptr);
        EXPECT_TRUE(log.Contains(m.line)) << log.Text();
        EXPECT_TRUE(log.Contains("DEBG")) << log.Text();
    }
}

TEST(RTTIManager, ScriptClassesWithoutIdAreNumberedByName)
{
    CClasses classes;
    CRTTIManager* manager = GetRTTIManager();
    CRTTI* b = classes.Add("BClass", ERTTIClassId::NO_ID);
    CRTTI* a = classes.Add("AClass", ERTTIClassId::NO_ID);
    CRTTI* numbered = classes.Add("Numbered", 0x10100);
    EXPECT_EQ(manager->FindScriptClass("AClass"), a);
    EXPECT_EQ(manager->FindScriptClass(ERTTIClassId::FIRST_ASSIGNED), nullptr);
    manager->AssignScriptClassIds();
    EXPECT_EQ(a->GetClassID(), 0x40000);
    EXPECT_EQ(b->GetClassID(), 0x40001);
    EXPECT_EQ(numbered->GetClassID(), 0x10100);
    EXPECT_EQ(manager->FindClass(0x40001), b);
    EXPECT_EQ(manager->FindScriptClass(0x40000), a);
}

TEST(RTTIManager, ClassTreeQueries)
{
    CClasses classes;
    CRTTIManager* manager = GetRTTIManager();
    CRTTI* iface = classes.Add("IUsable", 0x9300, nullptr, nullptr, nullptr, true);
    CRTTI* engine = classes.Add("CEngineBase", 0x9301);
    CRTTI* engineChild = classes.Add("CEngineChild", 0x9302, engine);
    CRTTI* s1 = classes.Add("ScriptOne", 0x10201, nullptr, engine);
    s1->AddInterface(iface);
    CRTTI* s2 = classes.Add("ScriptTwo", 0x10202, s1);
    CRTTI* s3 = classes.Add("scriptThree", 0x10203, s1);
    CRTTI* s4 = classes.Add("Other", 0x10204, nullptr, engine);
    CRTTI* loner = classes.Add("Loner", 0x10205);

    manager->ResolveEngineClasses();
    EXPECT_EQ(s2->GetNativeClass(), engine);
    manager->BuildInterfaceImplementers();
    EXPECT_EQ(Names(iface->GetImplementingClasses()), "ScriptOne ScriptTwo scriptThree ");

    ksl::list<const CRTTI*> list;
    EXPECT_FALSE(manager->GetDerivedScriptClasses(nullptr, list));
    ASSERT_TRUE(manager->GetDerivedScriptClasses(s1, list));
    EXPECT_EQ(Names(list), "ScriptTwo scriptThree ");
    ASSERT_TRUE(manager->GetDerivedScriptClasses(engine, list));
    EXPECT_EQ(Names(list), "ScriptOne ScriptTwo scriptThree Other ");
    list.clear();
    list.push_back(engine);
    ASSERT_TRUE(manager->GetNonDerivedScriptClasses(s1, list));
    EXPECT_EQ(Names(list), "CEngineBase Other Loner ");
    ASSERT_TRUE(manager->GetDirectScriptSubclasses(s1, list));
    EXPECT_EQ(Names(list), "ScriptTwo scriptThree ");
    ASSERT_TRUE(manager->GetDirectScriptSubclasses(engine, list));
    EXPECT_EQ(Names(list), "ScriptOne Other ");
    ASSERT_TRUE(manager->GetDerivedEngineClasses(engine, list));
    EXPECT_EQ(Names(list), "CEngineChild ");

    EXPECT_EQ(manager->GetBaseClass(s2, s2), s2);
    EXPECT_EQ(manager->GetBaseClass(s2, s3), s1);
    EXPECT_EQ(manager->GetBaseClass(s2, s4), engine);
    EXPECT_EQ(manager->GetBaseClass(engine, s2), engine);
    {
        testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::DEBG);
        EXPECT_EQ(manager->GetBaseClass(nullptr, s2), nullptr);
        EXPECT_EQ(log.Text(), "");
        EXPECT_EQ(manager->GetBaseClass(s2, loner), nullptr);
        EXPECT_TRUE(log.Contains("[CRTTIManager::GetBaseClass] failed to find base class")) << log.Text();
    }

    ksl::list<const CRTTI*> none;
    EXPECT_EQ(manager->GetListBaseClass(none), nullptr);
    ksl::list<const CRTTI*> some;
    some.push_back(s2);
    some.push_back(s3);
    some.push_back(s4);
    EXPECT_EQ(manager->GetListBaseClass(some), engine);

    CValues o2, o3, o4;
    o2.m_Class = s2;
    o3.m_Class = s3;
    o4.m_Class = loner;
    EXPECT_EQ(manager->GetObjectsBaseClass(&o2, &o3), s1);
    EXPECT_EQ(manager->GetObjectsBaseClass(&o2, nullptr), nullptr);
    ksl::vector<CRTTIObject*> objects;
    EXPECT_EQ(manager->GetBaseRTTI(objects), nullptr);
    objects.push_back(&o2);
    objects.push_back(&o3);
    EXPECT_EQ(manager->GetBaseRTTI(objects), s1);
    objects.push_back(&o4);
    {
        testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::DEBG);
        EXPECT_EQ(manager->GetBaseRTTI(objects), nullptr);
        EXPECT_TRUE(log.Contains("[CRTTIManager::GetBaseRTTI] failed to find base class")) << log.Text();
    }

    ksl::list<ksl::string> found;
    manager->FindScriptClassNamesByPrefix(found, "sCRIPTt");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found.front(), "ScriptTwo");
    EXPECT_EQ(found.back(), "scriptThree");
    manager->FindScriptClassNamesByPrefix(found, "");
    EXPECT_TRUE(found.empty());

    manager->ReplaceEngineClass(s1, engine, engineChild);
    EXPECT_EQ(s1->GetNativeClass(), engineChild);
    EXPECT_EQ(s3->GetNativeClass(), engineChild);
    EXPECT_EQ(s4->GetNativeClass(), engine);
    manager->ReplaceEngineClass(nullptr, engine, engineChild);
    EXPECT_EQ(s4->GetNativeClass(), engineChild);
}

TEST(RTTIManager, StartupLinksTipsHidersAndIndexes)
{
    fstest::CFsRoot fsRoot;
    fstest::write_file(fsRoot.Root() + "VantorEdFieldsTips.scr", "sub main() {\n"
                                                                 "  Tip('CTipEngine', 'speed', 'How fast it goes');\n"
                                                                 "  Tip('TipScript', 'range', 'How far');\n"
                                                                 "  Tip('TipScript', 'missing', 'no field');\n"
                                                                 "  Tip('NoClass', 'speed', 'no class');\n"
                                                                 "  tip('TipScript', 'range', 'other case');\n"
                                                                 "  Tip('TipScript', 'range');\n"
                                                                 "  Tip('TipScript', 'range', 3);\n"
                                                                 "}\n");
    ASSERT_TRUE(fsRoot.Start());

    CClasses classes;
    CRTTIManager* manager = GetRTTIManager();
    CRTTI* engine = classes.Add("CTipEngine", 0x9400);
    engine->AddField(IntField("speed", "d:old;"));
    engine->AddField(IntField("hidden"));
    CRTTI* script = classes.Add("TipScript", ERTTIClassId::NO_ID, nullptr, engine);
    script->AddField(IntField("range", "d:old;"));
    script->HideField("hidden");

    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::VERB);
    manager->LinkRegisteredClasses();
    EXPECT_EQ(script->GetClassID(), 0x40000);
    EXPECT_STREQ(engine->FindFieldLinear("speed")->GetDescription(), "How fast it goes");
    EXPECT_STREQ(script->FindFieldLinear("range")->GetDescription(), "How far");
    EXPECT_TRUE(script->IsFieldHidden(engine->FindFieldLinear("hidden")));
    EXPECT_TRUE(script->IsFieldIndexBuilt());
    EXPECT_EQ(script->GetFieldIndex().size(), 3u);
    EXPECT_EQ(engine->GetFieldIndex().size(), 2u);
    EXPECT_EQ(script->GetFieldIndex().capacity(), 3u);
    // The two malformed Tip statements are reported and skipped.
    EXPECT_TRUE(log.Contains("Tip needs three texts")) << log.Text();

    // Without the file nothing changes.
    manager->LoadFieldTips("absent.scr");
    EXPECT_STREQ(script->FindFieldLinear("range")->GetDescription(), "How far");
}

TEST(RTTIManager, DumpOfASmallRegistry)
{
    fstest::CFsRoot fsRoot;
    ASSERT_TRUE(fsRoot.Start());
    CClasses classes;
    CRTTI* iface = classes.Add("IFace", 0x9500, nullptr, nullptr, nullptr, true);
    CRTTI* alpha = classes.Add("CAlpha", 0x9501);
    CRTTI* beta = classes.Add("Beta", 0x10300, alpha, nullptr, nullptr, false, true);
    beta->AddInterface(iface);
    beta->ParseInfoString("f:REPLICATE;");
    beta->AddField(IntField("speed", "f:EDIT;e:COMBO;c:Weapons;m:0;x:10;d:How fast;"));
    auto* kind = MakeField<CRTTIFieldEnumNative>("kind", &CValues::m_Enum, "f:DONT_SERIALIZE;p:mesh;");
    kind->Add(3, "EKind::THREE", "third");
    kind->Add(1, "EKind::ONE", "first");
    kind->Add(2, "EKind::TWO", nullptr);
    beta->AddField(kind);
    auto* flags = MakeField<CRTTIFieldFlagsNative>("mask", &CValues::m_Enum, "e:EDIT;");
    flags->Add(1, "BIT", nullptr);
    alpha->AddField(flags);

    ASSERT_TRUE(CRTTIDump::Dump("out/RTTI_dump.yaml"));
    const std::string rule = "# ***************************************************\n";
    const std::string expected = rule + "#                    All classes\n" + rule +
                                 "Beta:\n"
                                 "  base_class: CAlpha\n"
                                 "  interfaces:\n"
                                 "    - IFace\n"
                                 "  flags:\n"
                                 "    - CLASS_FLAG_ABSTRACT\n"
                                 "    - CLASS_FLAG_REPLICATED\n"
                                 "  fields:\n"
                                 "    - speed:\n"
                                 "      type: int\n"
                                 "      flags_desc:\n"
                                 "        f:EDIT;\n"
                                 "      edit_flags:\n"
                                 "        e:COMBO;\n"
                                 "      cat:\n"
                                 "        c:Weapons;\n"
                                 "      numeric_settings:\n"
                                 "        m:0;x:10;\n"
                                 "      descr:\n"
                                 "        d:How fast;\n"
                                 "    - kind:\n"
                                 "      type: enum\n"
                                 "      flags_desc:\n"
                                 "        f:DONT_SERIALIZE;\n"
                                 "      edit_flags:\n"
                                 "        e:COMBO;\n"
                                 "      additional_data:\n"
                                 "             p:mesh;\n"
                                 "      values:\n"
                                 "        - ONE:\n"
                                 "          value: 1\n"
                                 "          description: first\n"
                                 "        - TWO:\n"
                                 "          value: 2\n"
                                 "          description: \n"
                                 "        - THREE:\n"
                                 "          value: 3\n"
                                 "          description: third\n"
                                 "CAlpha:\n"
                                 "  fields:\n"
                                 "    - mask:\n"
                                 "      type: flags\n"
                                 "      edit_flags:\n"
                                 "        e:EDIT;\n"
                                 "IFace:\n"
                                 "  flags:\n"
                                 "    - CLASS_FLAG_INTERFACE\n" +
                                 rule + "#         Summary of all classes\n" +
                                 "# Number of classes:\t\t     3\n"
                                 "# Number of attribs:\t\t     3\n" +
                                 rule;
    EXPECT_EQ(ReadNative(fsRoot.Root() + "out/rtti_dump.yaml"), expected);
    // The enumeration itself keeps its registration order.
    EXPECT_EQ(kind->GetInfo()[0].m_Value, 3);

    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::VERB);
    EXPECT_FALSE(CRTTIDump::Dump(""));
    EXPECT_EQ(log.Text(), "");
}

TEST(RTTIManager, DumpReportsAFileItCannotOpen)
{
    // Before the file system starts no file can be opened.
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::VERB);
    EXPECT_FALSE(CRTTIDump::Dump("out/RTTI_dump.yaml"));
    EXPECT_TRUE(log.Contains("[CRTTIDump::Dump] error while saving to out/RTTI_dump.yaml")) << log.Text();
}

TEST(RTTIManager, FieldNameValidationAndClear)
{
    CClasses classes;
    CRTTIManager* manager = GetRTTIManager();
    CRTTI* base = classes.Add("CValidBase", 0x9600);
    base->AddField(IntField("speed", "f:EDIT;"));
    base->AddField(IntField("quiet", "f:EDIT|DONT_SERIALIZE;"));
    CRTTI* derived = classes.Add("ValidDerived", 0x10400, base);
    derived->AddField(IntField("speed", "f:EDIT;"));
    derived->AddField(IntField("quiet", "f:EDIT;"));
    {
        testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::VERB);
        manager->ValidateFieldNames();
        EXPECT_TRUE(log.Contains("Field of name speed exists in classes CValidBase and ValidDerived derived from it."))
            << log.Text();
        EXPECT_FALSE(log.Contains("Field of name quiet")) << log.Text();
    }

    manager->Clear();
    EXPECT_TRUE(manager->GetEngineClasses().empty());
    EXPECT_TRUE(manager->GetScriptClasses().empty());
    EXPECT_TRUE(base->GetFields().empty());
    EXPECT_TRUE(derived->GetFields().empty());
}

TEST(RTTIManager, RootClassRegistration)
{
    RTTIRegisterRootClass();
    RTTIRegisterRootClass(); // a second call keeps the first description
    const CRTTI* root = CRTTIObject::GetRootRTTI();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(GetRTTIManager()->FindEngineClass(2), root);
    EXPECT_STREQ(root->GetClassNameA(), "CRTTIObject");
    CRTTIObject bare;
    EXPECT_EQ(bare.GetRTTI(), root);
    EXPECT_TRUE(bare.FromClass("CRTTIObject"));
    RTTIUnregisterRootClass();
    EXPECT_EQ(CRTTIObject::GetRootRTTI(), nullptr);
    testsupport::CLogCapture log(testsupport::FLogCapture::CONSOLE_ONLY, "RTTI", Log::ELevel::WARN);
    EXPECT_EQ(GetRTTIManager()->FindEngineClass(2), nullptr);
}

TEST(RTTIManager, ClassListFromAdditionalData)
{
    CClasses classes;
    const CRTTI* a = classes.Add("ClassA", 0x10500);
    const CRTTI* b = classes.Add("ClassB", 0x10501);
    classes.Add("CEngineOnly", 0x9700);
    CRTTIFieldIntNative f(0);
    // "a:" prepends, so B comes first; empty names and engine or unknown
    // names are skipped.
    ASSERT_TRUE(f.Initialize("targets", "a:ClassA;a:CEngineOnly;a:Unknown;a:ClassB;", 0));
    EXPECT_STREQ(f.GetAdditionalData(), "ClassB|Unknown|CEngineOnly|ClassA|");
    ksl::vector<const CRTTI*> found;
    found.push_back(nullptr);
    f.GetClassListFromAdditionalData(found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], b);
    EXPECT_EQ(found[1], a);
}
