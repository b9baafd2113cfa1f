// ObjectPaneJourneyTest.cpp -- the Object Manager pane as a user reaches it in the running program:
// a band clicked on the gel, the pane opened from the Object menu, the band renamed through the
// pane's Rename button and its name dialog, then hidden and shown again with the pane's buttons.
#include "BlotaraJourney.h"

#include <shellwx/CBlotaraImageView.h>

#include <inspector/CInspectorWnd.h>
#include <drawobjwx/CObjectNameDlg.h>
#include <quantwx/InspObjectMgr.h>

#include <wx/listbox.h>
#include <wx/textctrl.h>

namespace {

using M = CBlotaraImageMDI;

class BlotaraObjectPane : public BlotaraJourney {
protected:
    /// A real click in the middle of the enabled item `id` of a pane or dialog.
    template <class Parent>
    void press(Parent* parent, int id)
    {
        wxWindow* item = parent->GetDlgItem(id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->IsEnabled()) << id;
        click(item, {item->GetSize().x / 2, item->GetSize().y / 2});
        pump();
    }
};

} // namespace

TEST_F(BlotaraObjectPane, RenameHideAndShowABandFromThePane)
{
    CBlotaraImageMDI* frame = startOn(copyGelWithObjects("bands"));
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = program.app()->GetMainFrame();
    blotara::DispXCanvas* canvas = frame->ActiveImageView()->GetCanvas();
    MDrawObjectMgr* manager = frame->ActiveObjectManager();

    // Band001 (lane 50, band 60) clicked, then Object > Object Manager.
    click(canvas, at(canvas, 50, 60));
    pump();
    ASSERT_EQ(manager->getSelectedObjects().size(), 1u);
    MDrawObject* band = manager->getSelectedObjects().front();
    ASSERT_EQ(band->getName(), "Band001");
    ASSERT_TRUE(chooseFromMenu(M::ID_OBJECT_MANAGER));
    auto* pane =
        dynamic_cast<InspObjectMgr*>(main->FrameInspector()->FindPane(manager, RUNTIME_CLASS(InspObjectMgr)));
    ASSERT_NE(pane, nullptr) << "the pane opened";
    ASSERT_TRUE(pane->IsShownOnScreen());
    wxArrayInt chosen;
    ASSERT_EQ(pane->Objects()->GetSelections(chosen), 1) << "the pane shows the band chosen on the gel";

    // Rename: the name dialog asks, OK renames the band on the gel and in the list.
    bool asked = false;
    ASSERT_TRUE(whileModal<CObjectNameDlg>([&] { press(pane, InspObjectMgr::IDC_RENAME); },
                                           [&](CObjectNameDlg* dialog) {
                                               asked = true;
                                               auto* edit = dynamic_cast<wxTextCtrl*>(
                                                   dialog->GetDlgItem(IDC_NAME_EDIT));
                                               ASSERT_NE(edit, nullptr);
                                               edit->SetValue("Lane1");
                                               press(dialog, IDOK);
                                           }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(band->getName(), "Lane1");
    EXPECT_NE(pane->Objects()->FindString(MDrawObject::makeObjectKey(band)), wxNOT_FOUND)
        << "the list names it anew";

    // Hide and Show from the pane's buttons.
    press(pane, InspObjectMgr::IDC_HIDE);
    EXPECT_FALSE(band->isVisible()) << "Hide";
    EXPECT_NE(pane->Objects()->FindString("#" + MDrawObject::makeObjectKey(band)), wxNOT_FOUND)
        << "a hidden entry";
    press(pane, InspObjectMgr::IDC_SHOW);
    EXPECT_TRUE(band->isVisible()) << "Show";
}
