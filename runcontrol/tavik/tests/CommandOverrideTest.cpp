// CommandOverrideTest.cpp -- the command log's highlight, abort listing and scrolling, and the
// "Override Commands" dialog with its check list box, under a display.
#include <tavikui/CommandLog.h>
#include <tavikui/OverrideDlg.h>
#include <tavikcore/OverrideSelection.h>
#include <tavikcore/TavikDoc.h>

#include <testkit/TempRoot.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>

#include <functional>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

namespace {

// Drives the command log and the modal override dialog with simulated clicks and checks the lines,
// the highlight and the selections that result. Input re-exports the GUI base's helpers so that
// the free functions, which belong to no fixture, can pump and click. DoModal blocks, so a test
// queues its script with whenOverrideShown first; the script then runs inside the modal loop and
// has to close the dialog itself. The log tests need no such detour, as their window is a child of
// an ordinary frame.
struct Input : ui::testing::GuiTest {
    using GuiTest::capture;
    using GuiTest::click;
    using GuiTest::expectMatchesReference;
    using GuiTest::pump;
};

// Runs `script` on the modal dialog once it is on screen (polled, with a deadline).
void whenOverrideShown(std::function<void(COverrideDlg*)> script, int triesLeft = 500)
{
    // CallAfter leaves the lambda to the event loop, so it runs once DoModal is pumping. It is
    // mutable because the captured script is moved on into the next try.
    wxTheApp->CallAfter([script = std::move(script), triesLeft]() mutable {
        COverrideDlg* found = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<COverrideDlg*>(w); d && d->IsModal() && d->IsShownOnScreen())
                found = d;
        if (found) {
            Input::pump();
            script(found);
        } else if (triesLeft > 0) {
            // Waits 10 ms before queueing itself again; 500 tries make about 5 seconds.
            wxMilliSleep(10);
            whenOverrideShown(std::move(script), triesLeft - 1);
        }
    });
}

void press(CDialog* dialog, int id)
{
    wxWindow* button = dialog->GetDlgItem(id);
    // A failed ASSERT returns from press alone, and the calling script carries on.
    ASSERT_NE(button, nullptr) << id;
    Input::click(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
    Input::pump();
}

CEventOut::CCommandArray commands(int count, const char* prefix)
{
    CEventOut::CCommandArray all;
    for (int i = 0; i < count; ++i)
        all.push_back({std::string(prefix) + std::to_string(i), ""});
    return all;
}

class CommandOverride : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "Command Log", wxDefaultPosition, wxSize(400, 300));
        frame->Show();
    }
    wxFrame* frame = nullptr;
};

} // namespace

TEST_F(CommandOverride, AbortDropsTheLinesAfterTheHighlight)
{
    auto* log = new CCommandLog(frame, 1395, wxPoint(0, 0), wxSize(380, 260));
    CEventOut::CCommandArray listing = commands(10, "line ");
    // The comment set on index 2 is read back under the string key "2".
    listing[2].m_csComment = "line 2 FIRST_STEP(x)";
    log->ShowCommands(listing, TRUE, TRUE);
    EXPECT_EQ(log->GetComments().at("2"), "line 2 FIRST_STEP(x)");
    log->SetCommands(commands(2, "abort "));
    log->HighlightCommands(4, 3);
    EXPECT_EQ(log->GetHighlightEnd(), 7);
    log->AddAbortingLine();
    std::vector<std::string> lines;
    for (int i = 0; i < log->GetCount(); ++i)
        lines.push_back(log->GetText(i));
    EXPECT_EQ(lines, (std::vector<std::string>{"line 0", "line 1", "line 2", "line 3", "line 4", "line 5",
                                               "line 6", " ... ", "<<<<<<<<<<      Aborting:      >>>>>>>>>",
                                               " ", "abort 0", "abort 1"}));
    // The highlight waits behind the marker lines for the abort commands.
    EXPECT_EQ(log->GetFirstHighlighted(), 10);
    // The highlight is empty here: seven kept lines and three marker lines put "abort 0" at index
    // 10, so start and end are both 10 and the last index is one below.
    EXPECT_EQ(log->GetLastHighlighted(), 9);
    EXPECT_EQ(log->GetHighlightEnd(), 10);
    EXPECT_GE(log->GetHorizontalExtent(), log->GetTextWidth("<<<<<<<<<<      Aborting:      >>>>>>>>>"));
    pump();
    expectLegible(frame);
}

TEST_F(CommandOverride, ScrollKeepsTheHighlightInTheMiddle)
{
    auto* log = new CCommandLog(frame, 1395, wxPoint(0, 0), wxSize(380, 200));
    log->SetItemHeight(20);
    log->SetSize(wxSize(380, 200)); // ten lines
    pump();
    log->ShowCommands(commands(40, "c"), TRUE, TRUE);
    struct Case {
        int first, count, top;
    };
    // Ten visible, three highlighted: seven spare, three above the highlight when there is room.
    // The last case leaves the window's picture with plain lines around the bold ones.
    const Case cases[] = {{2, 3, 0}, {3, 3, 0}, {20, 9, 20}, {25, 10, 25}, {12, 3, 9}};
    for (const Case& c : cases) {
        // The highlight has to be set first, since ScrollToHighlight takes its position from it.
        // The expected top is the first line minus half the spare lines, rounded down and held at
        // 0: 12+3 gives 12 - 3 = 9, 2+3 would give -1 and so 0, and 20+9 has one spare line, half
        // of which rounds to 0, leaving 20.
        log->HighlightCommands(c.first, c.count);
        log->ScrollToHighlight();
        pump();
        EXPECT_EQ(log->GetTopIndex(), c.top) << c.first << "+" << c.count;
    }
}

TEST(OverrideSelectionValue, ShorterAndLongerValues)
{
    std::vector<int> checks = {1, 1, 0, 1, 1};
    EXPECT_EQ(tavik::SelectionValue(checks), "11011");
    tavik::ApplySelectionValue(checks, "00");
    EXPECT_EQ(checks, (std::vector<int>{0, 0, 0, 1, 1})) << "lines beyond a shorter value stay";
    tavik::ApplySelectionValue(checks, "1x1011111");
    EXPECT_EQ(checks, (std::vector<int>{1, 0, 1, 0, 1})) << "a longer value is cut at the list's end";
}

TEST_F(CommandOverride, DeselectedLinesAreNotRun)
{
    testkit::TempRoot root;
    COverrideDlg dialog(3);
    dialog.AllocateSelections();
    const std::vector<std::string> lines = {"Prerun 600", "Wait 10", "Inject 2 10", "Run 7200", "Store"};
    dialog.SetProtocolSteps(1, lines, "Inject Samples and Run", "", "PLATE7 - Run 3", "Step 1");
    // Queued before DoModal is entered, since nothing after that call runs until the script has
    // pressed OK.
    whenOverrideShown([](COverrideDlg* shown) {
        EXPECT_EQ(shown->GetTitle(), "Override Commands     (Inject Samples and Run) - PLATE7 - Run 3");
        CSCLCheckListBox* list = shown->GetList();
        ASSERT_EQ(list->GetCount(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(list->GetCheck(i), 1) << i;
        const wxImage picture = capture(shown);
        expectMatchesReference(picture, CORVEX_TEST_DATA "/override-commands.png");
        expectLegible(shown);
        // A click on the text of a line toggles it as well as one on its box.
        const int h = list->GetItemHeight();
        // h * 1 + h / 2 is the vertical middle of row 1.
        click(list, wxPoint(120, h * 1 + h / 2));
        pump();
        click(list, wxPoint(9, h * 3 + h / 2));
        pump();
        EXPECT_EQ(list->GetCheck(1), 0);
        EXPECT_EQ(list->GetCheck(3), 0);
        // Nothing checked cannot be confirmed.
        press(shown, COverrideDlg::IDC_DESELECT_ALL);
        // OK is refused here, so the dialog must still be modal; the message it raises is checked
        // after DoModal returns.
        press(shown, IDOK);
        EXPECT_TRUE(shown->IsModal());
        press(shown, COverrideDlg::IDC_SELECT_ALL);
        // Select All has checked rows 1 and 3 again, so both are cleared once more to confirm the
        // selection 1, 0, 1, 0, 1.
        list->SetCheck(1, 0);
        list->SetCheck(3, 0);
        press(shown, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(messages, std::vector<std::string>{"You cannot run an empty protocol"});
    const std::vector<int> expected = {1, 0, 1, 0, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dialog.IsCommandSelected(1, i), expected[std::size_t(i)]) << i;
    EXPECT_TRUE(dialog.IsProtocolSelected(1));
    EXPECT_TRUE(dialog.IsCommandSelected(0, 3)) << "a protocol without a selection runs everything";
    EXPECT_TRUE(dialog.IsCommandSelected(1, 99)) << "beyond the array is never read";
    dialog.SelectAllSteps();
    EXPECT_TRUE(dialog.IsCommandSelected(1, 3));
}
