// The assertion dialog's rows, layout and re-entrance, without a display.
#include "enginecore/debug/AssertionDialog.h"

#include <gtest/gtest.h>

namespace {

smart_assert_data Sample()
{
    smart_assert_data data;
    data.condition = "x > 0";
    data.file = "engine/a.cpp";
    data.line = 12;
    data.function = "F";
    return data;
}

EAssertionResult::TYPE g_Inner = EAssertionResult::IGNORE;

EAssertionResult::TYPE Reentrant(CAssertionDialog&, const smart_assert_data& data)
{
    g_Inner = CAssertionDialog::Handler(data);
    return EAssertionResult::ABORT;
}

} // namespace

TEST(AssertionDialog, EmptyInfoAndCallStackHaveNoRows)
{
    smart_assert_data data = Sample();
    std::vector<SAssertionRow> rows = CAssertionDialog::BuildRows(data);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].m_Label, "Condition:");
    EXPECT_EQ(rows[1].m_Value, "engine/a.cpp(12)");
    data.info = "why";
    data.callstack = "a\nb\r\nc";
    rows = CAssertionDialog::BuildRows(data);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].m_Value, "a\r\nb\r\nc");
    EXPECT_TRUE(rows[3].m_EditBox);
    EXPECT_EQ(rows[3].m_PresetHeight, 270);
}

TEST(AssertionDialog, LayoutNumbers)
{
    // Small rows: the window keeps its least size, the buttons centred.
    SAssertionLayout small = CAssertionDialog::ComputeLayout({{60, 13, 40, 13}, {30, 13, 100, 13}});
    EXPECT_EQ(small.m_LabelWidth, 60);
    EXPECT_EQ(small.m_ValueWidth, 467);
    EXPECT_EQ(small.m_Values[1].m_X, 75);
    EXPECT_EQ(small.m_Values[1].m_Y, 28);
    EXPECT_EQ(small.m_ClientWidth, 552);
    EXPECT_EQ(small.m_ClientHeight, 300);
    EXPECT_EQ(small.m_Buttons[0].m_X, 10);
    EXPECT_EQ(small.m_Buttons[4].m_X, 442);
    EXPECT_EQ(small.m_Buttons[4].m_Y, 264);

    // A tall, wide call stack: values cut at 775 - L, rows end at 546.
    SAssertionLayout tall = CAssertionDialog::ComputeLayout({{60, 13, 900, 13}, {60, 13, 270, 520}, {60, 13, 10, 13}});
    EXPECT_EQ(tall.m_ValueWidth, 715);
    EXPECT_EQ(tall.m_ClientWidth, 800);
    ASSERT_EQ(tall.m_Values.size(), 2u);
    EXPECT_EQ(tall.m_Values[1].m_Y + tall.m_Values[1].m_Height, 546);
    EXPECT_EQ(tall.m_ClientHeight, 590);
    EXPECT_EQ(tall.m_Buttons[0].m_X, 134);
}

TEST(AssertionDialog, SecondAssertionWhileOpenAnswersNone)
{
    CAssertionDialog::SetPresenter(&Reentrant);
    EXPECT_EQ(CAssertionDialog::Handler(Sample()), EAssertionResult::ABORT);
    EXPECT_EQ(g_Inner, EAssertionResult::NONE);
    CAssertionDialog::SetPresenter(nullptr);
}

TEST(AssertionDialog, ReportTextAndMissingLibrary)
{
    smart_assert_data data = Sample();
    data.callstack = "main";
    EXPECT_EQ(CAssertionDialog::BuildReportText(data),
              "Condition: x > 0\nInfo: \n\nFile: engine/a.cpp\nLine: 12\nFunction: F\n\nCallStack:\nmain");
    EXPECT_FALSE(CAssertionDialog::Get().SendReport()); // no library beside the test
}
