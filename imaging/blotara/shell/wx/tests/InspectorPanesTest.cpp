// InspectorPanesTest.cpp -- the program's Inspector and Image Properties windows: the pane table
// in its order, the windows placed beside the first image, the information panes following the
// active image and going with it.
#include "../../../../imag/tests/GelFixture.h"

#include <shellwx/CBlotaraApp.h>
#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CMainFrame.h>
#include <shellwx/InspImageHistory.h>
#include <shellwx/InspImageInfoPanes.h>

#include <inspector/CImagePropertiesWnd.h>
#include <inspector/CInspectorWnd.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quantwx/InspBackgroundCorrection.h>
#include <quantwx/InspObjectAttributes.h>
#include <quantwx/InspObjectMgr.h>
#include <quantwx/InspSpotFinder.h>
#include <quantwx/InspVolumeReport.h>
#include <quantwx/InspVolumeReview.h>
#include <reportswx/VolumeReportPrint.h>
#include <shell/CBlotaraImageDoc.h>

#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>

#include <wx/weakref.h>

#include <string>

namespace {

// Supplies the tests with image files on disk and with a way to bring an image to the front. Each
// test starts its own CBlotaraApp, opens files written by gel(), switches between them with
// activate(), and then reads the main frame's two pane windows or its lookups. Activation is what
// drives the panes, so the order of the activate() calls decides which image the later checks
// expect.
class InspectorPanes : public ui::testing::GuiTest {
protected:
    // Writes a 64 by 40 image under the test's own root and returns its path. Two images of one
    // test need different names, or the second would overwrite the first.
    std::string gel(const char* name)
    {
        geltest::Gel g;
        g.width = 64;
        g.height = 40;
        const std::string path = (m_root / name).string();
        geltest::write(path, g);
        return path;
    }

    // Returns the image view of the frame that is active after the switch, or null when that frame
    // or its active view is of another kind. Events are pumped before the active child is read, so
    // that work queued by the activation has run. The view's image 0 is then activated as well,
    // because activating the frame is only the first half of the step.
    CBlotaraImageView* activate(CMainFrame* main, CDocument* doc)
    {
        main->ActivateDocumentFrame(doc);
        pump();
        auto* frame = dynamic_cast<CBlotaraImageMDI*>(main->GetActiveChild());
        auto* view = frame ? dynamic_cast<CBlotaraImageView*>(frame->GetActiveView()) : nullptr;
        if (view != nullptr)
            view->ActivateViewImage(0);
        return view;
    }

    // As a fixture member it outlives the test body, so the files remain while the application has
    // them open.
    testkit::TempRoot m_root;
};

TEST_F(InspectorPanes, TheMainFrameRegistersBothTablesInTheirOrder)
{
    CBlotaraApp app;
    ASSERT_TRUE(app.InitInstance(""));
    app.DestroySplash();
    CMainFrame* main = app.GetMainFrame();
    ASSERT_NE(main, nullptr);

    // Title, template, and the class of the panes the program has; the others keep their rows.
    struct Row {
        const char* title;
        unsigned id;
        // Null leaves the document class of the row unchecked.
        const CRuntimeClass* doc;
        // Null means the row must hold one of the main frame's slot classes instead of a
        // particular pane.
        const CRuntimeClass* pane;
    };
    const CRuntimeClass* image = RUNTIME_CLASS(CBlotaraImageDoc);
    const CRuntimeClass* objects = RUNTIME_CLASS(BLOTARA41MDrawObjectMgr);
    const Row inspector[] = {
        {"Image File Info", 2141, image, RUNTIME_CLASS(InspImageFile)},
        {"Image Scan Info", 2139, image, RUNTIME_CLASS(InspImageScan)},
        {"History", 9603, image, RUNTIME_CLASS(InspImageHistory)},
        {"Image Lab Info", 2140, image, RUNTIME_CLASS(InspImageLab)},
        {"Area Review", 1001, nullptr, nullptr},
        {"Slope Integration", 1000, nullptr, nullptr},
        {"Graph Info", 1002, nullptr, nullptr},
        {"Axis Attributes", 1003, nullptr, nullptr},
        {"Line Attributes", 1004, nullptr, nullptr},
        {"Area Report", 1005, nullptr, nullptr},
        {"Object Attributes", 1133, objects, RUNTIME_CLASS(InspObjectAttributes)},
        {"Volume Review", 140, objects, RUNTIME_CLASS(InspVolumeReview)},
        {"Object Manager", 1134, objects, RUNTIME_CLASS(InspObjectMgr)},
        {"Volume Report", 137, objects, RUNTIME_CLASS(InspVolumeReport)},
        {"Background Correction", 142, objects, RUNTIME_CLASS(InspBackgroundCorrection)},
        {"Spot Finder", 136, objects, RUNTIME_CLASS(InspSpotFinder)},
    };
    // Fatal on purpose: the loop below indexes the sixteen expected rows and the registered ones
    // with the same number.
    ASSERT_EQ(main->FrameInspector()->paneCount(), 16);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(inspector[i].title);
        const InspectorPaneInfo* info = main->FrameInspector()->paneInfo(i);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->m_strTitle, inspector[i].title);
        EXPECT_EQ(info->m_nDialogId, inspector[i].id);
        if (inspector[i].doc != nullptr) {
            EXPECT_EQ(info->m_pDocClass, inspector[i].doc);
        }
        if (inspector[i].pane != nullptr) {
            EXPECT_EQ(info->m_pPaneClass, inspector[i].pane);
        } else {
            // A slot still needs a runtime class of its own; the class name is printed when the
            // check fails.
            EXPECT_TRUE(CMainFrame::IsPaneSlot(info->m_pPaneClass)) << info->m_pPaneClass->m_lpszClassName;
        }
    }
    // Image Properties takes the first three Inspector rows in the same order (file, scan,
    // history), so the index i serves both tables.
    ASSERT_EQ(main->ImageProperties()->paneCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(main->ImageProperties()->paneInfo(i)->m_pPaneClass, inspector[i].pane);
        EXPECT_EQ(main->ImageProperties()->paneInfo(i)->m_nDialogId, inspector[i].id);
    }
    // Close(true) cannot be vetoed. The pump lets the pending deletion of the frame run while the
    // application object still exists.
    main->Close(true);
    pump();
}

TEST_F(InspectorPanes, TheActiveImageTakesTheInformationPanesAndTheyGoWithIt)
{
    const std::string first = gel("First.gel");
    const std::string second = gel("Second.gel");
    CBlotaraApp app;
    ASSERT_TRUE(app.InitInstance(""));
    app.DestroySplash();
    CMainFrame* main = app.GetMainFrame();
    ASSERT_NE(main, nullptr);
    // The size is fixed before the first image opens, because opening it places the two windows
    // that are measured below.
    main->SetSize(0, 0, 1100, 800);
    pump();
    CDocument* a = app.OpenDocumentFile(first.c_str());
    ASSERT_NE(a, nullptr);
    pump();

    // The first image frame puts the Inspector against the client area's right edge and Image
    // Properties against the main window's, both at one height below the bars.
    const wxRect inspector = main->FrameInspector()->GetScreenRect();
    const wxRect properties = main->ImageProperties()->GetScreenRect();
    const wxPoint clientOrigin = main->ClientToScreen(wxPoint(0, 0));
    // GetRight() is the last pixel inside a rectangle, so one is added to compare it with an edge:
    // a window at x 700 and 400 wide has 1099 there and ends at 1100. The next check compares two
    // such values and needs no correction.
    EXPECT_EQ(inspector.GetRight() + 1, clientOrigin.x + main->GetClientSize().x);
    EXPECT_EQ(properties.GetRight(), main->GetScreenRect().GetRight());
    EXPECT_EQ(inspector.y, properties.y);
    EXPECT_GT(inspector.y, clientOrigin.y);

    CBlotaraImageView* viewA = activate(main, a);
    ASSERT_NE(viewA, nullptr);
    main->ShowImageProperties();
    pump();
    CImagePropertiesWnd* props = main->ImageProperties();
    ASSERT_TRUE(props->IsShown());
    // Panes are looked up by document and class together, so each image has its own pane of the
    // same kind.
    CView* paneA = props->FindPane(a, RUNTIME_CLASS(InspImageFile));
    ASSERT_NE(paneA, nullptr);
    EXPECT_EQ(props->m_pCurrentPane, paneA);

    // The second image brings the same kind of pane for itself; the History tab then follows the
    // first image back.
    CDocument* b = app.OpenDocumentFile(second.c_str());
    ASSERT_NE(b, nullptr);
    ASSERT_NE(activate(main, b), nullptr);
    CView* paneB = props->FindPane(b, RUNTIME_CLASS(InspImageFile));
    ASSERT_NE(paneB, nullptr);
    EXPECT_EQ(props->m_pCurrentPane, paneB);
    // Tab 2 is the third row, History. The selected kind of pane now differs from the one the
    // first image had when it was last active.
    props->OnSelChangeTab(2);
    EXPECT_EQ(props->m_pCurrentPane, props->FindPane(b, RUNTIME_CLASS(InspImageHistory)));
    ASSERT_NE(activate(main, a), nullptr);
    CView* historyA = props->FindPane(a, RUNTIME_CLASS(InspImageHistory));
    ASSERT_NE(historyA, nullptr);
    // The window keeps the selected tab, not the pane last seen for the image: the first image
    // showed its file pane before and now comes back with its history.
    EXPECT_EQ(props->m_pCurrentPane, historyA);

    // An Inspector showing an image pane follows the active image too.
    main->FrameInspector()->Show();
    // The Inspector gets the first image's scan pane explicitly; the second image's is never asked
    // for, so finding it after the switch shows that activation made it.
    main->FrameInspector()->PreparePane(a, RUNTIME_CLASS(InspImageScan));
    main->FrameInspector()->ShowPane(a, RUNTIME_CLASS(InspImageScan));
    ASSERT_NE(activate(main, b), nullptr);
    CView* scanB = main->FrameInspector()->FindPane(b, RUNTIME_CLASS(InspImageScan));
    ASSERT_NE(scanB, nullptr);
    EXPECT_EQ(main->FrameInspector()->m_pCurrentPane, scanB);
    pump();
    capture(main->ImageProperties());
    expectLegible(main->ImageProperties());

    // Closing an image destroys every pane made for it and leaves neither window holding one.
    wxWeakRef<wxWindow> goneFile(dynamic_cast<wxWindow*>(paneB));
    wxWeakRef<wxWindow> goneScan(dynamic_cast<wxWindow*>(scanB));
    ASSERT_TRUE(goneFile && goneScan);
    // The second image was activated last, so the active child is its frame.
    auto* frameB = dynamic_cast<CBlotaraImageMDI*>(main->GetActiveChild());
    ASSERT_NE(frameB, nullptr);
    frameB->Close(true);
    pump();
    EXPECT_FALSE(goneFile);
    EXPECT_FALSE(goneScan);
    // The first image, active again, takes the Inspector's image pane back.
    CView* current = main->FrameInspector()->m_pCurrentPane;
    // Either outcome is accepted, no pane at all or the first image's scan pane; what may not
    // remain is a pane of the closed image.
    EXPECT_TRUE(current == nullptr ||
                current == main->FrameInspector()->FindPane(a, RUNTIME_CLASS(InspImageScan)));
    EXPECT_NE(props->m_pCurrentPane, paneB);
    main->Close(true);
    pump();
}

// The second image is active throughout, so asking about the first one's manager tells a real
// lookup from a fallback to the active image.
TEST_F(InspectorPanes, TheVolumeReportDescribesTheImageOfItsManager)
{
    const std::string first = gel("First.gel");
    const std::string second = gel("Second.gel");
    CBlotaraApp app;
    ASSERT_TRUE(app.InitInstance(""));
    app.DestroySplash();
    CMainFrame* main = app.GetMainFrame();
    auto* a = dynamic_cast<CBlotaraImageDoc*>(app.OpenDocumentFile(first.c_str()));
    ASSERT_NE(a, nullptr);
    CBlotaraImageView* viewA = activate(main, a);
    auto* b = dynamic_cast<CBlotaraImageDoc*>(app.OpenDocumentFile(second.c_str()));
    ASSERT_NE(b, nullptr);
    CBlotaraImageView* viewB = activate(main, b);
    ASSERT_TRUE(viewA && viewB && a->MergedManager() && b->MergedManager());
    // The active image's manager gives its view; another open image's gives that image's view.
    EXPECT_EQ(main->ImageViewOf(*b->MergedManager()), viewB);
    EXPECT_EQ(main->ImageViewOf(*a->MergedManager()), viewA);
    // A manager that belongs to no open image; the lookups must answer with nothing rather than
    // with the active image.
    BLOTARA41MDrawObjectMgr stranger;
    EXPECT_EQ(main->ImageViewOf(stranger), nullptr);
    // The printed report describes the reported manager's image with its frame's own record,
    // whichever image frame is active.
    const reports::VolumeReportSource source = main->VolumeReportSourceOf(a->MergedManager());
    EXPECT_EQ(source.document, a);
    auto* frameA = dynamic_cast<CBlotaraImageMDI*>(viewA->GetParentFrame());
    ASSERT_NE(frameA, nullptr);
    // The addresses are compared: the source points at the record the frame owns, not at a copy,
    // and so depends on that frame staying alive.
    EXPECT_EQ(source.preferences, frameA->m_pPreferences.get());
    EXPECT_TRUE(source.printImagePage);
    // Null and an unknown manager are different cases: null selects the active image, here the
    // second, while the unknown one below gives an empty source.
    EXPECT_EQ(main->VolumeReportSourceOf(nullptr).document, b) << "no manager: the active image";
    const reports::VolumeReportSource none = main->VolumeReportSourceOf(&stranger);
    EXPECT_EQ(none.document, nullptr);
    EXPECT_EQ(none.preferences, nullptr);
    EXPECT_FALSE(none.printImagePage) << "no image: no image page";
    main->Close(true);
    pump();
}

} // namespace
