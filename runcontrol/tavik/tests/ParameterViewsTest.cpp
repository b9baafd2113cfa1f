// ParameterViewsTest.cpp -- the run and sleep parameter pages under a display: both run forms,
// a refused value bringing the page's tab forward with its range, and "sleep after this run"
// refusing a sleep time its own range would take.
#include <tavikui/ParameterViews.h>
#include <tavikcore/TavikDoc.h>

#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>

#include "FakeViews.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>

namespace {

// Runs the parameter pages inside a frame and moves values between page state and controls:
// UpdateData(FALSE) fills the controls, UpdateData(TRUE) reads them back and checks them.
// RangeViews takes the main frame's place and records what a page asks of it, such as the tab to
// bring forward, the range to display or a focus change. Refusals are looked for in two places:
// the fixture's message list when a box is shown, and the recorded notices under remote control.
class RangeViews : public FakeViews {
public:
    void ShowValueRangeInt(int min, int max) override
    {
        shown = std::to_string(min) + ".." + std::to_string(max);
    }
    void ShowValueRangeFloat(float min, float max) override
    {
        // The "f" tells a float range from an integer one in the comparisons. The cast drops
        // decimals, so a limit of 44.5 would also read as 44f.
        shown = std::to_string(static_cast<int>(min)) + "f.." + std::to_string(static_cast<int>(max)) + "f";
    }
    void SelectParameterTab(int t) override { tab = t; }
    void FocusTaskList() override { ++taskListFocus; }
    BOOL IsRemoteControl() override { return remote; }
    int ShowMessage(const std::string& text, unsigned, int severity) override
    {
        // The severity is put in front of the text, so that one comparison covers both.
        notices.push_back(std::to_string(severity) + " " + text);
        return IDOK;
    }
    std::string shown;
    int tab = -1, taskListFocus = 0;
    BOOL remote = FALSE;
    std::vector<std::string> notices;
};

class ParameterPagesWindow : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        parameterLimits() = {};
        frame = new wxFrame(nullptr, wxID_ANY, "Parameters", wxDefaultPosition, wxSize(820, 380));
    }
    void TearDown() override
    {
        parameterLimits() = {};
        GuiTest::TearDown();
    }
    template <class Page>
    Page* show(Page* page)
    {
        const wxSize size = frame->GetClientSize();
        // An EXPECT, because a fatal ASSERT returns without a value and cannot be used in a
        // function that returns the page.
        EXPECT_TRUE(page->Create(frame, 59648, CRect(0, 0, size.x, size.y)));
        frame->Show();
        pump();
        return page;
    }
    testkit::TempRoot root;
    wxFrame* frame = nullptr;
    RangeViews views;
};

TEST_F(ParameterPagesWindow, RunFormsAndARefusedTemperature)
{
    auto* page = show(new CGeneralParView(0, &views));
    // 44.5 is half a degree too high. Filling the controls accepts it; the refusal comes when
    // UpdateData(TRUE) reads the field back.
    page->m_state.m_values = {120, 20, 20, 0, 60, 0, 0, {600, 650, 0, 0}, 44.5f, 60, 10.5f, 12, 2, 30, 5};
    page->UpdateData(FALSE);
    pump();
    EXPECT_EQ(page->GetDlgItem(runpar::FlushTime), nullptr) << "a field of the other form";
    expectLegible(frame);
    expectMatchesReference(capture(page), CORVEX_TEST_DATA "/run_parameters_3041.png");

    EXPECT_FALSE(page->UpdateData(TRUE)) << "44.5 is above the 44 degrees allowed";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back(), "Please enter a number between 27 and 44.");
    // The refusal also brings the page's own tab forward and shows the allowed range.
    EXPECT_EQ(views.tab, 1);
    EXPECT_EQ(views.shown, "27f..44f");
    page->Destroy();
}

TEST_F(ParameterPagesWindow, Type2Form)
{
    auto* page = show(new CGeneralParView(2, &views));
    // All four voltages are filled, as this form has fields for each of them; form 3041 is tested
    // above with the last two at 0.
    page->m_state.m_values = {120, 0, 0, 20, 0, 20, 60, {600, 650, 700, 750}, 30, 60, 10.5f, 12, 2, 30, 5};
    page->UpdateData(FALSE);
    pump();
    EXPECT_NE(page->GetDlgItem(runpar::PMT4), nullptr);
    EXPECT_EQ(page->GetDlgItem(runpar::FlushTime1), nullptr);
    expectLegible(frame);
    expectMatchesReference(capture(page), CORVEX_TEST_DATA "/run_parameters_3042.png");
    EXPECT_TRUE(page->UpdateData(TRUE));
    EXPECT_TRUE(messages.empty());
    page->Destroy();
}

TEST_F(ParameterPagesWindow, SleepAfterRunRefusesTwentyHours)
{
    auto* page = show(new CSleepParView(0, &views));
    // 20 hours separates the two limits: the page itself takes 1 to 72, but sleeping after a run
    // takes only 1 to 16.
    page->m_state.m_values = {20, 25};
    page->UpdateData(FALSE);
    EXPECT_TRUE(page->UpdateData(TRUE)) << "20 hours is within the page's own 1 to 72";
    auto* box = dynamic_cast<wxCheckBox*>(page->GetDlgItem(runpar::SleepAfterRun));
    ASSERT_NE(box, nullptr);
    // Clicks near the left edge at half height, where the check square is drawn.
    click(box, wxPoint(6, box->GetClientSize().y / 2));
    pump();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back(), "Please enter a number between 1 and 16");
    // A refused click leaves the box unchecked and the fields enabled, so the value can be
    // corrected.
    EXPECT_FALSE(box->GetValue());
    EXPECT_TRUE(page->GetDlgItem(runpar::SleepTime)->IsEnabled());

    // This changes only the control's text; the page's state gets the numbers when the box is
    // clicked.
    ui::setWindowText(page->GetDlgItem(runpar::SleepTime), "12");
    ui::setWindowText(page->GetDlgItem(runpar::SleepTemperature), "25,5");
    click(box, wxPoint(6, box->GetClientSize().y / 2));
    pump();
    // Still the one message from the refusal above, so the second click was accepted silently.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(box->GetValue());
    // The temperature's number ends at the comma: twenty-five comma five is 25.
    EXPECT_FLOAT_EQ(page->m_state.m_values.fSleepTemperature, 25.0f);
    // Once accepted, the fields are locked and the focus goes to the task list.
    EXPECT_FALSE(page->GetDlgItem(runpar::SleepTime)->IsEnabled());
    EXPECT_EQ(views.taskListFocus, 1);
    expectLegible(frame);

    // Under remote control the refusal is the client's error; no box waits on the screen.
    views.remote = TRUE;
    CTavikDoc::SetViews(&views);
    // Clears the static views pointer on each way out, including the early return of the ASSERT
    // below; otherwise it would point at a fixture member that no longer exists.
    struct Reset {
        ~Reset() { CTavikDoc::SetViews(nullptr); }
    } reset;
    // The box is still checked, so this click only clears it; the next one asks for the check
    // again.
    click(box, wxPoint(6, box->GetClientSize().y / 2));
    pump();
    ASSERT_FALSE(box->GetValue());
    // The time is still the valid 12, so 31 degrees, above the limit of 30, is the only cause for
    // refusal.
    ui::setWindowText(page->GetDlgItem(runpar::SleepTemperature), "31");
    click(box, wxPoint(6, box->GetClientSize().y / 2));
    pump();
    EXPECT_FALSE(box->GetValue());
    // The count has not moved since the first refusal: the new one went to the notices, with
    // severity 1.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(views.notices, std::vector<std::string>{"1 Please enter a number between 25 and 30"});
    page->Destroy();
}

} // namespace
