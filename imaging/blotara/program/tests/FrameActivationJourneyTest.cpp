// FrameActivationJourneyTest.cpp -- image windows as they open and as the user moves between
// them: a new gel fits its window (Full Size At Startup, the default), and after a tab switch the
// main window's active image view, Image Properties and the Inspector all follow the window the
// user is on.
#include "BlotaraJourney.h"

#include <display/DispXView.h>
#include <inspector/CImagePropertiesWnd.h>
#include <inspector/CInspectorWnd.h>
#include <quantwx/InspObjectMgr.h>
#include <shellwx/CBlotaraImageView.h>

#include <algorithm>
#include <string>

namespace {

class FrameActivation : public BlotaraJourney { };

TEST_F(FrameActivation, ANewGelFitsItsWindowAndTheActiveImageFollowsTheTabs)
{
    CBlotaraImageMDI* first = startOn(copyGelWithObjects("first"));
    ASSERT_NE(first, nullptr);
    CMainFrame* main = program.app()->GetMainFrame();
    ASSERT_TRUE(main->FullSizeAtStartup()) << "the default";

    // The second gel opens into the window at its working size: it fits.
    ASSERT_NE(program.app()->OpenDocumentFile(copyGelWithObjects("second").c_str()), nullptr);
    pump();
    auto* second = dynamic_cast<CBlotaraImageMDI*>(main->GetActiveChild());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    CBlotaraImageView* secondView = second->ActiveImageView();
    blotara::DispXView* display = secondView->GetDisplayView();
    ASSERT_NE(display, nullptr);
    const wxSize client = display->GetClientSize();
    const CPoint far = secondView->GetCanvas()->ImageToWindow(kGelWidth, kGelHeight);
    EXPECT_NE(display->GetZoomFactor(), 1.0) << "not left at the startup magnification";
    EXPECT_LE(far.x, client.x + 1);
    EXPECT_LE(far.y, client.y + 1);
    EXPECT_GE(std::max(double(far.x) / client.x, double(far.y) / client.y), 0.9)
        << "the gel fills the window: " << far.x << " x " << far.y << " of " << client.x << " x " << client.y;
    EXPECT_EQ(main->ActiveImageView(), secondView);

    // Back on the first tab: Shift+F2 and F3 show the first image's file and objects.
    main->MDIActivate(first);
    pump();
    CBlotaraImageView* firstView = first->ActiveImageView();
    EXPECT_EQ(main->ActiveImageView(), firstView) << "the tab the user is on";
    firstView->GetCanvas()->SetFocus();
    pump();
    key(WXK_F2, wxMOD_SHIFT);
    pump();
    ASSERT_NE(main->ImageProperties(), nullptr);
    EXPECT_EQ(main->ImageProperties()->m_pPreparedDoc, first->GetActiveDocument());
    key(WXK_F3);
    pump();
    ASSERT_NE(main->FrameInspector(), nullptr);
    EXPECT_EQ(main->FrameInspector()->m_pCurrentPane,
              main->FrameInspector()->FindPane(first->ActiveObjectManager(), RUNTIME_CLASS(InspObjectMgr)));

    // And the second again: the open Image Properties follows it.
    main->MDIActivate(second);
    pump();
    EXPECT_EQ(main->ActiveImageView(), secondView);
    EXPECT_EQ(main->ImageProperties()->m_pPreparedDoc, second->GetActiveDocument());
    capture(main);
}

} // namespace
