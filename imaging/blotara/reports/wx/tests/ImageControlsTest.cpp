// ImageControlsTest.cpp -- the save-a-copy choice and the rotation dialog's picture buttons.
#include <reportswx/CImageButton.h>
#include <reportswx/RotationPictures.h>
#include <reportswx/CImageSaveDlg.h>

#include <ui/GuiTest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/testing.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Runs the given function on the save dialog in place of its modal loop, so one test can play a
// different user on each pass.
class LookAtSave : public wxExpectModalBase<CImageSaveDlg, LookAtSave> {
public:
    explicit LookAtSave(std::function<int(CImageSaveDlg*)> look) : m_look(std::move(look)) { }

protected:
    int OnInvoked(CImageSaveDlg* dialog) const override { return m_look(dialog); }

private:
    std::function<int(CImageSaveDlg*)> m_look;
};

// A square picture of one colour with a darker frame.
wxBitmap picture(const wxColour& colour)
{
    wxBitmap bitmap(48, 48);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, 48, 48);
    return bitmap;
}

class ImageControls : public ui::testing::GuiTest { };

TEST_F(ImageControls, SaveChoiceHandsThreeOrFiveToTheMainWindow)
{
    std::vector<int> handed;
    // The receiver refers to the local vector, so the former receiver is kept and put back before
    // the vector goes out of scope.
    const auto old = CImageSaveDlg::setChoiceReceiver([&](int mode) { handed.push_back(mode); });
    // Pass 0 leaves the first option alone and pass 1 picks the second, so the modes arrive as 3
    // and then 5. Each pass makes a new dialog, so no choice carries over.
    for (const int second : {0, 1}) {
        CImageSaveDlg dialog(nullptr);
        EXPECT_EQ(dialog.m_nChoice, 0);
        int result = 0;
        wxTEST_DIALOG(
            result = dialog.DoModal(), LookAtSave([&](CImageSaveDlg* d) {
                auto* first = dynamic_cast<wxRadioButton*>(d->GetDlgItem(CImageSaveDlg::IDC_SAVE_COPY));
                EXPECT_TRUE(first && first->GetValue()) << "the first option at the start";
                if (second)
                    dynamic_cast<wxRadioButton*>(d->GetDlgItem(CImageSaveDlg::IDC_SAVE_NAME))->SetValue(true);
                d->Show();
                pump();
                expectLegible(d);
                capture(d);
                // The receiver is called from OnOK; returning wxID_OK alone would close the modal
                // call without handing over a mode.
                d->OnOK();
                return wxID_OK;
            }));
        EXPECT_EQ(result, IDOK);
    }
    EXPECT_EQ(handed, (std::vector<int>{3, 5}));
    CImageSaveDlg::setChoiceReceiver(old);
}

TEST_F(ImageControls, AReleaseOnThePictureShowsItDownUntilTheOwnerSays)
{
    // The names must be the button's window text plus "U" or "D", since that is how the button
    // looks its pictures up.
    ui::setNamedBitmap("LeftU", picture(wxColour(200, 220, 255)));
    ui::setNamedBitmap("LeftD", picture(wxColour(40, 60, 140)));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Rotate", wxPoint(20, 20));
    frame->SetClientSize(200, 120);
    auto* button = new CImageButton;
    ASSERT_TRUE(button->Create(frame, 1300, "Left", CRect(10, 10, 90, 70)));
    EXPECT_EQ(button->IsDown(), 0);
    // The constructor only binds the mouse handler and Create loads nothing, so the owner has to
    // call vSetUp or vSetDown before the button has a picture.
    EXPECT_TRUE(button->GetPictureNames().up.empty()) << "no pictures before the owner's call";
    button->vSetUp();
    frame->Show();
    pump();
    using Pictures = CBitmapButton::Pictures;
    // Lists the names in the order LoadBitmaps takes them, so each expected list reads like the
    // arguments of that call.
    const auto names = [&] {
        const Pictures& p = button->GetPictureNames();
        return std::vector<std::string>{p.up, p.selected, p.focused, p.disabled};
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"LeftU", "LeftD", "LeftU", "LeftU"}));

    // A release outside the top left 36 x 36 pixels leaves the pictures.
    click(button, wxPoint(60, 20));
    pump();
    // The point (60, 20) is on the 80 by 60 button and its y is in range, but its x is past the
    // square, so the handler loads nothing.
    EXPECT_EQ(names(), (std::vector<std::string>{"LeftU", "LeftD", "LeftU", "LeftU"}));
    // One inside shows the down pictures and leaves the down flag.
    click(button, wxPoint(10, 10));
    pump();
    EXPECT_EQ(names(), (std::vector<std::string>{"LeftD", "LeftD", "LeftD", "LeftU"}));
    // A click changes only the pictures. The flag waits for vSetDown, so the owner decides whether
    // the button is latched.
    EXPECT_EQ(button->IsDown(), 0);

    button->vSetDown();
    EXPECT_EQ(button->IsDown(), 1);
    // Disabled, latched or not, the button shows its up picture.
    EXPECT_EQ(button->GetPictureNames().disabled, "LeftU");
    // Disabled while still latched, so the capture shows the up picture with the down flag set.
    button->Disable();
    pump();
    expectLegible(frame);
    capture(frame);
    button->Enable();
    button->vSetUp();
    EXPECT_EQ(button->IsDown(), 0);
    EXPECT_EQ(button->GetPictureNames().disabled, "LeftU");
}

TEST_F(ImageControls, TheEightDirectionButtonsHaveTheirOwnPictures)
{
    reports::registerRotationPictures();
    // Every up and down picture exists at the button's size, and no two of the sixteen are alike:
    // each turn and mirror of the letter, in each look, is told apart.
    std::vector<wxImage> images;
    // Eight texts with two looks each fill the list with sixteen images, up and down alternating,
    // so an index in a failure message leads back to its text and look.
    for (std::string_view text : reports::kRotationButtonTexts)
        for (const char* look : {"U", "D"}) {
            const wxBitmap bitmap = ui::namedBitmap(std::string(text) + look);
            ASSERT_TRUE(bitmap.IsOk()) << text << look;
            EXPECT_EQ(bitmap.GetWidth(), reports::kRotationPictureSize);
            EXPECT_EQ(bitmap.GetHeight(), reports::kRotationPictureSize);
            images.push_back(bitmap.ConvertToImage());
        }
    const auto same = [](const wxImage& a, const wxImage& b) {
        // Three bytes per pixel, for red, green and blue. Only the first image's size is used, so
        // both must have the same dimensions.
        const std::size_t bytes = static_cast<std::size_t>(a.GetWidth() * a.GetHeight() * 3);
        return std::equal(a.GetData(), a.GetData() + bytes, b.GetData());
    };
    // Starting at i + 1 compares each pair once and no image with itself, which makes 16 * 15 / 2
    // = 120 comparisons.
    for (std::size_t i = 0; i < images.size(); ++i)
        for (std::size_t j = i + 1; j < images.size(); ++j)
            EXPECT_FALSE(same(images[i], images[j])) << i << " " << j;

    // The dialog's row of buttons, the second one latched down.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Rotate", wxPoint(20, 20));
    // Eight slots of 56 pixels and a left margin of 8 make 456. The last button starts at 8 + 7 *
    // 56 = 400 and ends at 452, so the whole row fits.
    frame->SetClientSize(8 * 56 + 8, 64);
    std::vector<CImageButton*> buttons;
    for (std::size_t i = 0; i < reports::kRotationButtonTexts.size(); ++i) {
        auto* button = new CImageButton;
        // Each button is 52 wide in a slot of 56, which leaves a gap of 4: the second one runs
        // from 64 to 116.
        const int left = 8 + static_cast<int>(i) * 56;
        ASSERT_TRUE(button->Create(frame, 1300 + static_cast<int>(i),
                                   std::string(reports::kRotationButtonTexts[i]),
                                   CRect(left, 8, left + 52, 60)));
        // Loads the registered pictures by the button's text; without this call the button would
        // have none to draw.
        button->vSetUp();
        buttons.push_back(button);
    }
    buttons[1]->vSetDown();
    // While latched, even the normal picture is the down one, so the button looks pressed without
    // the mouse on it.
    EXPECT_EQ(buttons[1]->GetPictureNames().up, "Rotate90D");
    frame->Show();
    pump();
    expectLegible(frame);
    capture(frame).SaveFile("rotation-buttons.png", wxBITMAP_TYPE_PNG);
}

} // namespace
