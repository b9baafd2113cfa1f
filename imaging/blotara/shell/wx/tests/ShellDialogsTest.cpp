// ShellDialogsTest.cpp -- the toolbar configuration and impulse filter dialogs, and the embossed
// look of disabled menu images.
#include <shellwx/CMainFrame.h>
#include <shellwx/CToolbarConfigDlg.h>
#include <shellwx/DrawEmbossed.h>
#include <chromewx/ToolbarArt.h>

#include <ui/GuiTest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/testing.h>

#include <functional>

namespace {

// Looks at a dialog while it is up, then answers.
template <class Dialog>
class Inspect : public wxExpectModalBase<Dialog, Inspect<Dialog>> {
public:
    // The look runs in place of the modal loop, and the number it returns becomes the dialog's
    // modal result.
    Inspect(std::function<int(Dialog*)> look) : m_look(std::move(look)) { }

protected:
    int OnInvoked(Dialog* dialog) const override { return m_look(dialog); }

private:
    std::function<int(Dialog*)> m_look;
};

// A control that is missing or of another class reads as off, so an expectation of true also
// proves that the button exists.
bool radioOn(CDialog* dialog, int id)
{
    auto* button = dynamic_cast<wxRadioButton*>(dialog->GetDlgItem(id));
    return button && button->GetValue();
}

bool checked(CDialog* dialog, int id)
{
    auto* box = dynamic_cast<wxCheckBox*>(dialog->GetDlgItem(id));
    return box && box->GetValue();
}

class ShellDialogsTest : public ui::testing::GuiTest { };

TEST_F(ShellDialogsTest, ToolbarConfigurationShowsTheCallersState)
{
    using C = CToolbarConfigDlg;
    C dialog;
    // -1 stands for no button pressed in a radio group, so the caller has to set both groups
    // before showing the dialog.
    EXPECT_EQ(dialog.m_toolTips, -1);
    EXPECT_EQ(dialog.m_colourButtons, -1);
    dialog.m_showMain = 1;
    dialog.m_showGraph = 1;
    // Radio fields hold the index of the pressed button, counted from 0. Tips 0 is therefore Show,
    // and colour buttons 1 is Black and White, not a yes to colour.
    dialog.m_toolTips = 0;
    dialog.m_colourButtons = 1;
    int result = 0;
    wxTEST_DIALOG(result = dialog.DoModal(), Inspect<C>([&](C* d) {
                      EXPECT_EQ(d->GetTitle(), "ToolBar Configuration");
                      EXPECT_TRUE(checked(d, C::IDC_SHOW_MAIN));
                      EXPECT_FALSE(checked(d, C::IDC_SHOW_IMAGE));
                      EXPECT_TRUE(checked(d, C::IDC_SHOW_GRAPH));
                      EXPECT_TRUE(radioOn(d, C::IDC_TIPS_SHOW));
                      EXPECT_TRUE(radioOn(d, C::IDC_BLACK_WHITE));
                      EXPECT_FALSE(d->GetDlgItem(C::IDC_SAVE_POSITIONS)->IsShown());
                      // The user hides the tips and ticks Multichannel.
                      dynamic_cast<wxRadioButton*>(d->GetDlgItem(C::IDC_TIPS_HIDE))->SetValue(true);
                      // SetValue changes the control alone; the dialog's field follows when
                      // UpdateData runs below.
                      dynamic_cast<wxCheckBox*>(d->GetDlgItem(C::IDC_SHOW_MULTICHANNEL))->SetValue(true);
                      // The modal hook answers before the dialog would appear, so it is shown by
                      // hand for the legibility check and the picture, then hidden again.
                      d->Show();
                      pump();
                      expectLegible(d);
                      capture(d);
                      d->Hide();
                      // No OK button is pressed here, so the controls are copied into the fields
                      // by hand; without this the checks after the dialog would see the caller's
                      // old values.
                      EXPECT_TRUE(d->UpdateData(TRUE));
                      return wxID_OK;
                  }));
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_toolTips, 1);
    EXPECT_EQ(dialog.m_colourButtons, 1);
    EXPECT_EQ(dialog.m_showMultichannel, 1);
    EXPECT_EQ(dialog.m_showImage, 0);
}

TEST_F(ShellDialogsTest, ImpulseFilterWeightFollowsTheButtons)
{
    // The dialogs below are made without a pointer to the frame, yet their weight is read from it,
    // so it is made the top window first.
    auto* frame = new CMainFrame;
    wxTheApp->SetTopWindow(frame);
    struct Case {
        int button; // 0: none pressed
        int answer;
        double weight;
    };
    // The weight is written when the dialog opens and at every press, not on OK: opening alone
    // gives 0.55 even when cancelled, and Low followed by Cancel leaves 0.75.
    const Case cases[] = {{0, wxID_CANCEL, 0.55},
                          {CImpulseFilterDlg::IDC_LOW, wxID_OK, 0.75},
                          {CImpulseFilterDlg::IDC_MEDIUM, wxID_OK, 0.6},
                          {CImpulseFilterDlg::IDC_LOW, wxID_CANCEL, 0.75}};
    for (const Case& c : cases) {
        // A value that no case expects, so a weight left over from the previous case cannot pass.
        frame->SetImpulseFilterWeight(0.1);
        CImpulseFilterDlg dialog;
        wxTEST_DIALOG(dialog.DoModal(), Inspect<CImpulseFilterDlg>([&](CImpulseFilterDlg* d) {
                          EXPECT_TRUE(radioOn(d, CImpulseFilterDlg::IDC_HIGH));
                          if (c.button) {
                              auto* radio = dynamic_cast<wxRadioButton*>(d->GetDlgItem(c.button));
                              // Setting the value from code sends no event, so the press that the
                              // dialog's handler waits for is sent separately.
                              radio->SetValue(true);
                              wxCommandEvent press(wxEVT_RADIOBUTTON, radio->GetId());
                              press.SetEventObject(radio);
                              radio->ProcessWindowEvent(press);
                          }
                          return c.answer;
                      }));
        EXPECT_DOUBLE_EQ(frame->ImpulseFilterWeight(), c.weight) << c.button;
    }
    frame->Destroy();
    pump();
}

TEST_F(ShellDialogsTest, EmbossedImageIsHighlightBelowRightAndShadowOnTop)
{
    // A 3 x 2 image: black, red and transparent on top; white, black, black below.
    wxImage image(3, 2);
    // Starts with every pixel opaque; just the top right one is made transparent below.
    image.InitAlpha();
    image.SetRGB(0, 0, 0, 0, 0);
    image.SetRGB(1, 0, 255, 0, 0);
    image.SetAlpha(2, 0, 0);
    image.SetRGB(0, 1, 255, 255, 255);
    image.SetRGB(1, 1, 0, 0, 0);
    image.SetRGB(2, 1, 0, 0, 0);
    const wxColour highlight(250, 250, 250);
    const wxColour shadow(100, 100, 100);
    const wxColour ground(10, 20, 30);

    // The result is one pixel larger than the image each way, 4 x 3 from (1, 1), which leaves row
    // 0 and columns 0 and 5 of the target untouched.
    wxImage target(6, 4);
    target.SetRGB(wxRect(0, 0, 6, 4), ground.Red(), ground.Green(), ground.Blue());
    blotara::DrawEmbossed(target, image, 1, 1, false, highlight, shadow);
    const auto at = [&](int x, int y) {
        return wxColour(target.GetRed(x, y), target.GetGreen(x, y), target.GetBlue(x, y));
    };
    // Rows of the result from (1, 1), four wide and three high.
    const wxColour G = ground, H = highlight, S = shadow;
    // Black and red leave a shadow in place and a highlight one pixel down and right; white and
    // transparent leave nothing. The shadow is drawn over the highlight: the top left black
    // pixel's highlight falls on the centre black pixel's shadow and is lost, while the lower two
    // black pixels' highlights show in the last row.
    const wxColour expected[3][4] = {{S, S, G, G}, {G, S, S, G}, {G, G, H, H}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(at(1 + x, 1 + y), expected[y][x]) << x << "," << y;
    // Nothing outside the image plus its one-pixel highlight edge changes.
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(at(x, 0), ground);
    EXPECT_EQ(at(5, 3), ground);

    // With the colour flag the red pixel keeps its bits: (target ^ brush) & source ^ brush.
    wxImage colour(6, 4);
    colour.SetRGB(wxRect(0, 0, 6, 4), ground.Red(), ground.Green(), ground.Blue());
    blotara::DrawEmbossed(colour, image, 1, 1, true, highlight, shadow);
    // Target (2, 1) is the red source pixel. In red, 10 ^ 100 = 110, kept whole by 255, and ^ 100
    // gives back the ground's 10; in green and blue the source is 0, so the shadow's 100 stands.
    EXPECT_EQ(wxColour(colour.GetRed(2, 1), colour.GetGreen(2, 1), colour.GetBlue(2, 1)),
              wxColour(((ground.Red() ^ 100) & 255) ^ 100, 100, 100));

    // Drawing at the edge leaves out what falls outside.
    wxImage small(2, 2);
    // Placed at (1, 1) in a 2 x 2 target, just the image's top left pixel lands inside, and its
    // highlight at (2, 2) is already outside.
    blotara::DrawEmbossed(small, image, 1, 1, false, highlight, shadow);
    EXPECT_EQ(wxColour(small.GetRed(1, 1), small.GetGreen(1, 1), small.GetBlue(1, 1)), shadow);
}

TEST_F(ShellDialogsTest, EveryStripHoldsOneImagePerButton)
{
    struct Strip {
        int id;
        int images;
    };
    // Pairs of bitmap id and button count. Buttons are 16 wide and 15 high, so strip 150 with its
    // 10 images must measure 160 x 15.
    const Strip strips[] = {{145, 7}, {149, 7},  {150, 10}, {151, 10}, {152, 11}, {153, 11},
                            {154, 9}, {155, 9},  {156, 3},  {157, 3},  {188, 6},  {190, 6},
                            {210, 7}, {211, 11}, {212, 10}, {213, 9},  {214, 3}};
    for (const Strip& s : strips) {
        const wxBitmap strip = blotara::LoadToolbarBitmap(s.id);
        ASSERT_TRUE(strip.IsOk()) << s.id;
        EXPECT_EQ(strip.GetWidth(), 16 * s.images) << s.id;
        EXPECT_EQ(strip.GetHeight(), 15) << s.id;
    }
    // An id without a strip gives an invalid bitmap rather than a failure. Images within a strip
    // count from 0, so 2 is the last of strip 214's three and 3 is refused.
    EXPECT_FALSE(blotara::LoadToolbarBitmap(146).IsOk());
    EXPECT_FALSE(blotara::ToolbarImage(214, 3).IsOk());
    EXPECT_TRUE(blotara::ToolbarImage(214, 2).IsOk());
}

} // namespace
