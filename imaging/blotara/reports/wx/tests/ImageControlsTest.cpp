// ImageControlsTest.cpp -- the save-a-copy choice and the rotation dialog's picture buttons.
#include <reports/CImageButton.h>
#include <reports/CImageSaveDlg.h>

#include <ui/GuiTest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/testing.h>

#include <functional>
#include <vector>

namespace {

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
    const auto old = CImageSaveDlg::setChoiceReceiver([&](int mode) { handed.push_back(mode); });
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
    ui::setNamedBitmap("LeftU", picture(wxColour(200, 220, 255)));
    ui::setNamedBitmap("LeftD", picture(wxColour(40, 60, 140)));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Rotate", wxPoint(20, 20));
    frame->SetClientSize(200, 120);
    auto* button = new CImageButton;
    ASSERT_TRUE(button->Create(frame, 1300, "Left", CRect(10, 10, 90, 70)));
    EXPECT_EQ(button->IsDown(), 0);
    EXPECT_TRUE(button->GetPictureNames().up.empty()) << "no pictures before the owner's call";
    button->vSetUp();
    frame->Show();
    pump();
    using Pictures = CBitmapButton::Pictures;
    const auto names = [&] {
        const Pictures& p = button->GetPictureNames();
        return std::vector<std::string>{p.up, p.selected, p.focused, p.disabled};
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"LeftU", "LeftD", "LeftU", "LeftU"}));

    // A release outside the top left 36 x 36 pixels leaves the pictures.
    click(button, wxPoint(60, 20));
    pump();
    EXPECT_EQ(names(), (std::vector<std::string>{"LeftU", "LeftD", "LeftU", "LeftU"}));
    // One inside shows the down pictures and leaves the down flag.
    click(button, wxPoint(10, 10));
    pump();
    EXPECT_EQ(names(), (std::vector<std::string>{"LeftD", "LeftD", "LeftD", "LeftU"}));
    EXPECT_EQ(button->IsDown(), 0);

    button->vSetDown();
    EXPECT_EQ(button->IsDown(), 1);
    // Disabled, latched or not, the button shows its up picture.
    EXPECT_EQ(button->GetPictureNames().disabled, "LeftU");
    button->Disable();
    pump();
    expectLegible(frame);
    capture(frame);
    button->Enable();
    button->vSetUp();
    EXPECT_EQ(button->IsDown(), 0);
    EXPECT_EQ(button->GetPictureNames().disabled, "LeftU");
}

} // namespace
