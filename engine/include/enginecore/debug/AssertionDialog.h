#pragma once
// Shown when an assertion fails. It lists what failed, any message given
// with it, where in the source it was and how the code got there, with the buttons "Send Report",
// "Abort", "Break", "Ignore once" and "Ignore always". With a display it is
// an SDL window; without one the log's own report on standard error answers
// "ignore once". "Send Report" hands the assertion to the outside library
// "libbugreport.so" from the executable's folder when it is there with the
// expected version; otherwise the button does nothing.
//
// Threads: assertions may fail on any thread. Dialogs are serialised; while
// one is open any further assertion answers NONE at once.
#include "enginecore/Export.h"

#include "vfsys/AssertReport.h"
#include "vfsys/Crash.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

/// One row of the dialog: a label and its value, with the value's size
/// (a preset size, or 0 to measure).
struct SAssertionRow {
    std::string m_Label;
    std::string m_Value;
    uint32_t m_Colour = 0;  ///< value colour, 0x00BBGGRR
    bool m_EditBox = false; ///< the call stack's scrolled box
    int32_t m_PresetWidth = 0, m_PresetHeight = 0;
};

/// Measured sizes of one row's two parts.
struct SAssertionRowSize {
    int32_t m_LabelWidth = 0, m_LabelHeight = 0;
    int32_t m_ValueWidth = 0, m_ValueHeight = 0;
};

struct SAssertionLayout {
    struct SRect {
        int32_t m_X = 0, m_Y = 0, m_Width = 0, m_Height = 0;
    };
    int32_t m_LabelWidth = 0, m_ValueWidth = 0;
    std::vector<SRect> m_Labels, m_Values; ///< rows laid out (those below the limit are left out)
    int32_t m_ClientWidth = 0, m_ClientHeight = 0;
    SRect m_Buttons[5];
};

class ENGINE_API CAssertionDialog {
public:
    static constexpr const char* TITLE = "Assertion failed!";
    static constexpr const char* BUTTONS[5] = {"Send Report", "Abort", "Break", "Ignore once", "Ignore always"};

    /// The function handed to SetAssertFunc.
    static EAssertionResult::TYPE Handler(const smart_assert_data& data);
    static CAssertionDialog& Get();

    /// The rows shown for an assertion (empty values are left out).
    static std::vector<SAssertionRow> BuildRows(const smart_assert_data& data);
    /// The window's layout for measured rows.
    static SAssertionLayout ComputeLayout(const std::vector<SAssertionRowSize>& rows);
    /// The size of a text in the default font (widest line, sum of lines).
    static void MeasureText(const std::string& text, int32_t& width, int32_t& height);
    /// The report text that "Send Report" sends.
    static std::string BuildReportText(const smart_assert_data& data);

    /// Sends the current assertion through the outside library; false when
    /// it is missing, has the wrong version or a debugger is attached.
    bool SendReport();

    /// Replaces how a dialog is shown (tests); null restores the default.
    typedef EAssertionResult::TYPE (*Presenter)(CAssertionDialog& dialog, const smart_assert_data& data);
    static void SetPresenter(Presenter presenter);
    /// The issue page opened after a report; "%u" takes the issue id.
    static void SetIssuePage(const char* format);

private:
    EAssertionResult::TYPE Run(const smart_assert_data& data);
    static EAssertionResult::TYPE ShowWindow(CAssertionDialog& dialog, const smart_assert_data& data);

    std::recursive_mutex m_Lock;
    std::atomic<bool> m_Busy{false};
    smart_assert_data m_Data;
};
