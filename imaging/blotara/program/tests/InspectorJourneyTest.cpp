// InspectorJourneyTest.cpp -- the Inspector as a user meets it: Object Attributes shows a band
// clicked on the gel and empties its fields when nothing is selected; the Inspector's close box
// hides it; File > Close of the last image takes the image's panes away and the window out of sight.
#include "BlotaraJourney.h"

#include <shellwx/CBlotaraImageView.h>

#include <inspector/CInspectorWnd.h>
#include <quantwx/InspObjectAttributes.h>

#include <wx/textctrl.h>

namespace {

using M = CBlotaraImageMDI;

class InspectorJourney : public BlotaraJourney { };

TEST_F(InspectorJourney, ObjectAttributesWithNothingSelectedThenTheInspectorClosed)
{
    CBlotaraImageMDI* frame = startOn(copyGelWithObjects("bands"));
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = program.app()->GetMainFrame();
    CInspectorWnd* inspector = main->FrameInspector();
    ASSERT_NE(inspector, nullptr);
    CBlotaraImageView* view = frame->ActiveImageView();
    blotara::DispXCanvas* canvas = view->GetCanvas();
    MDrawObjectMgr* manager = frame->ActiveObjectManager();

    // Object Attributes needs a selection: Band001 clicked, then the command.
    ASSERT_TRUE(chooseFromMenu(M::ID_OBJECT_SELECT));
    click(canvas, at(canvas, 50, 60));
    pump();
    ASSERT_EQ(manager->getSelectedObjects().size(), 1u);
    ASSERT_TRUE(chooseFromMenu(M::ID_OBJECT_ATTRIBUTES));
    pump();
    auto* pane = dynamic_cast<InspObjectAttributes*>(
        inspector->FindPane(manager, RUNTIME_CLASS(InspObjectAttributes)));
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(inspector->IsShown());
    EXPECT_EQ(inspector->m_pCurrentPane, pane);
    EXPECT_EQ(view->m_bInspectorLinked, 1);
    auto* name = dynamic_cast<wxTextCtrl*>(pane->GetDlgItem(InspObjectAttributes::IDC_NAME));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetValue(), "Band001");

    // A click away from every band leaves nothing selected: the pane stays, its fields empty and
    // Set disabled, until a selection gives it an object again.
    click(canvas, at(canvas, 300, 230));
    pump();
    ASSERT_TRUE(manager->getSelectedObjects().empty());
    EXPECT_TRUE(pane->IsShownOnScreen());
    EXPECT_EQ(name->GetValue(), "");
    wxWindow* set = pane->GetDlgItem(InspObjectAttributes::IDC_SET);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->IsShownOnScreen());
    EXPECT_FALSE(set->IsEnabled());
    capture(inspector);
    expectLegible(inspector);

    // The close box hides the Inspector and the pane, which unlinks the image view.
    EXPECT_TRUE(inspector->Close());
    pump();
    EXPECT_FALSE(inspector->IsShown());
    EXPECT_EQ(inspector->m_pCurrentPane, nullptr);
    EXPECT_EQ(view->m_bInspectorLinked, 0);

    // File > Close: the closing image hides its pane and destroys the panes of its objects; with
    // the last window gone the Inspector, now empty, goes out of sight too.
    ASSERT_TRUE(chooseFromMenu(M::ID_OBJECT_MANAGER));
    pump();
    ASSERT_TRUE(inspector->IsShown());
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(chooseFromMenu(M::ID_FILE_CLOSE));
    pump();
    EXPECT_EQ(program.app()->GetMainFrame()->GetActiveChild(), nullptr) << "the image closed";
    EXPECT_EQ(inspector->m_pCurrentPane, nullptr);
    EXPECT_TRUE(inspector->GetChildren().empty()) << "no pane of the closed image is left";
    EXPECT_FALSE(inspector->IsShown()) << "nothing is left for it to show";
}

} // namespace
