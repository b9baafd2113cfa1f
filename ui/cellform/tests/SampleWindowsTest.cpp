// SampleWindowsTest.cpp -- the form view, the current monitor, the sample dialog and the file
// dialog, driven under a display and compared with reference pictures.
#include <cellform/Cellform.h>
#include <cellform/CurrentMonitorDlg.h>
#include <cellform/SampleFormView.h>
#include <cellform/SetAllCellsDlg.h>
#include <cellform/TavikFileDialog.h>

#include <sampleio/CapNaming.h>
#include <testkit/TempRoot.h>
#include <ui/Commands.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/testing.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the real windows with clicks, keys and commands and checks cell texts, messages and
// pictures. The capillary count is static state shared by the form view and the current monitor,
// so the fixture sets it back to -1 before and after each test; a test that wants 16 capillaries
// must set them before it creates its window. Modal dialogs are answered by wxWidgets test hooks,
// and message boxes through the messages and answers members that come with the base class. Cells
// are addressed as row, column, but points hold column, row.
class SampleWindows : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        CSampleioNaming::SetInstrumentType(kInstrument96);
        CSampleFormView::SetNumSparvexCapillaries(-1);
    }
    void TearDown() override
    {
        CSampleFormView::SetNumSparvexCapillaries(-1);
        GuiTest::TearDown();
    }

    // A form view made by its class name, in a frame that records WM_USER+4.
    CSampleFormView* makeFormView()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "plate", wxPoint(0, 0), wxSize(700, 400));
        // Each change notice is kept as the pair (w, l), so a test can check both that the parent
        // was told and with what values.
        ui::onMessage(frame, WM_TABLE_TEXT_CHANGED, [this](WPARAM w, LPARAM l) {
            parentChanges.emplace_back(int(w), int(l));
            return 0;
        });
        // Creating the view from its class name also checks that the class is registered for
        // creation at run time.
        CObject* made = CRuntimeClass::CreateObject("CSampleFormView");
        auto* view = DYNAMIC_DOWNCAST_TO<CSampleFormView>(made);
        EXPECT_TRUE(view);
        EXPECT_TRUE(view->Create(frame, wxID_ANY, CRect(0, 0, 680, 380)));
        // The view is made directly rather than by a document template, so the fixture itself
        // makes the call that follows creation in MFC.
        view->OnInitialUpdate();
        frame->Show();
        pump();
        return view;
    }

    wxFrame* frame = nullptr;
    std::vector<std::pair<int, int>> parentChanges;
};

// Answers the value dialog with a value and OK, without showing it.
class SetAllCellsAnswer : public wxExpectModalBase<CSetAllCellsDlg, SetAllCellsAnswer> {
public:
    explicit SetAllCellsAnswer(std::string value) : m_value(std::move(value)) { }

protected:
    // The value is put into the dialog's own member, where the code that opened the dialog can
    // find it after OK. The return value serves as the result of ShowModal.
    int OnInvoked(CSetAllCellsDlg* dialog) const override
    {
        dialog->m_value = m_value;
        return wxID_OK;
    }

private:
    std::string m_value;
};

std::vector<std::string> cellTexts(const CTableCtrl& t)
{
    std::vector<std::string> out;
    for (int c = 0; c < t.GetNumColumns(); ++c)
        for (int r = 0; r < t.GetNumRows(); ++r)
            out.push_back(t.GetCellText(r, c));
    return out;
}

} // namespace

TEST_F(SampleWindows, FormViewMapsWellsToCells)
{
    CSampleFormView* view = makeFormView();
    CTableCtrl* table = view->GetSampleListCtrl();
    EXPECT_EQ(table->GetNumColumns(), 12);
    EXPECT_EQ(table->GetNumRows(), 8);
    EXPECT_EQ(table->GetColumnCaption(11), "12");
    EXPECT_EQ(table->GetRowCaption(7), "H");
    EXPECT_EQ(view->GetColLabels().front(), "01");
    EXPECT_EQ(view->GetColLabels().back(), "12");
    // Capillaries run backwards: 95 is A01 in the top left cell, and 0 is H12 at column 11, row 7.
    EXPECT_EQ(view->GetTableRowColFromCapID(95), CPoint(0, 0));
    EXPECT_EQ(view->GetTableRowColFromCapID(0), CPoint(11, 7));
    EXPECT_EQ(CSampleFormView::GetStartCap(), 0);

    // The frame surrounds the table by the template's margins.
    const wxRect frameRect = view->GetFrame()->GetRect();
    CRect t;
    table->GetWindowRect(&t);
    const wxPoint tableTopLeft = view->ScreenToClient(wxPoint(t.left, t.top));
    EXPECT_EQ(tableTopLeft.x - frameRect.x, view->GetFrameMargins().cx);
    // The marker bar keeps its size and stands on the frame's left edge, at its vertical centre.
    wxWindow* marker = view->GetDlgItem(26713);
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->IsShown());
    const wxRect markerRect = marker->GetRect();
    EXPECT_LT(markerRect.height, frameRect.height / 2);
    EXPECT_EQ(markerRect.x, frameRect.x);
    // Halves are compared as doubles with one pixel of slack, since an odd height has no
    // whole-pixel centre.
    EXPECT_NEAR(markerRect.y + markerRect.height / 2.0, frameRect.y + frameRect.height / 2.0, 1.0);
    expectLegible(view);

    // Delete with no selection still tells the parent; with a selection it clears the cells.
    table->SetCellText(2, 3, "x");
    table->SetCellText(4, 3, "y");
    ui::sendCommand(view, 26703);
    EXPECT_EQ(parentChanges, (std::vector<std::pair<int, int>>{{0, 0}}));
    table->Select(2, 3, TRUE);
    ui::sendCommand(view, 200);
    EXPECT_EQ(table->GetCellText(2, 3), "");
    EXPECT_EQ(table->GetCellText(4, 3), "y");

    // Set Selected Cells, answered by the test.
    table->Select(4, 3, TRUE);
    // Selecting adds to what is already selected. Cell (2, 3) is still selected from the step
    // before, so both cells receive "ctrl".
    wxTEST_DIALOG(ui::sendCommand(view, 201), SetAllCellsAnswer("ctrl"));
    EXPECT_EQ(table->GetCellText(4, 3), "ctrl");
    EXPECT_EQ(table->GetCellText(2, 3), "ctrl");
}

TEST_F(SampleWindows, FormViewWithSixteenCapillariesAndViewOnlyMenu)
{
    EXPECT_FALSE(CSampleFormView::SetNumSparvexCapillaries(97)); // more than the plate holds
    EXPECT_FALSE(CSampleFormView::SetNumSparvexCapillaries(0));
    ASSERT_TRUE(CSampleFormView::SetNumSparvexCapillaries(16));
    CSampleFormView* view = makeFormView();
    EXPECT_EQ(view->GetSampleListCtrl()->GetNumColumns(), 2);
    // Sixteen capillaries fill the last two columns' worth of ids, 80 to 95. For 80 the distance
    // from 95 is 15, which is column 1, row 7; 79 lies outside and gives (-1, -1).
    EXPECT_EQ(CSampleFormView::GetStartCap(), 80);
    EXPECT_EQ(view->GetTableRowColFromCapID(80), CPoint(1, 7));
    EXPECT_EQ(view->GetTableRowColFromCapID(79), CPoint(-1, -1));
    expectLegible(view);

    view->SetViewOnlyMode(TRUE);
    // A cell is selected first, so an empty selection cannot be the reason why the menu items are
    // disabled.
    view->GetSampleListCtrl()->Select(0, 0, TRUE);
    std::vector<bool> enabled;
    // The handler notes the state of each item and then answers 200 as if the user had picked it.
    // The parent must still hear of no change.
    ui::setPopupMenuHandler([&](wxMenu& menu, wxPoint) {
        for (std::size_t i = 0; i < menu.GetMenuItemCount(); ++i)
            enabled.push_back(menu.FindItemByPosition(i)->IsEnabled());
        return 200;
    });
    click(view->GetSampleListCtrl()->GetColumn(0), wxPoint(5, 5), 0, wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(enabled, (std::vector<bool>{false, false}));
    key(WXK_DELETE);
    EXPECT_TRUE(parentChanges.empty()); // Delete does nothing in view-only mode
}

TEST_F(SampleWindows, CurrentMonitorShowsChangedValuesOnly)
{
    auto* dlg = new CCurrentMonitorDlg;
    std::vector<WORD> counts(96, 0);
    counts[0] = 255;
    dlg->SetCurrValues(counts.data(), 7); // stored before the window exists
    ASSERT_TRUE(dlg->Create());
    pump();
    CTableCtrl* table = dlg->GetTable();
    // Counts run forwards here, unlike the capillary ids of the form view: entry 0 is the top left
    // cell and entry 95 the bottom right one.
    EXPECT_EQ(table->GetCellText(0, 0), "33.4"); // capillary 0 at row A, column 1
    EXPECT_EQ(table->GetCellText(7, 11), "0.0");
    EXPECT_EQ(dlg->GetDlgItemText(26717), "7");
    const int writes = dlg->cellWrites();
    dlg->SetCurrValues(counts.data(), 8);
    dlg->SetCurrValues(counts.data(), 9);
    // Two updates with the same counts raise the counter by one in total, while the number field
    // still follows to 9.
    EXPECT_EQ(dlg->cellWrites(), writes + 1);
    EXPECT_EQ(dlg->GetDlgItemText(26717), "9");
    dlg->EmptyControls();
    EXPECT_EQ(table->GetCellText(0, 0), "");
    EXPECT_EQ(dlg->GetDlgItemText(26717), "");
    dlg->SetCurrValues(counts.data(), 10);
    // Emptying and refilling add just one more. The same counts must be written again after
    // EmptyControls, or the cells would stay blank.
    EXPECT_EQ(dlg->cellWrites(), writes + 2);
    EXPECT_EQ(table->GetCellText(0, 0), "33.4");

    // Values from 0 to 190 give the cells different readings, so a swapped cell would show in the
    // picture.
    for (int i = 0; i < 96; ++i)
        counts[std::size_t(i)] = WORD(i * 2);
    dlg->SetCurrValues(counts.data(), 1234);
    pump();
    expectLegible(dlg);
    expectMatchesReference(capture(dlg), CORVEX_TEST_DATA "/current_monitor.png");
}

TEST_F(SampleWindows, CurrentMonitorWithSixteenCapillaries)
{
    ASSERT_TRUE(CSampleFormView::SetNumSparvexCapillaries(16));
    auto* dlg = new CCurrentMonitorDlg;
    ASSERT_TRUE(dlg->Create());
    // The caller passes 96 counts even though only 16 are shown; entries from 16 on must be
    // ignored.
    std::vector<WORD> counts(96, 0);
    counts[0] = 10;
    counts[15] = 20;
    counts[16] = 30; // not shown
    dlg->SetCurrValues(counts.data(), 1);
    CTableCtrl* table = dlg->GetTable();
    ASSERT_EQ(table->GetNumColumns(), 2);
    EXPECT_EQ(table->GetCellText(0, 0), "1.3");
    // Entry 15 lands at row 7, column 1, because the table fills column by column with 8 rows
    // each.
    EXPECT_EQ(table->GetCellText(7, 1), "2.6");
    const auto texts = cellTexts(*table);
    // Two columns of 8 rows make 16 cells, and the two with readings leave 14 at "0.0".
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "0.0"), 14);
    expectLegible(dlg);
}

TEST(TavikFileDialog, FiltersBecomeStringListsAndWildcards)
{
    EXPECT_EQ(CTavikFileDialog::FilterStrings("Text file (*.txt)|.txt||"),
              (std::vector<std::string>{"Text file (*.txt)", ".txt", ""}));
    // Only the pattern half is rewritten; the commas and stars inside the label must come through
    // unchanged.
    EXPECT_EQ(CTavikFileDialog::ToWildcard("Text file (*.txt, *.xls, *.csv)|.txt,.xls,.csv||"),
              "Text file (*.txt, *.xls, *.csv)|*.txt;*.xls;*.csv");
    // A single closing bar ends the list just as a double one does, and both pairs are kept.
    EXPECT_EQ(CTavikFileDialog::ToWildcard("A|*.a|B|.b;.c|"), "A|*.a|B|*.b;*.c");
    // Filters longer than any fixed buffer pass whole.
    const std::string longName(600, 'd');
    EXPECT_EQ(CTavikFileDialog::ToWildcard((longName + "|.x||").c_str()), longName + "|*.x");
}

TEST_F(SampleWindows, SampleDialogLayoutsImportAndExport)
{
    testkit::TempRoot root;
    auto* dlg = new CCellform;
    dlg->SetSampleName(95, "first");
    dlg->SetSampleName(0, "last");
    ASSERT_TRUE(dlg->Create());
    pump();
    CTableCtrl* full = dlg->GetFullTable();
    // This table is turned against the form view: its rows are the plate columns 1 to 12 and its
    // columns the letters A to H.
    EXPECT_EQ(full->GetCellText(0, 0), "first"); // A01
    EXPECT_EQ(full->GetCellText(11, 7), "last"); // H12
    expectLegible(dlg);
    expectMatchesReference(capture(dlg), CORVEX_TEST_DATA "/plate_sample_list.png");

    click(dlg->GetDlgItem(26553), wxPoint(5, 5));
    EXPECT_EQ(dlg->GetSizeState(), 1);
    click(dlg->GetDlgItem(26553), wxPoint(5, 5));
    EXPECT_EQ(dlg->GetSizeState(), 2);
    EXPECT_FALSE(dlg->IsOneTable());
    // The second click reaches the last layout, so the button that enlarges the dialog is
    // disabled.
    EXPECT_FALSE(dlg->GetDlgItem(26553)->IsEnabled());
    // Each half has four letter columns: A to D on the left, E to H on the right.
    EXPECT_EQ(dlg->GetHalfTable(1)->GetCellText(11, 3), "last"); // H is column 3 of the right half
    expectLegible(dlg);
    expectMatchesReference(capture(dlg), CORVEX_TEST_DATA "/plate_sample_list_two_tables.png");

    // A forbidden character in plate row F opens the edit in column 1 of the right half.
    dlg->GetHalfTable(1)->SetCellText(2, 1, "a b");
    // Text put into a table does not yet count as a change of the dialog's data; that happens when
    // OK accepts it.
    EXPECT_FALSE(dlg->IsModified());
    ui::sendCommand(dlg, wxID_OK); // nothing: OK is a button
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dlg->GetEventHandler()->ProcessEvent(ok);
    pump();
    // Exactly one message proves that the plain command was ignored and only the button event ran
    // the check.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(
        messages[0].rfind("Sample Names may not contain spaces or any of the following characters:\n", 0),
        0u);
    EXPECT_EQ(dlg->GetHalfTable(1)->GetEditCell(), CPoint(1, 2));
    EXPECT_TRUE(dlg->IsShown());
    dlg->GetHalfTable(1)->GetEditCtrl()->End(true);
    dlg->GetHalfTable(1)->SetCellText(2, 1, "");

    // Import through the file dialog, answered by the test: wells the file leaves out empty.
    const std::string in = (root / "in.txt").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the dialog reads it.
    std::ofstream(in) << "Well,Sample\nB1,second\n";
    wxTEST_DIALOG(click(dlg->GetDlgItem(26550), wxPoint(5, 5)), wxExpectModal<wxFileDialog>(in));
    EXPECT_EQ(dlg->GetHalfTable(0)->GetCellText(0, 1), "second");
    // A01 held "first" until now. An import replaces the whole table instead of adding to it.
    EXPECT_EQ(dlg->GetHalfTable(0)->GetCellText(0, 0), "");
    EXPECT_EQ(dlg->GetInitialLoadDir(), root.path().string() + "/");

    // Export the table as it stands, to a name without extension.
    const std::string out = (root / "out").string();
    wxTEST_DIALOG(click(dlg->GetDlgItem(26551), wxPoint(5, 5)), wxExpectModal<wxFileDialog>(out));
    // The file is found under "out.txt": a save to a name without extension gets the default one.
    // Only B01 is written, as the other wells are empty.
    EXPECT_EQ(testkit::readFile(out + ".txt"), "Well\tSample\r\nB01\tsecond\r\n");

    // Cancel with changes asks first; No keeps the dialog.
    answers = {IDNO};
    dlg->GetEventHandler()->ProcessEvent(*std::make_unique<wxCommandEvent>(wxEVT_BUTTON, wxID_CANCEL));
    EXPECT_EQ(messages.back(), "Are you sure you want to lose your changes?");
    EXPECT_TRUE(dlg->IsShown());
    // The import emptied A01 in the table only; without OK the stored name is still "first".
    EXPECT_EQ(dlg->GetSampleName(95), "first");
}

TEST_F(SampleWindows, NameChecksOnOk)
{
    struct Case {
        const char* name;
        int maxLength;
        const char* message; // empty: accepted
    };
    // The names have 21, 17 and 20 letters. The first breaks the fixed limit of 20, the second
    // passes that but exceeds its path limit of 15 by 2, and the third sits exactly on the limit.
    // 2147483647 leaves the path limit out of play.
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTU", 2147483647,
         "'ABCDEFGHIJKLMNOPQRSTU' is too long. Maximum allowed length is 20 characters."},
        {"ABCDEFGHIJKLMNOPQ", 15,
         "Sample name 'ABCDEFGHIJKLMNOPQ' would create file path with length exceeding the maximum "
         "allowed for Windows NT (260) by 2 character(s)."},
        {"ABCDEFGHIJKLMNOPQRST", 2147483647, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture, so it is emptied for each case; the check below
        // compares it as a whole.
        messages.clear();
        auto* dlg = new CCellform;
        dlg->SetMaxNameLength(c.maxLength);
        ASSERT_TRUE(dlg->Create());
        dlg->GetFullTable()->SetCellText(3, 2, c.name);
        expectLegible(dlg); // a name longer than its cell is cut by the cell, not drawn over its neighbour
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dlg->GetEventHandler()->ProcessEvent(ok);
        if (*c.message) {
            EXPECT_EQ(messages, std::vector<std::string>{c.message});
            EXPECT_TRUE(dlg->IsShown());
        } else {
            EXPECT_TRUE(messages.empty());
            EXPECT_FALSE(dlg->IsShown());
            // Table row 3 is plate column 4 and table column 2 is letter C, so the name belongs to
            // C04, index 95 - 24 - 2 = 69.
            EXPECT_EQ(dlg->GetSampleName(95 - 8 * 3 - 2), c.name);
            EXPECT_TRUE(dlg->IsModified());
        }
        // Destroy only schedules the deletion of a top-level window, so the events are pumped
        // before the next dialog is made.
        dlg->Destroy();
        pump();
    }
}
