// The deferred pointer resolver.
#include "ObjectTestUtil.h"

#include "enginecore/rtti/PtrResolverDeferred.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace rttitest;

namespace {

struct SResolveFixture {
    std::unique_ptr<CRTTIFieldPtrNative<>> m_Ptr{NodeField<CRTTIFieldPtrNative<>>("p", &CNode::m_Ptr)};
    std::unique_ptr<CRTTIFieldVectorPtrNative<>> m_Ptrs{NodeField<CRTTIFieldVectorPtrNative<>>("v", &CNode::m_Ptrs)};
    std::unique_ptr<CRTTIFieldRawPtrNative> m_Raw{NodeField<CRTTIFieldRawPtrNative>("r", &CNode::m_Raw)};
    std::unique_ptr<CRTTIFieldRawPtrContainerNative> m_Raws{
        NodeField<CRTTIFieldRawPtrContainerNative>("rv", &CNode::m_Raws)};
    CTestGameObject m_A{1};
    CTestGameObject m_B{2};
    CTestGameObject m_C{3};
    ksl::vector<CGSObject*> m_Sorted;
    CNode m_Node;
    SResolveFixture()
    {
        for (CTestGameObject* o : {&m_A, &m_B, &m_C})
            m_Sorted.push_back(o->GetEngineObject());
    }
    static ksl::vector<uint64_t> Keys(std::initializer_list<uint64_t> keys)
    {
        ksl::vector<uint64_t> v;
        for (uint64_t k : keys)
            v.push_back(k);
        return v;
    }
};

CNode g_Loaded1;
CNode g_Loaded2;
CRTTIObject* ByAddress(uint64_t address, void*)
{
    if (address == 0x1000)
        return &g_Loaded1;
    if (address == 0x2000)
        return &g_Loaded2;
    return nullptr;
}

IGSObject* g_FactoryAnswer = nullptr;
IGSObject* FactoryFind(int32_t id, void* context) { return id == 2 && context != nullptr ? g_FactoryAnswer : nullptr; }

} // namespace

TEST(PtrResolver, IdsResolveThroughSortedObjectsWithNullsKept)
{
    SResolveFixture f;
    std::unique_ptr<CPtrResolverDeferred> r(CreatePtrResolverDeferred());
    ASSERT_NE(r, nullptr);
    // -1 low bits mean no object; an unknown id in the middle stays as null.
    r->AddReferences(&f.m_Node, f.m_Ptrs.get(), f.Keys({1, 99, 0xFFFFFFFFu, 3}));
    r->AddReference(&f.m_Node, f.m_Ptr.get(), 2);
    r->AddReference(&f.m_Node, f.m_Raw.get(), 0x1000); // not an id: left unresolved
    r->ResolveFromSortedObjects(f.m_Sorted);
    ASSERT_EQ(f.m_Node.m_Ptrs.size(), 4u);
    EXPECT_EQ(f.m_Node.m_Ptrs[0], &f.m_A);
    EXPECT_EQ(f.m_Node.m_Ptrs[1], nullptr);
    EXPECT_EQ(f.m_Node.m_Ptrs[2], nullptr);
    EXPECT_EQ(f.m_Node.m_Ptrs[3], &f.m_C);
    EXPECT_EQ(f.m_Node.m_Ptr, &f.m_B);
    EXPECT_EQ(f.m_Node.m_Raw, nullptr);
    EXPECT_TRUE(r->GetReferences().empty());

    // Resolving again finds nothing to set.
    f.m_Node.m_Ptr = nullptr;
    r->ResolveFromSortedObjects(f.m_Sorted);
    EXPECT_EQ(f.m_Node.m_Ptr, nullptr);

    // An empty table resolves every id to null.
    r->AddReference(&f.m_Node, f.m_Ptr.get(), 2);
    r->ResolveFromSortedObjects(ksl::vector<CGSObject*>());
    EXPECT_EQ(f.m_Node.m_Ptr, nullptr);
}

TEST(PtrResolver, RawAddressesLeaveUnknownOnesOut)
{
    SResolveFixture f;
    CPtrResolverDeferred r;
    r.AddReferences(&f.m_Node, f.m_Raws.get(), f.Keys({0x1000, 0x1234, 0x2000}));
    r.AddReference(&f.m_Node, f.m_Raw.get(), 0x2000);
    r.AddReference(&f.m_Node, f.m_Ptr.get(), 1); // an id: not resolved by address
    r.Resolve(nullptr, ByAddress, nullptr);
    ASSERT_EQ(f.m_Node.m_Raws.size(), 2u);
    EXPECT_EQ(f.m_Node.m_Raws[0], &g_Loaded1);
    EXPECT_EQ(f.m_Node.m_Raws[1], &g_Loaded2);
    EXPECT_EQ(f.m_Node.m_Raw, &g_Loaded2);
    EXPECT_EQ(f.m_Node.m_Ptr, nullptr);

    // Without any look-up nothing is set, and the records are dropped all the same.
    r.AddReference(&f.m_Node, f.m_Raw.get(), 0x1000);
    r.Resolve(nullptr, nullptr, nullptr);
    EXPECT_EQ(f.m_Node.m_Raw, &g_Loaded2);
    EXPECT_TRUE(r.GetReferences().empty());
}

TEST(PtrResolver, LaterRecordsWinAndListsAndFactoryResolve)
{
    SResolveFixture f;
    CPtrResolverDeferred r;
    r.AddReference(&f.m_Node, f.m_Ptr.get(), 1);
    r.AddReference(&f.m_Node, f.m_Ptr.get(), 3);
    ksl::list<CGSObject*> engine;
    for (CGSObject* o : f.m_Sorted)
        engine.push_back(o);
    r.ResolveFromEngineObjects(engine);
    EXPECT_EQ(f.m_Node.m_Ptr, &f.m_C);

    ksl::list<IGSObject*> games;
    games.push_back(&f.m_A);
    games.push_back(&f.m_B);
    r.AddReference(&f.m_Node, f.m_Ptr.get(), 2);
    r.ResolveFromGameObjects(games);
    EXPECT_EQ(f.m_Node.m_Ptr, &f.m_B);

    // Through the factory: without one every id finds nothing.
    int context = 0;
    r.AddReference(&f.m_Node, f.m_Ptr.get(), 2);
    r.ResolveThroughFactory(&context);
    EXPECT_EQ(f.m_Node.m_Ptr, nullptr);
    SRTTIFactoryHooks hooks;
    hooks.m_FindObjectByID = &FactoryFind;
    CRTTIObject::SetFactoryHooks(hooks);
    g_FactoryAnswer = &f.m_A;
    r.AddReference(&f.m_Node, f.m_Ptr.get(), 2);
    r.ResolveThroughFactory(&context);
    CRTTIObject::SetFactoryHooks(SRTTIFactoryHooks());
    EXPECT_EQ(f.m_Node.m_Ptr, &f.m_A);
}

TEST(PtrResolver, SeveralThreadsRecordIntoOneResolver)
{
    SResolveFixture f;
    CPtrResolverDeferred r;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                r.AddReference(&f.m_Node, f.m_Ptr.get(), 1);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(r.GetReferences().size(), 8000u);
}
