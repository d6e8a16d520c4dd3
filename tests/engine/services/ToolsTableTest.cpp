// The services table as a whole: its slot order, its life cycle, and the list
// of operations still waiting for their services.
#include "ToolsSlotList.h"

#include "enginecore/services/ToolsPending.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ToolsTable, EveryOperationSitsInTheSlotOfItsPosition)
{
    ASSERT_EQ(TOOLS_NAME_COUNT, TOOLS_OPERATION_COUNT);
    ASSERT_EQ(TOOLS_SLOT_COUNT + 1, TOOLS_OPERATION_COUNT);
    std::set<std::string> unique(TOOLS_SLOT_NAMES, TOOLS_SLOT_NAMES + TOOLS_NAME_COUNT);
    EXPECT_EQ(unique.size(), size_t(TOOLS_NAME_COUNT));
    EXPECT_STREQ(TOOLS_SLOT_NAMES[0], "ReservedCoreA");
    EXPECT_STREQ(TOOLS_SLOT_NAMES[1], "~ITools");
    EXPECT_STREQ(TOOLS_SLOT_NAMES[TOOLS_NAME_COUNT - 1], "StorageCommandE");
    // Slot 0 is the first operation; the destructor's two entries follow it.
    for (uint32_t i = 0; i < TOOLS_SLOT_COUNT; ++i) {
        const std::ptrdiff_t expected = i == 0 ? 0 : std::ptrdiff_t(i) + 2;
        ASSERT_EQ(TOOLS_SLOTS[i].m_Slot, expected) << TOOLS_SLOTS[i].m_Name;
        ASSERT_STREQ(TOOLS_SLOTS[i].m_Name, TOOLS_SLOT_NAMES[i == 0 ? 0 : i + 1]);
    }
}

TEST(ToolsTable, CreationAndDestructionFollowTheProcessPointer)
{
    DestroyTools();
    EXPECT_EQ(GetTools(), nullptr);
    ITools* tools = CreateTools();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(GetTools(), tools);
    EXPECT_EQ(tools->GetEditorOptionsSwitch(), 0u);
    EXPECT_EQ(CreateTools(), tools);
    DestroyTools();
    EXPECT_EQ(GetTools(), nullptr);
    DestroyTools(); // nothing left to destroy
    EXPECT_EQ(GetTools(), nullptr);
}

TEST(ToolsTable, PendingRowsNameOperationsOfTheTable)
{
    uint32_t count = 0;
    const SToolsPendingRow* rows = GetToolsPendingRows(count);
    ASSERT_GT(count, 0u);
    std::set<std::string> names(TOOLS_SLOT_NAMES, TOOLS_SLOT_NAMES + TOOLS_NAME_COUNT);
    std::set<std::string> seen;
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(names.count(rows[i].m_Operation), 1u) << rows[i].m_Operation;
        EXPECT_TRUE(seen.insert(rows[i].m_Operation).second) << rows[i].m_Operation;
        EXPECT_NE(std::string(rows[i].m_Service), "");
    }
    // Rows built in full are not listed as waiting.
    for (const char* done : {"HashName", "CalcCrc32", "ShiftTextUp", "OpenChildChunk", "EvaluateExpression"})
        EXPECT_EQ(seen.count(done), 0u) << done;
}

} // namespace
