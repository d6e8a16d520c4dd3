// ThreadLocal<>: one value per thread, the default until a thread writes.
#include "vfsys/threads/ThreadLocal.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ThreadLocal, EachThreadStartsAtTheDefaultAndKeepsItsOwnValue)
{
    ThreadLocal<int> value(-7);
    EXPECT_TRUE(value.IsValid());
    EXPECT_FALSE(value.HasValue());
    EXPECT_EQ(value.Get(), -7);
    EXPECT_TRUE(value.HasValue()); // the first read made the cell
    value.Set(5);

    int seenFirst = 0;
    int seenAfterSet = 0;
    std::thread other([&] {
        seenFirst = value.Get();
        value.Set(11);
        seenAfterSet = value.Get();
    });
    other.join();
    EXPECT_EQ(seenFirst, -7);
    EXPECT_EQ(seenAfterSet, 11);
    EXPECT_EQ(value.Get(), 5);
}

TEST(ThreadLocal, SetBeforeAnyReadCreatesTheCell)
{
    ThreadLocal<unsigned int> value(3u);
    value.Set(9u);
    EXPECT_EQ(value.Get(), 9u);
}

TEST(ThreadLocal, SeparateInstancesDoNotShareCells)
{
    ThreadLocal<int> a(1);
    ThreadLocal<int> b(2);
    a.Set(10);
    EXPECT_EQ(b.Get(), 2);
    b.Set(20);
    EXPECT_EQ(a.Get(), 10);
}

} // namespace
