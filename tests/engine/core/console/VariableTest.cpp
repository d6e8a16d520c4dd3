// Console variables: values, display texts, groups, aliases and counted
// variables.
#include "ConsoleFixture.h"

#include <cmath>
#include <cstring>

TEST_F(ConsoleTest, DisplayTexts)
{
    PushVariableGroup("Memory", 0);
    CVariable v;
    struct Case {
        int32_t type;
        int32_t format;
        const char* value;
        const char* shown;
    } cases[] = {
        {EVarType::INT, EVarDisplay::PLAIN, "123456", "mem: 123456"},
        // The memory format switches units at 10240 and 1048576.
        {EVarType::INT, EVarDisplay::MEMORY, "10239", "mem: 10239"},
        {EVarType::INT, EVarDisplay::MEMORY, "10240", "mem: 10.0kB"},
        {EVarType::INT, EVarDisplay::MEMORY, "1048575", "mem: 1024.0kB"},
        {EVarType::INT, EVarDisplay::MEMORY, "1048576", "mem: 1.0MB"},
        // An unknown display format shows nothing.
        {EVarType::INT, 7, "5", ""},
        {EVarType::FLOAT, EVarDisplay::PLAIN, "1.5", "mem: 1.500000"},
        {EVarType::STRING, EVarDisplay::PLAIN, "text", "mem: text"},
        {EVarType::INT64, EVarDisplay::PLAIN, "-9000000000", "mem: -9000000000"},
        {9, EVarDisplay::PLAIN, "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        v.Init("mem", c.type, c.value, true, false, false);
        v.SetDisplayFormat(c.format);
        EXPECT_EQ(Display(v), c.shown);
    }
    // A small buffer is cut and terminated.
    v.Init("mem", EVarType::INT, "123", true, false, false);
    char16_t small[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(v.GetDisplayText(small, 4), 3u);
    EXPECT_EQ(small[3], u'\0');
    EXPECT_EQ(v.GetDisplayText(small, 0), 0u);
}

TEST_F(ConsoleTest, StringCapacityFollowsTheBuffer)
{
    CVariable v;
    v.Init("s", EVarType::STRING, "ab", true, false, false);
    EXPECT_EQ(v.GetStringCapacity(), 2u);
    // Set from text: a new buffer of exactly the text.
    v.SetFromText("abcdef");
    EXPECT_EQ(v.GetStringCapacity(), 6u);
    // Longer: a new buffer; shorter: the same one.
    v.SetString("abcdefghij");
    EXPECT_STREQ(v.GetString(), "abcdefghij");
    EXPECT_EQ(v.GetStringCapacity(), 10u);
    const void* buffer = *v.GetValueLocation();
    v.SetString("x");
    EXPECT_EQ(*v.GetValueLocation(), buffer);
    EXPECT_EQ(v.GetStringCapacity(), 10u);
    // The console path keeps the capacity true as well.
    std::string line = "s \"a much longer text than before\"";
    EXPECT_TRUE(m_Console->ExecuteLine(line.data()));
    EXPECT_EQ(v.GetStringCapacity(), std::strlen(v.GetString()));
    v.SetString("a much longer text than before, and longer still");
    EXPECT_STREQ(v.GetString(), "a much longer text than before, and longer still");
}

TEST_F(ConsoleTest, VariablesJoinTheCurrentGroup)
{
    CVariableGroup* defaultDisplay = m_Console->GetGroups()[1];
    EXPECT_STREQ(defaultDisplay->GetName(), "Default display");
    // The console page is current: the variable goes to "Default display".
    CVariable a;
    a.Init("a", EVarType::INT, "1", false, false, false);
    EXPECT_EQ(a.GetGroup(), defaultDisplay);
    EXPECT_TRUE(defaultDisplay->HasVariable(&a));
    EXPECT_TRUE(defaultDisplay->GetShown().empty());
    EXPECT_TRUE(m_Console->GetRegistry().contains(&a));

    // Initialised again in another group, it leaves the first one.
    const auto pushed = PushVariableGroup("Other", 0);
    a.Init("a", EVarType::INT, "1", true, false, true);
    PopVariableGroup(pushed.first);
    EXPECT_EQ(a.GetGroup(), pushed.second);
    EXPECT_FALSE(defaultDisplay->HasVariable(&a));
    EXPECT_EQ(pushed.second->GetShown().size(), 1u);
    EXPECT_EQ(pushed.second->GetGraphs().size(), 1u);
    EXPECT_EQ(GetCurrentVariableGroup(), m_Console->GetGroups()[0]);

    a.Unregister();
    EXPECT_EQ(a.GetGroup(), nullptr);
    EXPECT_FALSE(pushed.second->HasVariable(&a));
    EXPECT_TRUE(pushed.second->GetShown().empty());
    EXPECT_TRUE(pushed.second->GetGraphs().empty());
    EXPECT_FALSE(m_Console->GetRegistry().contains(&a));
    EXPECT_EQ(FindVariable("a"), nullptr);
}

TEST_F(ConsoleTest, FindVariableTakesTheFirstRealVariable)
{
    const auto first = PushVariableGroup("First", 0);
    CVariable one;
    one.Init("same", EVarType::INT, "1", false, false, false);
    CVariableAlias alias;
    alias.Bind(&one);
    PushVariableGroup("Second", 0);
    CVariable two;
    two.Init("same", EVarType::INT, "2", false, false, false);
    PopVariableGroup(first.first);

    EXPECT_EQ(FindVariable("same"), &one);
    EXPECT_EQ(FindVariable("Same"), nullptr);
    EXPECT_EQ(FindVariableInGroup("Second", "same"), &two);
    // Group names are exact here.
    EXPECT_EQ(FindVariableInGroup("second", "same"), nullptr);
    // Aliases are listed but never found by name.
    EXPECT_EQ(FindVariable("  DPCnt"), nullptr);
    EXPECT_EQ(FindVariable(nullptr), nullptr);
}

TEST_F(ConsoleTest, CountedVariables)
{
    CVariable* a = FindOrCreateStatVariable(EVarType::INT, "Terrain", "blocks", true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_STREQ(a->GetGroup()->GetName(), "Terrain");
    EXPECT_EQ(a->GetInt(), 0);
    EXPECT_EQ(a->GetGroup()->GetShown().size(), 1u);
    EXPECT_TRUE(a->HasGraph());
    // The current group is left as it was.
    EXPECT_EQ(GetCurrentVariableGroup(), m_Console->GetGroups()[0]);

    CVariable* b = FindOrCreateStatVariable(EVarType::INT, "Terrain", "blocks", false);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRefCount(), 2);
    // Another letter case of the group name is the same group.
    CVariable* c = FindOrCreateStatVariable(EVarType::FLOAT, "terrain", "height", false);
    EXPECT_EQ(c->GetGroup(), a->GetGroup());

    ReleaseStatVariable(a);
    EXPECT_EQ(FindVariable("blocks"), a);
    ReleaseStatVariable(a);
    EXPECT_EQ(FindVariable("blocks"), nullptr);
    ReleaseStatVariable(c);
    ReleaseStatVariable(nullptr);

    // Static variables are never counted or freed by a release.
    CVariable fixed;
    fixed.Init("fixed", EVarType::INT, "1", false, false, false);
    ReleaseStatVariable(&fixed);
    EXPECT_EQ(FindVariable("fixed"), &fixed);
    EXPECT_EQ(FindOrCreateStatVariable(EVarType::INT, "Default display", "fixed", false), &fixed);
    EXPECT_EQ(fixed.GetRefCount(), -1);
}

TEST_F(ConsoleTest, AliasFollowsItsTarget)
{
    PushVariableGroup("Draw", 0);
    CVariable target;
    target.Init("draws", EVarType::FLOAT, "4", true, false, false);
    CVariableAlias alias;
    alias.Bind(&target);
    EXPECT_STREQ(alias.GetName(), "  DPCnt");
    EXPECT_EQ(alias.GetType(), EVarType::FLOAT);
    EXPECT_EQ(alias.GetValueLocation(), target.GetValueLocation());
    EXPECT_EQ(Display(alias), "draws: 4.000000");
    EXPECT_TRUE(alias.HasGraph());
    EXPECT_TRUE(target.GetGroup()->HasVariable(&alias));
    EXPECT_EQ(target.GetAliases().size(), 1u);

    target.SetThreshold(CVariable::ALARM_THRESHOLD, 3.0f, true);
    EXPECT_TRUE(alias.IsAlarm());

    // A target that is unregistered leaves an unbound alias: type int, no
    // value, no alarm.
    target.Unregister();
    EXPECT_EQ(alias.GetTarget(), nullptr);
    EXPECT_EQ(alias.GetType(), EVarType::INT);
    EXPECT_EQ(alias.GetValueLocation(), nullptr);
    EXPECT_FALSE(alias.IsAlarm());
    EXPECT_EQ(Display(alias), "");

    alias.Unbind();
    EXPECT_STREQ(alias.GetName(), "");
    EXPECT_FALSE(alias.HasGraph());
    EXPECT_EQ(alias.GetGroup(), nullptr);
    EXPECT_FALSE(m_Console->GetRegistry().contains(&alias));
}

TEST_F(ConsoleTest, Alarms)
{
    CVariable v;
    struct Case {
        int32_t type;
        const char* value;
        float threshold;
        bool atOrAbove;
        bool alarm;
    } cases[] = {
        {EVarType::INT, "5", 5.0f, true, true},
        {EVarType::INT, "4", 5.0f, true, false},
        {EVarType::FLOAT, "4.5", 5.0f, false, true},
        {EVarType::INT64, "6", 5.0f, false, false},
        // No threshold, a value of -1 and strings never alarm.
        {EVarType::INT, "9", -1.0f, true, false},
        {EVarType::INT, "-1", -5.0f, true, false},
        {EVarType::STRING, "9", 1.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        v.Init("alarm", c.type, c.value, false, false, false);
        v.SetThreshold(CVariable::ALARM_THRESHOLD, c.threshold, c.atOrAbove);
        EXPECT_EQ(v.IsAlarm(), c.alarm);
    }
}

TEST_F(ConsoleTest, VariablesOutliveTheConsole)
{
    CVariable* counted = FindOrCreateStatVariable(EVarType::INT, "Gone", "counted", true);
    CVariable fixed;
    fixed.Init("fixed", EVarType::INT, "1", true, false, true);
    CVariableAlias alias;
    alias.Bind(&fixed);
    DestroyConsole();
    // The console's groups are gone; the variables forgot them.
    EXPECT_EQ(fixed.GetGroup(), nullptr);
    EXPECT_EQ(counted->GetGroup(), nullptr);
    EXPECT_EQ(FindVariable("fixed"), nullptr);
    // Without a console nothing is listed, and nothing fails.
    CVariable later;
    later.Init("later", EVarType::INT, "3", true, false, true);
    EXPECT_EQ(later.GetInt(), 3);
    EXPECT_EQ(later.GetGroup(), nullptr);
    EXPECT_EQ(FindOrCreateStatVariable(EVarType::INT, "x", "y", false), nullptr);
    counted->Unregister();
    delete counted;
}

TEST_F(ConsoleTest, CopySharesTheValueWithoutOwningIt)
{
    CVariable* original = new CVariable();
    original->Init("orig", EVarType::INT, "5", true, false, true);
    {
        CVariable copy(*original);
        EXPECT_STREQ(copy.GetName(), "orig");
        EXPECT_EQ(copy.GetInt(), 5);
        EXPECT_EQ(*copy.GetValueLocation(), *original->GetValueLocation());
    }
    // The copy's end left the original listed and its value alive.
    EXPECT_EQ(FindVariable("orig"), original);
    EXPECT_EQ(original->GetInt(), 5);
    EXPECT_TRUE(original->HasGraph());
    delete original;
    EXPECT_EQ(FindVariable("orig"), nullptr);
}

TEST_F(ConsoleTest, EditorWrapper)
{
    CVariable i, s;
    i.Init("i", EVarType::INT, "12", false, false, false);
    s.Init("s", EVarType::STRING, "txt", false, false, false);
    CVariableEditor* ei = CVariableEditor::CreateVariable(&i);
    CVariableEditor* es = CVariableEditor::CreateVariable(&s);
    EXPECT_EQ(ei->GetIntValue(), 12);
    EXPECT_EQ(ei->GetFloatValue(), 0.0f);
    ksl::string_base<char>* text = es->GetTextValue();
    EXPECT_STREQ(text->c_str(), "txt");
    delete text;
    text = ei->GetTextValue();
    EXPECT_STREQ(text->c_str(), "");
    delete text;
    EXPECT_EQ(CVariableEditor::GetRPerf(), nullptr);
    delete ei;
    delete es;
}

TEST_F(ConsoleTest, RenamedVariableIsFoundUnderItsNewName)
{
    const auto names = PushVariableGroup("Names", 0);
    CVariable v;
    v.Init("before", EVarType::INT, "1", true, false, false);
    ASSERT_EQ(FindVariable("before"), &v);
    v.Init("after", EVarType::INT, "2", true, false, true);
    EXPECT_EQ(FindVariable("before"), nullptr);
    EXPECT_EQ(FindVariable("after"), &v);
    // Still listed once, in its place.
    EXPECT_EQ(v.GetGroup()->GetVariables().size(), 1u);
    EXPECT_EQ(names.second->GetGraphs().size(), 1u);
    // Bound while another group is current: it leaves "Names", graph and all.
    PopVariableGroup(names.first);
    float axis = 0.5f;
    v.BindExternalFloat(&axis);
    EXPECT_EQ(FindVariable("after"), nullptr);
    EXPECT_EQ(FindVariable("InputMouseAxis"), &v);
    EXPECT_FALSE(names.second->HasVariable(&v));
    EXPECT_TRUE(names.second->GetGraphs().empty());
    EXPECT_EQ(v.GetFloat(), 0.5f);
}
