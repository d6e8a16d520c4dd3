// Id-ordered vectors of engine objects.
#include "enginecore/gamescript/GSObject.h"
#include "enginecore/gamescript/GSObjectVector.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct GSObjectVectorTest : public ::testing::Test {
    std::vector<std::unique_ptr<CGSObject>> m_Objects;

    CGSObject* Make(int32_t id)
    {
        m_Objects.push_back(std::make_unique<CGSObject>());
        m_Objects.back()->SetID(id);
        return m_Objects.back().get();
    }

    static std::vector<int32_t> Ids(const ksl::vector<CGSObject*>& v)
    {
        std::vector<int32_t> ids;
        for (CGSObject* o : v)
            ids.push_back(o != nullptr ? o->GetID() : 0);
        return ids;
    }
};

TEST_F(GSObjectVectorTest, InsertKeepsOrderAndRefusesDuplicateIds)
{
    ksl::vector<CGSObject*> v;
    InsertObjectById(v, Make(5)); // empty: appended
    for (int32_t id : {1, 9, 3, 7, 2})
        InsertObjectById(v, Make(id));
    EXPECT_EQ(Ids(v), (std::vector<int32_t>{1, 2, 3, 5, 7, 9}));

    CGSObject* twin = Make(3);
    InsertObjectById(v, twin); // another object with a present id
    EXPECT_EQ(v.size(), 6u);
    EXPECT_NE(FindObjectById(v, 3), twin);
    EXPECT_EQ(FindObjectById(v, 4), nullptr);
}

TEST_F(GSObjectVectorTest, RemoveById)
{
    ksl::vector<CGSObject*> v;
    RemoveObjectById(v, Make(1)); // empty vector
    EXPECT_TRUE(v.empty());
    for (int32_t id : {1, 2, 3, 4})
        InsertObjectById(v, Make(id));
    RemoveObjectById(v, Make(8)); // absent id
    EXPECT_EQ(v.size(), 4u);
    RemoveObjectById(v, Make(2)); // a different object with that id still matches
    EXPECT_EQ(Ids(v), (std::vector<int32_t>{1, 3, 4}));
    RemoveObjectById(v, v[0]);
    RemoveObjectById(v, v[1]);
    EXPECT_EQ(Ids(v), std::vector<int32_t>{3});
}

TEST_F(GSObjectVectorTest, SortingPutsNullWhereIdZeroGoes)
{
    std::vector<CGSObject*> v = {Make(4), nullptr, Make(-3), Make(2), Make(INT32_MIN), Make(INT32_MAX)};
    std::qsort(v.data(), v.size(), sizeof(CGSObject*),
               [](const void* a, const void* b) -> int { return CompareObjectIds(a, b); });
    std::vector<int32_t> ids;
    for (CGSObject* o : v)
        ids.push_back(o != nullptr ? o->GetID() : 0);
    EXPECT_EQ(ids, (std::vector<int32_t>{INT32_MIN, -3, 0, 2, 4, INT32_MAX}));
    EXPECT_EQ(v[2], nullptr);
}

} // namespace
