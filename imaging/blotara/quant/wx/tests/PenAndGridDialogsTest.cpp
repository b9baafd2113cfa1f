// PenAndGridDialogsTest.cpp -- the Pen Style and Define Grid Cells dialogs under a display, typed
// into and clicked through the X server: what they accept, what they refuse and what they store.
#include "quantwx/CDefineGridCellsDlg.h"
#include "quantwx/CPenStyleDlg.h"

#include <drawobj/MGrid.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/textctrl.h>

#include <optional>
#include <string>

namespace {

// The colour chooser and the grid defaults are static state shared by every dialog in the process,
// so a test that changes them would affect the next one. The two members read the defaults while
// the fixture is constructed, before a test body can set its own, and TearDown writes them back.
class PenAndGridDialogs : public ui::testing::GuiTest {
protected:
    void TearDown() override
    {
        // The colour test installs a lambda that captures loop locals by reference. An empty
        // chooser replaces it here, so nothing can call it once those locals are gone.
        CPenStyleDlg::setColourChooser({});
        MGrid::setDefaultRows(m_rows);
        MGrid::setDefaultColumns(m_columns);
        GuiTest::TearDown();
    }

    /// Replaces the edit's text by typing `text` through the X server.
    void typeInto(CDialog& dialog, int id, const char* text)
    {
        // The cast gives null both for an unknown id and for a control that is not a text field.
        // ASSERT_TRUE then leaves only this helper; the calling test goes on.
        auto* edit = dynamic_cast<wxTextCtrl*>(dialog.GetDlgItem(id));
        ASSERT_TRUE(edit);
        edit->SetFocus();
        // With the whole text selected, the first typed character replaces it. An empty string has
        // no character to do that, so Delete removes the selection instead.
        edit->SelectAll();
        pump();
        if (*text)
            type(text);
        else
            key(WXK_DELETE);
        pump();
    }
    void clickButton(CDialog& dialog, int id)
    {
        wxWindow* button = dialog.GetDlgItem(id);
        ASSERT_TRUE(button);
        click(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
        pump();
    }

private:
    int m_rows = MGrid::defaultRows();
    int m_columns = MGrid::defaultColumns();
};

// The pen dialog shows its colour as the background of the sample control, so reading the
// background reads the sample.
wxColour colourOf(wxWindow* window)
{
    return window->GetBackgroundColour();
}

} // namespace

TEST_F(PenAndGridDialogs, PenStyleRefusesSizesOutsideOneToNineAndStaysOpen)
{
    auto* dialog = new CPenStyleDlg(nullptr);
    dialog->penColor = RGB(200, 30, 30);
    dialog->penSize = 3;
    ASSERT_TRUE(dialog->Create(nullptr));
    pump();
    EXPECT_EQ(dialog->GetTitle(), "Pen Style");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_PEN_SIZE), "3");
    EXPECT_FALSE(dialog->GetDlgItem(IDC_PEN_HELP)->IsShown());
    EXPECT_EQ(colourOf(dialog->GetDlgItem(IDC_PEN_SAMPLE)), wxColour(200, 30, 30));
    expectLegible(dialog);
    capture(dialog);

    // The "1" replaces the selected "3" and the "2" finds the field full, so "12" ends as "1".
    typeInto(*dialog, IDC_PEN_SIZE, "12");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_PEN_SIZE), "1") << "one character only";

    // These texts are set directly instead of typed, so the check made on OK is what meets them.
    // One dialog serves all four, since a refusal leaves it open with penSize still 3.
    const char* refused[] = {"0", "", "-", "x"};
    for (const char* text : refused) {
        messages.clear();
        dialog->SetDlgItemText(IDC_PEN_SIZE, text);
        clickButton(*dialog, IDOK);
        EXPECT_EQ(messages,
                  std::vector<std::string>{"Te pen size must be integers greater than 0 and less than 10!"})
            << '"' << text << '"';
        EXPECT_TRUE(dialog->IsShown());
        EXPECT_EQ(dialog->penSize, 3);
    }
    EXPECT_EQ(dialog->penColor, RGB(200, 30, 30)) << "a refused size keeps the colour";

    // The dialog that refused four times still accepts a good value: 9, the top of the range,
    // closes it and reaches penSize.
    messages.clear();
    typeInto(*dialog, IDC_PEN_SIZE, "9");
    clickButton(*dialog, IDOK);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->penSize, 9);
}

TEST_F(PenAndGridDialogs, PenStyleColourChangesOnlyWithANewChoice)
{
    auto* dialog = new CPenStyleDlg(nullptr);
    dialog->penColor = RGB(0, 128, 0);
    dialog->penSize = 2;
    ASSERT_TRUE(dialog->Create(nullptr));
    pump();

    struct Case {
        std::optional<COLORREF> chosen;
        COLORREF expected;
    };
    // The cases run in order on one dialog, so each starts from the colour the one before left:
    // green stays through the first two and the third turns it blue.
    const Case cases[] = {
        {std::nullopt, RGB(0, 128, 0)}, // cancelled
        {RGB(0, 128, 0), RGB(0, 128, 0)}, // the colour already shown
        {RGB(0, 0, 255), RGB(0, 0, 255)},
    };
    for (const Case& c : cases) {
        // RGB() fills only the low 24 bits, so this start value equals no real colour. If the
        // button never called the chooser, the comparison with `before` would fail.
        COLORREF offered = 0xffffffff;
        CPenStyleDlg::setColourChooser([&](COLORREF initial) {
            offered = initial;
            return c.chosen;
        });
        const COLORREF before = dialog->penColor;
        clickButton(*dialog, IDC_PEN_COLOR);
        EXPECT_EQ(offered, before) << "the dialog opens on the colour shown";
        EXPECT_EQ(dialog->penColor, c.expected);
    }
    EXPECT_EQ(colourOf(dialog->GetDlgItem(IDC_PEN_SAMPLE)), wxColour(0, 0, 255));
    expectLegible(dialog);
    capture(dialog);
    clickButton(*dialog, IDCANCEL);
    EXPECT_EQ(dialog->penSize, 2);
}

TEST_F(PenAndGridDialogs, DefineGridCellsStoresValidDefaultsAndRefusesOthers)
{
    // Two different values show up a dialog that swaps rows and columns.
    MGrid::setDefaultRows(4);
    MGrid::setDefaultColumns(5);
    auto* dialog = new CDefineGridCellsDlg(nullptr);
    ASSERT_TRUE(dialog->Create(nullptr));
    pump();
    EXPECT_EQ(dialog->GetTitle(), "Define Grid Cells");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_GRID_ROWS), "4");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_GRID_COLUMNS), "5");
    expectLegible(dialog);
    capture(dialog);

    typeInto(*dialog, IDC_GRID_ROWS, "1000");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_GRID_ROWS), "100") << "three characters only";

    // Both ends of the accepted range are covered in one go: 999 rows and 1 column.
    typeInto(*dialog, IDC_GRID_ROWS, "999");
    typeInto(*dialog, IDC_GRID_COLUMNS, "1");
    clickButton(*dialog, IDOK);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dialog->result, CDefineGridCellsDlg::kStored);
    EXPECT_EQ(MGrid::defaultRows(), 999);
    EXPECT_EQ(MGrid::defaultColumns(), 1);
    EXPECT_FALSE(dialog->IsShown());

    struct Case {
        const char* rows;
        const char* columns;
    };
    // Each pair has exactly one bad field, so the refusal can be put down to that field: zero, a
    // negative number, letters, or nothing.
    const Case refused[] = {{"0", "3"}, {"3", "-1"}, {"ab", "3"}, {"", "3"}};
    for (const Case& c : refused) {
        // The accepted run above stored 999 and 1. Setting 4 and 5 again gives each refusal known
        // values that must survive it.
        MGrid::setDefaultRows(4);
        MGrid::setDefaultColumns(5);
        messages.clear();
        // Unlike the pen dialog, this one closes on a refusal and reports kRefused, so each case
        // needs a new instance.
        auto* fresh = new CDefineGridCellsDlg(nullptr);
        ASSERT_TRUE(fresh->Create(nullptr));
        pump();
        fresh->SetDlgItemText(IDC_GRID_ROWS, c.rows);
        fresh->SetDlgItemText(IDC_GRID_COLUMNS, c.columns);
        clickButton(*fresh, IDOK);
        EXPECT_EQ(messages,
                  std::vector<std::string>{
                      "Row and column values must be integers greater than 0 and less than 1000!"})
            << c.rows << " x " << c.columns;
        EXPECT_EQ(fresh->result, CDefineGridCellsDlg::kRefused);
        EXPECT_FALSE(fresh->IsShown()) << "the caller opens a fresh dialog";
        EXPECT_EQ(MGrid::defaultRows(), 4);
        EXPECT_EQ(MGrid::defaultColumns(), 5);
    }
}

TEST_F(PenAndGridDialogs, DefineGridCellsCancelReturnsTwoAndKeepsTheDefaults)
{
    MGrid::setDefaultRows(6);
    MGrid::setDefaultColumns(7);
    CDefineGridCellsDlg dialog(nullptr);
    // DoModal blocks in its own event loop, so the cancel has to be queued beforehand; CallAfter
    // runs it once that loop handles events.
    wxTheApp->CallAfter([&dialog] {
        ASSERT_TRUE(dialog.IsModal());
        // The edited row count makes the check meaningful: cancelling has to drop the 12 and leave
        // the default at 6.
        dialog.SetDlgItemText(IDC_GRID_ROWS, "12");
        wxCommandEvent event(wxEVT_BUTTON, wxID_CANCEL);
        event.SetEventObject(&dialog);
        dialog.GetEventHandler()->ProcessEvent(event);
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(dialog.result, CDefineGridCellsDlg::kCancelled);
    EXPECT_EQ(MGrid::defaultRows(), 6);
    EXPECT_EQ(MGrid::defaultColumns(), 7);
}
