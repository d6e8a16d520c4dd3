// Frame-end callbacks: adding, removing and running.
#include "enginecore/game/FrameEndCallbacks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_Calls;

struct CObject : IFrameEndObject {
    explicit CObject(char name, bool destroyed = false) : m_Name(name), m_Destroyed(destroyed) {}
    bool IsBeingDestroyed() const override { return m_Destroyed; }
    void SetFrameEndMark(bool on) override { m_Mark = on; }
    bool HasFrameEndMark() const override { return m_Mark; }
    char m_Name;
    bool m_Destroyed;
    bool m_Mark = false;
};

void First(IFrameEndObject* o)
{
    g_Calls += static_cast<CObject*>(o)->m_Name;
    g_Calls += '1';
}

void Second(IFrameEndObject* o)
{
    g_Calls += static_cast<CObject*>(o)->m_Name;
    g_Calls += '2';
}

CFrameEndCallbacks* g_List = nullptr;
CObject* g_Late = nullptr;

/// Adds another entry and removes one while the list runs.
void Meddle(IFrameEndObject* o)
{
    First(o);
    g_List->Add(g_Late, &Second);
    g_List->RemoveObject(o);
}

} // namespace

TEST(FrameEndCallbacks, AddRules)
{
    CFrameEndCallbacks list;
    CObject a('a'), b('b'), dying('d', true);
    list.Add(&a, &First);
    list.Add(&a, &First); // the same pair once
    list.Add(&a, &Second);
    list.Add(&b, &First);
    list.Add(nullptr, &First);
    list.Add(&b, nullptr);
    list.Add(&dying, &First);
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_TRUE(a.m_Mark);
    EXPECT_FALSE(dying.m_Mark);

    g_Calls.clear();
    list.Run();
    EXPECT_EQ(g_Calls, "a1a2b1");
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_FALSE(a.m_Mark);
    EXPECT_FALSE(b.m_Mark);
}

TEST(FrameEndCallbacks, RemoveRules)
{
    CFrameEndCallbacks list;
    CObject a('a'), b('b');
    list.Add(&a, &First);
    list.Add(&a, &Second);
    list.Add(&b, &First);
    // By callback: the object keeps its mark while another entry names it.
    list.Remove(&a, &First);
    EXPECT_TRUE(a.m_Mark);
    list.Remove(&a, &Second);
    EXPECT_FALSE(a.m_Mark);
    // By object: the mark goes, the entries stay blank until the run.
    list.RemoveObject(&b);
    EXPECT_FALSE(b.m_Mark);
    EXPECT_EQ(list.GetCount(), 3u);
    g_Calls.clear();
    list.Run();
    EXPECT_EQ(g_Calls, "");
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(FrameEndCallbacks, CallbacksMayChangeTheListWhileItRuns)
{
    CFrameEndCallbacks list;
    CObject a('a'), b('b'), late('l');
    g_List = &list;
    g_Late = &late;
    list.Add(&a, &Meddle);
    list.Add(&a, &Second); // blanked by Meddle before its turn
    list.Add(&b, &First);
    g_Calls.clear();
    list.Run();
    // The entry added during the run is called in the same pass.
    EXPECT_EQ(g_Calls, "a1b1l2");
    EXPECT_FALSE(late.m_Mark);
    EXPECT_EQ(list.GetCount(), 0u);
}
