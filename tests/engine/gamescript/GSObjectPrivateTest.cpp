// Private owners (set, refused cycles, resolution after loading) and debug names.
#include "enginecore/factory/GSObject2IntMap.h"
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/gamescript/GSObjectVector.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

struct CPlain : public IGSObject {
    CPlain() : m_Engine(this) {}
    CGSObject m_Engine;
};

struct GSObjectPrivateTest : public ::testing::Test {
    CGSObject2IntMap m_Map;
    std::vector<std::unique_ptr<CPlain>> m_Objects;

    GSObjectPrivateTest() { CGSObject::SetOwnerIdMap(&m_Map); }
    ~GSObjectPrivateTest() override { CGSObject::SetOwnerIdMap(nullptr); }

    CPlain& Make(int32_t id)
    {
        m_Objects.push_back(std::make_unique<CPlain>());
        m_Objects.back()->m_Engine.SetID(id);
        return *m_Objects.back();
    }
};

TEST_F(GSObjectPrivateTest, MakePrivateAndCycles)
{
    CPlain& a = Make(1);
    CPlain& b = Make(2);
    CPlain& c = Make(3);
    b.MakePrivate(&a);
    c.MakePrivate(&b);
    EXPECT_TRUE(b.IsPrivate());
    EXPECT_EQ(c.GetPrivateOwner(), &b);
    EXPECT_TRUE(a.IsOwnerOf(&b));
    EXPECT_FALSE(a.IsOwnerOf(&c));

    // a owned by c would close a -> b -> c -> a; a owned by itself too.
    a.MakePrivate(&c);
    a.MakePrivate(&a);
    EXPECT_FALSE(a.IsPrivate());

    c.MakePrivate(nullptr);
    EXPECT_FALSE(c.IsPrivate());
    a.MakePrivate(&c); // no cycle any more
    EXPECT_EQ(a.GetPrivateOwner(), &c);
}

TEST_F(GSObjectPrivateTest, ResolutionAfterLoading)
{
    struct Case {
        const char* m_Name;
        bool m_Sorted;
        int32_t m_OwnerId; // -1: nothing recorded
        bool m_Result;
        int32_t m_ExpectedOwnerId; // -1: public
    };
    const Case cases[] = {
        {"found, linear", false, 20, true, 20},    {"found, sorted", true, 30, true, 30},
        {"missing, linear", false, 99, false, -1}, {"missing, sorted", true, 99, false, -1},
        {"nothing recorded", true, -1, true, -1},  {"owner is itself", false, 40, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Objects.clear();
        ksl::vector<CGSObject*> loaded;
        for (int32_t id : {10, 20, 30})
            InsertObjectById(loaded, &Make(id).m_Engine);
        CPlain& object = Make(40);
        InsertObjectById(loaded, &object.m_Engine);
        if (c.m_OwnerId != -1)
            m_Map.Set(&object.m_Engine, c.m_OwnerId);
        const bool result = c.m_Sorted ? object.m_Engine.ResolvePrivateOwnerSorted(loaded)
                                       : object.m_Engine.ResolvePrivateOwner(loaded);
        EXPECT_EQ(result, c.m_Result);
        const CGSObject* owner = object.m_Engine.GetPrivateOwner();
        EXPECT_EQ(owner != nullptr ? owner->GetID() : -1, c.m_ExpectedOwnerId);
        int32_t left = 0;
        EXPECT_FALSE(m_Map.Get(&object.m_Engine, left)); // the entry is gone either way
    }
}

TEST_F(GSObjectPrivateTest, DebugNames)
{
    CPlain& a = Make(7);
    a.SetName("crate");
    EXPECT_EQ(std::string(a.m_Engine.GetDebugName(false).c_str()).rfind("crate(7)[", 0), 0u);
    const std::string first = a.m_Engine.GetDebugName(true).c_str();
    EXPECT_EQ(first.front(), '[');
    EXPECT_NE(first.find("]crate(7)"), std::string::npos);

    const std::string longName(3000, 'x');
    a.SetName(longName.c_str());
    EXPECT_EQ(std::string(a.m_Engine.GetDebugName(false).c_str()).size(), 1023u);
}

} // namespace
