// TableCtrlTest.cpp -- the table's selection model, clicks and in-place editing with real input.
#include <cellform/TableCtrl.h>

#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/dialog.h>

#include <string>
#include <vector>

namespace {

// Exercises a table of 8 columns and 6 rows inside a real dialog, using simulated mouse and key
// input. SetUp creates a placeholder window that the table takes over, then records the begin-edit
// and text-changed messages sent to the owner. The tests read the outcome from the selection, the
// open edit cell, the cell texts or a captured picture. Cell calls take row before column, while
// points and the pairs from selected() hold column before row.
class TableCtrlTest : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        owner = new wxDialog(nullptr, wxID_ANY, "table", wxPoint(20, 20), wxSize(520, 320));
        new wxWindow(owner, 4000, wxPoint(10, 10), wxSize(480, 260));
        // The captions are set before Create, so the table has to keep them until its windows
        // exist.
        table = std::make_unique<CTableCtrl>(4000, 8, 6);
        for (int c = 0; c < 8; ++c)
            table->SetColumnCaption(c, std::string(1, char('A' + c)).c_str());
        for (int r = 0; r < 6; ++r)
            table->SetRowCaption(r, std::to_string(r + 1).c_str());
        ASSERT_TRUE(table->Create(owner, TRUE));
        ui::onMessage(owner, WM_TABLE_BEGIN_EDIT, [this](WPARAM, LPARAM) {
            ++beginEdits;
            return 0;
        });
        ui::onMessage(owner, WM_TABLE_TEXT_CHANGED, [this](WPARAM w, LPARAM l) {
            changes.emplace_back(int(w), int(l));
            return 0;
        });
        owner->Show();
        pump();
    }
    void TearDown() override
    {
        // The fixture owns the table object itself, so it is released here, before the base class
        // tears down the rest.
        table.reset();
        GuiTest::TearDown();
    }
    // Centre of a cell in its column window.
    wxPoint cellPoint(int row) const
    {
        // Rows stand at the same height in each column window, so column 0 gives a point that
        // works for the others too.
        const CRect item = table->GetColumn(0)->GetItemRect(row);
        return {item.left + 10, (item.top + item.bottom) / 2};
    }
    std::vector<std::pair<int, int>> selected() const
    {
        // Pairs are gathered column by column from the top; expected lists must use the same
        // order, since they are compared as vectors.
        std::vector<std::pair<int, int>> out;
        for (int c = 0; c < table->GetNumColumns(); ++c)
            for (int r = 0; r < table->GetNumRows(); ++r)
                if (table->IsSelected(r, c))
                    out.emplace_back(c, r);
        return out;
    }

    wxDialog* owner = nullptr;
    std::unique_ptr<CTableCtrl> table;
    int beginEdits = 0;
    std::vector<std::pair<int, int>> changes;
};

} // namespace

TEST_F(TableCtrlTest, LayoutFillsThePlaceholderAndEndsAtTheLastRow)
{
    const CRect initial = table->GetInitialRect();
    // The placeholder at (10, 10) with size 480 by 260 reaches to 490 and 270; the rectangle holds
    // edges, not a size.
    EXPECT_EQ(initial, CRect(10, 10, 490, 270));
    EXPECT_EQ(owner->FindWindow(4000), nullptr); // the placeholder is gone
    const wxRect first = table->GetColumn(0)->GetRect();
    const wxRect last = table->GetColumn(7)->GetRect();
    EXPECT_EQ(first.x, 10 + table->HeaderWidth());
    EXPECT_EQ(last.x + last.width, 490);
    // The width left beside the row header need not divide evenly by 8, so columns may differ by
    // one pixel.
    EXPECT_LE(std::abs(first.width - last.width), 1);
    // The height is that of exactly six rows, so the columns end with the last row and not at the
    // placeholder's bottom.
    EXPECT_EQ(first.height, 6 * table->GetColumn(0)->ItemHeight());
    EXPECT_EQ(table->GetRowHeader(5)->GetRect().GetBottom(), first.GetBottom());
    expectLegible(owner);
}

TEST_F(TableCtrlTest, HeaderClickThenShiftClickSelectsTheRange)
{
    click(table->GetColumnHeader(3), wxPoint(5, 5));
    // Row -1 in the anchor stands for the whole column, here all 6 cells of column 3.
    EXPECT_EQ(table->GetAnchor(), CPoint(3, -1));
    EXPECT_EQ(selected().size(), 6u);
    click(table->GetColumn(5), cellPoint(4), wxMOD_SHIFT);
    // A header anchor counts from row 0, so the range shrinks to rows 0 to 4 of columns 3 to 5,
    // and row 5 of column 3 is no longer selected.
    std::vector<std::pair<int, int>> expected;
    for (int c = 3; c <= 5; ++c)
        for (int r = 0; r <= 4; ++r)
            expected.emplace_back(c, r);
    EXPECT_EQ(selected(), expected);

    // Ctrl-click takes a cell out, and it stays out when Shift grows the region.
    click(table->GetColumn(4), cellPoint(2), wxMOD_CONTROL);
    EXPECT_FALSE(table->IsSelected(2, 4));
    click(table->GetColumn(6), cellPoint(4), wxMOD_SHIFT);
    EXPECT_FALSE(table->IsSelected(2, 4));
    EXPECT_TRUE(table->IsSelected(4, 6));
    // The anchor is still column 3 after the Ctrl-click, so the region is 4 columns by 5 rows,
    // less the one cell taken out.
    EXPECT_EQ(selected().size(), 4u * 5u - 1u);

    // The corner selects the whole table; a click below the last row does nothing.
    click(table->GetCorner(), wxPoint(3, 3));
    EXPECT_EQ(selected().size(), 48u);
    const int below = table->GetColumn(0)->GetClientSize().y + 2;
    EXPECT_EQ(table->GetColumn(0)->HitTest(wxPoint(5, below)), -1);
    expectLegible(owner);
}

TEST_F(TableCtrlTest, EditingWithEnterEscapeAndTab)
{
    table->SetCellText(0, 2, "old");
    click(table->GetColumn(2), cellPoint(0));
    EXPECT_EQ(beginEdits, 1);
    ASSERT_TRUE(table->GetEditCtrl()->IsOpen());
    EXPECT_EQ(table->GetEditCell(), CPoint(2, 0));
    EXPECT_FALSE(table->IsSelected(0, 2)); // the edited cell is not shown selected
    // Typing replaces the old text instead of adding to it, so the cell ends as "new".
    type("new");
    key(WXK_RETURN);
    EXPECT_EQ(table->GetCellText(0, 2), "new");
    ASSERT_TRUE(table->GetEditCtrl()->IsOpen());
    EXPECT_EQ(table->GetEditCell(), CPoint(2, 1)); // Enter goes on in the next row
    ASSERT_FALSE(changes.empty());
    // The message carries the row first and the column second, the reverse of the edit cell's
    // point.
    EXPECT_EQ(changes.front(), std::make_pair(0, 2));

    // Enter has opened an edit in row 1, and it must be closed before that cell gets its new text.
    table->GetEditCtrl()->End(true);
    table->SetCellText(1, 2, "keep");
    table->Edit(1, 2);
    pump();
    type("zzz");
    key(WXK_ESCAPE);
    EXPECT_EQ(table->GetCellText(1, 2), "keep");
    EXPECT_FALSE(table->GetEditCtrl()->IsOpen());
    EXPECT_TRUE(owner->IsShown()); // Escape ended the edit, not the dialog

    table->Edit(3, 7);
    pump();
    key(WXK_TAB);
    EXPECT_EQ(table->GetEditCell(), CPoint(0, 3)); // past the last column: column 0
    // From row 3 the four presses go to 2, 1, 0 and then round to row 5.
    key(WXK_UP);
    key(WXK_UP);
    key(WXK_UP);
    key(WXK_UP);
    EXPECT_EQ(table->GetEditCell(), CPoint(0, 5)); // above the first row: the last
    expectLegible(owner);
}

TEST_F(TableCtrlTest, WithEditingOffAPlainClickSelectsOnlyTheCell)
{
    table->SetEnableEditing(FALSE);
    table->OnClick(FALSE, FALSE, CPoint(-1, -1));
    click(table->GetColumn(1), cellPoint(3));
    // The click leaves just this one cell selected, whatever was selected before.
    EXPECT_EQ(selected(), (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(table->GetAnchor(), CPoint(1, 3));
    EXPECT_FALSE(table->GetEditCtrl()->IsOpen());
    EXPECT_EQ(beginEdits, 0);
    // Tab moves the selection to the next column's same row.
    key(WXK_TAB);
    EXPECT_EQ(selected(), (std::vector<std::pair<int, int>>{{2, 3}}));
    expectLegible(owner);
}

TEST_F(TableCtrlTest, RowColoursAndZeroMeansTheListBackground)
{
    table->SetBckgrColor(1, 0, RGB(255, 0, 0));
    table->SetBckgrColor(3, 0, RGB(0, 0, 0)); // 0: the list's own background, not black
    CTableControlColumn* column = table->GetColumn(0);
    const wxImage picture = capture(column);
    const CRect red = column->GetItemRect(1);
    const CRect plain = column->GetItemRect(3);
    // The probe sits near the right edge, well away from where text would start, and a few pixels
    // inside the border.
    const int x = red.right - 4;
    EXPECT_EQ(picture.GetRed(x, red.top + 4), 255);
    EXPECT_EQ(picture.GetGreen(x, red.top + 4), 0);
    // The background is asked from the column and not written as a fixed colour, since it depends
    // on the desktop theme.
    const wxColour window = column->GetBackgroundColour();
    EXPECT_EQ(picture.GetRed(x, plain.top + 4), window.Red());
    EXPECT_EQ(picture.GetGreen(x, plain.top + 4), window.Green());
    expectLegible(owner);
}

TEST_F(TableCtrlTest, NumbersAndNamesStartThreePixelsIntoTheCell)
{
    // A reading is drawn where a name is, from the cell's left edge.
    table->SetCellText(0, 0, "88.8");
    table->SetCellText(1, 0, "name");
    CTableControlColumn* column = table->GetColumn(0);
    const wxImage picture = capture(column);
    const wxColour window = column->GetBackgroundColour();
    // A number and a word are both tried, so right-aligned numbers would fail here.
    for (int row : {0, 1}) {
        const CRect item = column->GetItemRect(row);
        // If nothing is drawn, first stays -1 and the lower bound below fails.
        int first = -1;
        // The scan goes left to right and skips the outermost pixel, so a cell border is not taken
        // for text. It stops at the first column that holds a differing pixel.
        for (int x = item.left + 1; x < item.right && first < 0; ++x)
            for (int y = item.top + 1; y < item.bottom; ++y)
                if (picture.GetRed(x, y) != window.Red() || picture.GetGreen(x, y) != window.Green()) {
                    first = x;
                    break;
                }
        EXPECT_GE(first, item.left + 3) << "row " << row;
        // The range of 3 to 6 pixels leaves room for the blank space that a font puts before a
        // glyph.
        EXPECT_LE(first, item.left + 6) << "row " << row;
    }
}
