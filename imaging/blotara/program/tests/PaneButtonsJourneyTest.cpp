// PaneButtonsJourneyTest.cpp -- the tool windows as the image program's buttons and keys drive
// them: the Quantitation bar's Volume Review button over a selected band, and a channel switched
// off with its key while Image Properties shows the file of the channel left on.
#include "BlotaraJourney.h"

#include "../../../imag/tests/GelFixture.h"

#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CZQToolBar.h>

#include <inspector/CImagePropertiesWnd.h>
#include <inspector/CInspectorWnd.h>
#include <imag/DataSet.h>
#include <shell/ImageViewText.h>
#include <quantwx/InspVolumeReview.h>
#include <ui/DialogTemplate.h>

#include <wx/textctrl.h>

namespace {

class PaneButtons : public BlotaraJourney { };

// The button, pressed with a band selected, shows the band's volume statistics in the Inspector
// and stays pressed while they show.
TEST_F(PaneButtons, VolumeReviewButtonShowsTheSelectedBand)
{
    auto* frame = startOn(copyGelWithObjects("bands"));
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = program.app()->GetMainFrame();
    blotara::DispXCanvas* canvas = frame->ActiveImageView()->GetCanvas();
    MDrawObjectMgr* manager = frame->ActiveObjectManager();
    CZQToolBar* bar = main->Bar(CMainFrame::ID_TOGGLE_QUANT_BAR);
    ASSERT_NE(bar, nullptr);
    const int review = ui::wxIdOf(CBlotaraImageMDI::ID_VOLUME_REVIEW);

    main->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    pump();
    EXPECT_FALSE(bar->GetToolEnabled(review)) << "nothing to review without a selection";
    click(canvas, at(canvas, 50, 60));
    pump();
    ASSERT_EQ(manager->getSelectedObjects().size(), 1u) << "the click selects Band001";
    main->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    pump();
    ASSERT_TRUE(bar->GetToolEnabled(review)) << "the button is live over a selected band";

    // What a click on the button sends.
    wxCommandEvent press(wxEVT_TOOL, review);
    press.SetEventObject(bar);
    press.SetInt(1);
    bar->ProcessWindowEvent(press);
    pump();
    CInspectorWnd* inspector = main->FrameInspector();
    ASSERT_NE(inspector, nullptr);
    EXPECT_TRUE(inspector->IsShownOnScreen()) << "the Inspector comes up";
    CView* pane = inspector->FindPane(manager, RUNTIME_CLASS(InspVolumeReview));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(inspector->m_pCurrentPane, pane) << "with the Volume Review pane";
    EXPECT_TRUE(pane->IsShownOnScreen());
    main->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    pump();
    EXPECT_TRUE(bar->GetToolState(review)) << "the button shows the pane it opened";
    capture(inspector);
}

// Side by side, Ctrl+1 switches channel 1 off; Image Properties, open on File Info, then shows channel 2's file.
TEST_F(PaneButtons, ChannelKeyRefreshesImageProperties)
{
    const fs::path folder = m_root / "sets";
    fs::create_directories(folder);
    const std::string ds = (folder / "Pair.DS").string();
    ASSERT_EQ(CreateDSFile(ds.c_str(), 7), 1);
    const fs::path dir = folder / "Pair.DIR";
    geltest::Gel gel;
    gel.width = 160;
    gel.height = 120;
    geltest::write(dir / "SEP1.GEL", gel);
    gel.width = 200;
    geltest::write(dir / "SEP2.GEL", gel);
    setSepChannelCount(ds.c_str(), 2);
    setSepChannelName(ds.c_str(), 1);
    setSepChannelName(ds.c_str(), 2);

    auto* frame = startOn(ds);
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = program.app()->GetMainFrame();
    ASSERT_TRUE(choose(frame->ActiveImageView()->GetCanvas(), "&Side by Side"));
    ASSERT_EQ(frame->m_nArrangement, blotara::kArrangementSideBySide);
    frame->ActiveImageView()->GetCanvas()->SetFocus();
    pump();
    key(WXK_F2, wxMOD_SHIFT);
    pump();
    CImagePropertiesWnd* properties = main->ImageProperties();
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(properties->IsShown()) << "Shift+F2 shows Image Properties";
    const auto shownWidth = [properties]() -> std::string {
        const std::function<wxWindow*(wxWindow*)> find = [&find](wxWindow* w) -> wxWindow* {
            for (wxWindow* child : w->GetChildren()) {
                if (child->GetId() == ui::wxIdOf(1001) && child->IsShownOnScreen())
                    return child;
                if (wxWindow* found = find(child))
                    return found;
            }
            return nullptr;
        };
        auto* edit = dynamic_cast<wxTextCtrl*>(find(properties));
        return edit ? edit->GetValue().utf8_string() : "(no width box)";
    };
    const std::string first = shownWidth();

    frame->ActiveImageView()->GetCanvas()->SetFocus();
    pump();
    key('1', wxMOD_CONTROL);
    pump();
    EXPECT_TRUE(properties->IsShown());
    EXPECT_EQ(shownWidth(), "200") << "after channel 1 went off, Image Properties shows channel 2 (it showed "
                                   << first << ")";
    capture(properties);
}

} // namespace
