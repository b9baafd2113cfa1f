// FontDialogTest.cpp -- CLogFont::bEdit through the font dialog: confirmed and cancelled.
#include <ui/FontDialog.h>
#include <ui/GuiTest.h>
#include <ui/LogFont.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/spinctrl.h>

namespace {

using FontDialog = ui::testing::GuiTest;

// Runs `answer` on the font dialog once it shows modally.
template <typename Answer>
void whenShown(Answer answer)
{
    // Has to be called before bEdit, which does not return until the dialog closes. The queued
    // call runs from the dialog's own modal event loop, and `answer` is copied because whenShown
    // has returned by then.
    wxTheApp->CallAfter([answer] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<CFontDialog*>(w); dialog && dialog->IsModal()) {
                answer(*dialog);
                return;
            }
        ADD_FAILURE() << "no font dialog shown";
    });
}

void press(CFontDialog& dialog, int id)
{
    // Sends the button event straight to the dialog and handles it before returning, so no pointer
    // or focus is involved; the id alone chooses between OK and Cancel.
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(event);
}

TEST_F(FontDialog, EditTakesStyleSizeColourAndEffects)
{
    // Sizes are in tenths of a point: 120 shows as 12.0 in the size control, and the 14.5 entered
    // below comes back as 145.
    CLogFont font(120, "Arial", 0);
    font.lfItalic = 1;
    font.m_color = RGB(0, 0, 255);
    whenShown([](CFontDialog& d) {
        EXPECT_EQ(d.styleChoice()->GetStringSelection(), "Italic");
        EXPECT_DOUBLE_EQ(d.sizeControl()->GetValue(), 12.0);
        EXPECT_EQ(d.colourControl()->GetColour(), wxColour(0, 0, 255));
        EXPECT_TRUE(d.underlineControl()->IsShown());
        d.styleChoice()->SetStringSelection("Bold Italic");
        d.sizeControl()->SetValue(14.5);
        d.colourControl()->SetColour(wxColour(255, 0, 0));
        d.underlineControl()->SetValue(true);
        d.strikeOutControl()->SetValue(true);
        press(d, wxID_OK);
    });
    ASSERT_EQ(font.bEdit(nullptr, 0), 1);
    EXPECT_EQ(font.m_pointSize, 145);
    // After OK the height is 14, not the 19 pixels that 14.5 points would take at 96 dpi.
    EXPECT_EQ(font.lfHeight, 14);
    // "Bold Italic" sets two fields, weight 700 here and the italic flag below.
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfUnderline, 1);
    EXPECT_EQ(font.lfStrikeOut, 1);
    EXPECT_EQ(font.m_color, RGB(255, 0, 0));
}

TEST_F(FontDialog, CancelKeepsTheRecordWithItsScreenHeight)
{
    CLogFont font(120, "Arial", 0);
    const CLogFont before = font;
    whenShown([](CFontDialog& d) { press(d, wxID_CANCEL); });
    EXPECT_EQ(font.bEdit(nullptr, 0), 0);
    // Cancel still changes this one field: 12 * 96 / 72 = 16.
    EXPECT_EQ(font.lfHeight, 16); // 12 points on a 96 dpi screen
    // Puts the old height back so that comparing whole records shows that nothing else changed.
    font.lfHeight = before.lfHeight;
    EXPECT_EQ(font, before);
}

} // namespace
