// InspectorWindowsTest.cpp -- the Inspector and Image Properties windows with fake documents and
// panes under a real window system: which pane exists, which one shows, what closing a document
// and a window leaves, the tabs, and panes during a modal dialog.
#include <inspector/CImagePropertiesWnd.h>
#include <inspector/CInspectorWnd.h>
#include <inspector/InspectorPane.h>

#include <ui/Dialog.h>
#include <ui/Document.h>
#include <ui/GuiTest.h>
#include <ui/ModalState.h>

#include <wx/app.h>
#include <wx/notebook.h>

#include <vector>

namespace {

class ImageDoc : public CDocument {
    DECLARE_DYNAMIC(ImageDoc)
};
IMPLEMENT_DYNAMIC(ImageDoc, CDocument)

// A document of a class derived from the one the image panes serve.
class ChannelImageDoc : public ImageDoc {
    DECLARE_DYNAMIC(ChannelImageDoc)
};
IMPLEMENT_DYNAMIC(ChannelImageDoc, ImageDoc)

class ObjectManagerDoc : public CDocument {
    DECLARE_DYNAMIC(ObjectManagerDoc)
};
IMPLEMENT_DYNAMIC(ObjectManagerDoc, CDocument)

// A document no pane serves.
class OtherDoc : public CDocument {
    DECLARE_DYNAMIC(OtherDoc)
};
IMPLEMENT_DYNAMIC(OtherDoc, CDocument)

ui::DialogTemplate formTemplate(int id, const char* label)
{
    return {id,
            "",
            150,
            60,
            {{ui::ControlKind::Static, IDC_STATIC, label, 7, 7, 130, 10},
             {ui::ControlKind::Edit, 1001, "", 7, 22, 130, 14},
             {ui::ControlKind::Button, 1002, "Apply", 87, 40, 50, 14}}};
}

const ui::DialogTemplate kFileForm = formTemplate(2141, "Image file information");
const ui::DialogTemplate kScanForm = formTemplate(2139, "Scan information");
const ui::DialogTemplate kHistoryForm = formTemplate(9603, "History of the image");
const ui::DialogTemplate kObjectForm = formTemplate(1134, "Objects of the image");

// What the panes were told, in order.
struct PaneLog {
    std::vector<LPARAM> hints;
    int closes = 0;
};

class FakePane : public InspectorPane {
public:
    explicit FakePane(const ui::DialogTemplate& tpl) : InspectorPane(tpl)
    {
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { ++log.closes; });
    }
    void OnUpdate(ui::DocumentView*, LPARAM hint, CObject*) override { log.hints.push_back(hint); }
    PaneLog log;
};

class FilePane : public FakePane {
    DECLARE_DYNCREATE(FilePane)
public:
    FilePane() : FakePane(kFileForm) { }
};
IMPLEMENT_DYNCREATE(FilePane, InspectorPane)

class ScanPane : public FakePane {
    DECLARE_DYNCREATE(ScanPane)
public:
    ScanPane() : FakePane(kScanForm) { }
};
IMPLEMENT_DYNCREATE(ScanPane, InspectorPane)

class HistoryPane : public FakePane {
    DECLARE_DYNCREATE(HistoryPane)
public:
    HistoryPane() : FakePane(kHistoryForm) { }
};
IMPLEMENT_DYNCREATE(HistoryPane, InspectorPane)

class ObjectPane : public FakePane {
    DECLARE_DYNCREATE(ObjectPane)
public:
    ObjectPane() : FakePane(kObjectForm) { }
};
IMPLEMENT_DYNCREATE(ObjectPane, InspectorPane)

// A pane wider and taller than the others, as the report panes are beside the object panes.
const ui::DialogTemplate kReportForm{
    1137,
    "",
    230,
    110,
    {{ui::ControlKind::Static, IDC_STATIC, "Volumes of the chosen objects", 7, 7, 200, 10},
     {ui::ControlKind::Button, 1002, "Compute", 170, 90, 50, 14}}};

class ReportPane : public FakePane {
    DECLARE_DYNCREATE(ReportPane)
public:
    ReportPane() : FakePane(kReportForm) { }
};
IMPLEMENT_DYNCREATE(ReportPane, InspectorPane)

class InspectorWindows : public ui::testing::GuiTest {
protected:
    // The Inspector with three image panes and the object pane, as the main frame fills it.
    CInspectorWnd* makeInspector()
    {
        auto* wnd = new CInspectorWnd;
        EXPECT_TRUE(wnd->Create(CRect(50, 50, 300, 400), "Inspector"));
        wnd->AddPane(
            new InspectorPaneInfo(RUNTIME_CLASS(ImageDoc), RUNTIME_CLASS(FilePane), "Image File Info", 2141));
        wnd->AddPane(
            new InspectorPaneInfo(RUNTIME_CLASS(ImageDoc), RUNTIME_CLASS(ScanPane), "Image Scan Info", 2139));
        wnd->AddPane(
            new InspectorPaneInfo(RUNTIME_CLASS(ImageDoc), RUNTIME_CLASS(HistoryPane), "History", 9603));
        wnd->AddPane(new InspectorPaneInfo(RUNTIME_CLASS(ObjectManagerDoc), RUNTIME_CLASS(ObjectPane),
                                           "Object Manager", 1134));
        return wnd;
    }

    CImagePropertiesWnd* makeImageProperties()
    {
        auto* wnd = new CImagePropertiesWnd;
        EXPECT_TRUE(wnd->Create(CRect(50, 50, 600, 400), "ImageProperties"));
        wnd->AddPane(
            new InspectorPaneInfo(RUNTIME_CLASS(ImageDoc), RUNTIME_CLASS(FilePane), "Image File Info", 2141));
        wnd->AddPane(
            new InspectorPaneInfo(RUNTIME_CLASS(ImageDoc), RUNTIME_CLASS(ScanPane), "Image Scan Info", 2139));
        wnd->AddPane(
            new InspectorPaneInfo(RUNTIME_CLASS(ImageDoc), RUNTIME_CLASS(HistoryPane), "History", 9603));
        return wnd;
    }

    // A pane command of a view, as the callers run it.
    static void showFor(InspectorFrame* wnd, CDocument* doc, const CRuntimeClass* cls)
    {
        wnd->PreparePane(doc, cls);
        wnd->ShowPane(doc, cls);
        doc->UpdateAllViews(nullptr, 0);
        if (!wnd->IsShown())
            wnd->Show();
        pump();
    }

    template <class Pane>
    static Pane* paneOf(InspectorFrame* wnd, CDocument* doc)
    {
        return dynamic_cast<Pane*>(wnd->FindPane(doc, Pane::GetThisClass()));
    }

    static int paneViews(CDocument& doc, const CRuntimeClass* cls)
    {
        int n = 0;
        for (ui::DocumentView* view : doc.GetViews())
            if (auto* pane = dynamic_cast<CObject*>(view); pane && pane->IsKindOf(cls))
                ++n;
        return n;
    }
};

TEST_F(InspectorWindows, OnePaneClassForTwoDocumentsGivesTwoPanesAndShowingOneHidesTheOther)
{
    ObjectManagerDoc first;
    ObjectManagerDoc second;
    first.SetTitle("gel-17.tif");
    second.SetTitle("blot-3.tif");
    CInspectorWnd* wnd = makeInspector();

    // A hidden window makes the panes but shows nothing.
    wnd->PreparePane(&first, RUNTIME_CLASS(ObjectPane));
    wnd->PreparePane(&second, RUNTIME_CLASS(ObjectPane));
    auto* a = paneOf<ObjectPane>(wnd, &first);
    auto* b = paneOf<ObjectPane>(wnd, &second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(paneViews(first, RUNTIME_CLASS(ObjectPane)), 1);
    EXPECT_EQ(paneViews(second, RUNTIME_CLASS(ObjectPane)), 1);
    EXPECT_EQ(a->GetDlgCtrlID(), 100);
    EXPECT_FALSE(wnd->IsShown());
    EXPECT_EQ(wnd->m_pCurrentPane, nullptr);

    // Preparing again makes no second pane.
    wnd->PreparePane(&first, RUNTIME_CLASS(ObjectPane));
    EXPECT_EQ(paneViews(first, RUNTIME_CLASS(ObjectPane)), 1);

    showFor(wnd, &first, RUNTIME_CLASS(ObjectPane));
    EXPECT_TRUE(wnd->IsShown());
    EXPECT_TRUE(a->IsShown());
    EXPECT_EQ(wnd->m_pCurrentPane, a);
    EXPECT_EQ(wnd->GetActiveView(), a);
    EXPECT_EQ(a->log.hints, std::vector<LPARAM>({0, 0})); // initial update, then the caller's

    showFor(wnd, &second, RUNTIME_CLASS(ObjectPane));
    EXPECT_FALSE(a->IsShown());
    EXPECT_TRUE(b->IsShown());
    EXPECT_EQ(wnd->m_pCurrentPane, b);
    EXPECT_EQ(wnd->m_pRequestedClass, RUNTIME_CLASS(ObjectPane));

    // The caption stays the title it was made with, whatever document is shown.
    EXPECT_EQ(wnd->GetTitle(), "Inspector");
    expectLegible(wnd);
    const wxSize client = wnd->GetClientSize();
    const wxRect pane = b->GetRect();
    EXPECT_GE(client.x, pane.GetRight() + 1);
    EXPECT_GE(client.y, pane.GetBottom() + 1);
    capture(wnd);
}

TEST_F(InspectorWindows, TheWindowFitsEachPaneItShows)
{
    ObjectManagerDoc doc;
    CInspectorWnd* wnd = makeInspector();
    wnd->AddPane(new InspectorPaneInfo(RUNTIME_CLASS(ObjectManagerDoc), RUNTIME_CLASS(ReportPane),
                                       "Volume Report", 1137));
    // The client area holds the pane whole and is no larger than the pane needs.
    const auto expectFits = [&](CView* pane) {
        ASSERT_NE(pane, nullptr);
        const wxSize client = wnd->GetClientSize();
        const wxRect rect = pane->GetRect();
        EXPECT_GE(client.x, rect.GetRight() + 1);
        EXPECT_GE(client.y, rect.GetBottom() + 1);
        EXPECT_LE(client.x, rect.GetWidth() + 4);
        EXPECT_LE(client.y, rect.GetHeight() + 4);
    };
    showFor(wnd, &doc, RUNTIME_CLASS(ObjectPane));
    {
        SCOPED_TRACE("the first pane");
        expectFits(paneOf<ObjectPane>(wnd, &doc));
    }
    const wxSize small = wnd->GetSize();
    showFor(wnd, &doc, RUNTIME_CLASS(ReportPane));
    {
        SCOPED_TRACE("a larger pane");
        expectFits(paneOf<ReportPane>(wnd, &doc));
    }
    EXPECT_GT(wnd->GetSize().x, small.x);
    expectLegible(wnd);
    capture(wnd);
    showFor(wnd, &doc, RUNTIME_CLASS(ObjectPane));
    {
        SCOPED_TRACE("the first pane again");
        expectFits(paneOf<ObjectPane>(wnd, &doc));
    }
    EXPECT_EQ(wnd->GetSize(), small);
}

TEST_F(InspectorWindows, ShowAndHideOnlyShowWhatExists)
{
    ImageDoc doc;
    OtherDoc other;
    CInspectorWnd* wnd = makeInspector();
    showFor(wnd, &doc, RUNTIME_CLASS(ScanPane));
    auto* scan = paneOf<ScanPane>(wnd, &doc);
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(scan->IsShown());

    // No pane class: the shown pane hides and none is requested; the window stays.
    wnd->ShowPane(&doc, nullptr);
    EXPECT_FALSE(scan->IsShown());
    EXPECT_EQ(wnd->m_pCurrentPane, nullptr);
    EXPECT_EQ(wnd->m_pRequestedClass, nullptr);
    EXPECT_TRUE(wnd->IsShown());

    // ShowPane never makes a pane, but records what was asked.
    wnd->ShowPane(&doc, RUNTIME_CLASS(HistoryPane));
    EXPECT_EQ(paneOf<HistoryPane>(wnd, &doc), nullptr);
    EXPECT_EQ(wnd->m_pRequestedClass, RUNTIME_CLASS(HistoryPane));

    // A pane class that cannot be made leaves nothing behind.
    EXPECT_EQ(wnd->AddPane(new InspectorPaneInfo(RUNTIME_CLASS(ImageDoc), RUNTIME_CLASS(InspectorPane),
                                                 "Abstract", 2141)),
              4);
    wnd->PreparePane(&doc, RUNTIME_CLASS(InspectorPane));
    EXPECT_EQ(doc.GetViews().size(), 1u);
    EXPECT_EQ(wnd->AddPane(nullptr), -1);

    // A document no entry serves gets nothing, and the current entry falls back to none.
    wnd->PreparePane(&other, RUNTIME_CLASS(ScanPane));
    EXPECT_TRUE(other.GetViews().empty());
    EXPECT_EQ(wnd->m_pCurrentInfo, nullptr);

    // Shown again: HidePane answers the visible pane's class and leaves the window up...
    wnd->ShowPane(&doc, RUNTIME_CLASS(ScanPane));
    EXPECT_EQ(wnd->HidePane(&doc, FALSE), RUNTIME_CLASS(ScanPane));
    EXPECT_FALSE(scan->IsShown());
    EXPECT_TRUE(wnd->IsShown());
    // ...a second call finds the pane hidden already.
    EXPECT_EQ(wnd->HidePane(&doc, TRUE), nullptr);
    EXPECT_FALSE(wnd->IsShown());

    // On a hidden window it answers none even though the document has its pane.
    wnd->ShowPane(&doc, RUNTIME_CLASS(ScanPane));
    wnd->Hide();
    EXPECT_EQ(wnd->HidePane(&doc, TRUE), nullptr);
    EXPECT_NE(paneOf<ScanPane>(wnd, &doc), nullptr);
}

TEST_F(InspectorWindows, PreparingAVisibleWindowFollowsTheActiveDocument)
{
    ImageDoc gel;
    ChannelImageDoc channel;
    CInspectorWnd* wnd = makeInspector();
    showFor(wnd, &gel, RUNTIME_CLASS(HistoryPane));

    // Another document becomes active: the same kind of pane follows it, derived classes served.
    wnd->PreparePane(&channel, wnd->m_pRequestedClass);
    wnd->ShowPane(&channel, wnd->m_pRequestedClass);
    auto* history = paneOf<HistoryPane>(wnd, &channel);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(wnd->m_pCurrentPane, history);
    EXPECT_FALSE(paneOf<HistoryPane>(wnd, &gel)->IsShown());

    // Without a class nothing is made, and the gel's pane of the current kind shows again.
    wnd->PreparePane(&gel, nullptr);
    EXPECT_EQ(paneOf<FilePane>(wnd, &gel), nullptr);
    EXPECT_EQ(wnd->m_pCurrentPane, paneOf<HistoryPane>(wnd, &gel));
    EXPECT_TRUE(paneOf<HistoryPane>(wnd, &gel)->IsShown());
    EXPECT_FALSE(history->IsShown());
}

TEST_F(InspectorWindows, RemovingADocumentDestroysItsPanesAndLeavesItOpen)
{
    ImageDoc doc;
    CInspectorWnd* wnd = makeInspector();
    wnd->PreparePane(&doc, RUNTIME_CLASS(FilePane));
    showFor(wnd, &doc, RUNTIME_CLASS(ScanPane));
    ASSERT_EQ(doc.GetViews().size(), 2u);

    wnd->RemoveDocument(&doc, FALSE);
    EXPECT_EQ(doc.GetViews().size(), 2u);

    // The closing protocol: hide, then remove with destruction.
    EXPECT_EQ(wnd->HidePane(&doc, FALSE), RUNTIME_CLASS(ScanPane));
    wnd->RemoveDocument(&doc, TRUE);
    pump();
    EXPECT_TRUE(doc.GetViews().empty());
    EXPECT_EQ(wnd->m_pCurrentPane, nullptr);
    // The panes were its only views, and it is still whole.
    doc.SetTitle("still here");
    doc.UpdateAllViews(nullptr, 0);
    EXPECT_EQ(doc.GetTitle(), "still here");

    // It can be shown again later with a new pane.
    showFor(wnd, &doc, RUNTIME_CLASS(FilePane));
    EXPECT_NE(paneOf<FilePane>(wnd, &doc), nullptr);
}

TEST_F(InspectorWindows, ClosingTheInspectorHidesItAndTellsThePane)
{
    ObjectManagerDoc doc;
    CInspectorWnd* wnd = makeInspector();
    showFor(wnd, &doc, RUNTIME_CLASS(ObjectPane));
    auto* pane = paneOf<ObjectPane>(wnd, &doc);
    ASSERT_NE(pane, nullptr);

    EXPECT_TRUE(wnd->Close());
    pump();
    EXPECT_FALSE(wnd->IsShown());
    EXPECT_FALSE(wnd->IsBeingDeleted());
    EXPECT_EQ(pane->log.closes, 1);
    EXPECT_FALSE(pane->IsShown());
    EXPECT_EQ(wnd->m_pCurrentPane, nullptr);
    EXPECT_EQ(paneOf<ObjectPane>(wnd, &doc), pane);
}

TEST_F(InspectorWindows, TheThirdTabShowsTheHistoryOfThePreparedDocument)
{
    ImageDoc doc;
    doc.SetTitle("gel-17.tif");
    CImagePropertiesWnd* wnd = makeImageProperties();
    ASSERT_NE(wnd->m_pTabCtrl, nullptr);
    EXPECT_EQ(wnd->m_pTabCtrl->GetId(), CImagePropertiesWnd::kTabCtrlId);
    ASSERT_EQ(wnd->m_pTabCtrl->GetPageCount(), 3u);
    EXPECT_EQ(wnd->m_pTabCtrl->GetPageText(0), "File Info");
    EXPECT_EQ(wnd->m_pTabCtrl->GetPageText(1), "Scan Info");
    EXPECT_EQ(wnd->m_pTabCtrl->GetPageText(2), "History");

    // Before any document was prepared a tab does nothing.
    wnd->m_pTabCtrl->SetSelection(2);
    pump();
    EXPECT_TRUE(doc.GetViews().empty());

    // Preparing a hidden window does nothing either: it works for what is on the screen.
    wnd->PreparePane(&doc, RUNTIME_CLASS(FilePane));
    EXPECT_EQ(wnd->m_pPreparedDoc, nullptr);

    wnd->Show();
    showFor(wnd, &doc, RUNTIME_CLASS(FilePane));
    EXPECT_EQ(wnd->m_pTabCtrl->GetSelection(), 0);
    EXPECT_EQ(wnd->m_pPreparedDoc, &doc);
    EXPECT_TRUE(wnd->m_pTabCtrl->IsShown());

    wnd->m_pTabCtrl->SetSelection(2);
    pump();
    auto* history = paneOf<HistoryPane>(wnd, &doc);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(wnd->m_pCurrentPane, history);
    EXPECT_TRUE(history->IsShown());
    EXPECT_FALSE(paneOf<FilePane>(wnd, &doc)->IsShown());
    EXPECT_EQ(history->log.hints, std::vector<LPARAM>({0, 0})); // initial update, then hint 0
    EXPECT_EQ(paneOf<FilePane>(wnd, &doc)->log.hints.back(), 0);
    EXPECT_EQ(wnd->GetTitle(), "ImageProperties");

    expectLegible(wnd);
    const wxRect tabs = wnd->m_pTabCtrl->GetRect();
    const wxRect pane = history->GetRect();
    EXPECT_LE(tabs.GetBottom(), pane.GetTop());
    EXPECT_GE(wnd->GetClientSize().y, pane.GetBottom() + 1);
    capture(wnd);

    // A removed document is forgotten: the tabs then do nothing.
    wnd->HidePane(&doc, FALSE);
    wnd->RemoveDocument(&doc, TRUE);
    EXPECT_EQ(wnd->m_pPreparedDoc, nullptr);
    wnd->m_pTabCtrl->SetSelection(1);
    pump();
    EXPECT_TRUE(doc.GetViews().empty());
}

TEST_F(InspectorWindows, NeitherWindowTouchesAPaneTheOtherDestroyed)
{
    ImageDoc doc;
    CInspectorWnd* inspector = makeInspector();
    CImagePropertiesWnd* props = makeImageProperties();
    props->Show();
    showFor(props, &doc, RUNTIME_CLASS(FilePane));
    ASSERT_EQ(props->m_pCurrentPane, paneOf<FilePane>(props, &doc));

    // The Inspector serves the same pane class, so it finds and destroys the other window's pane.
    inspector->RemoveDocument(&doc, TRUE);
    pump();
    EXPECT_TRUE(doc.GetViews().empty());
    EXPECT_EQ(props->m_pCurrentPane, nullptr);

    // The window goes on without it (a use of the destroyed pane fails under the sanitizers).
    EXPECT_EQ(props->HidePane(&doc, FALSE), nullptr);
    props->m_pTabCtrl->SetSelection(1);
    pump();
    auto* scan = paneOf<ScanPane>(props, &doc);
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(props->m_pCurrentPane, scan);
    EXPECT_TRUE(scan->IsShown());
    props->HidePane(&doc, TRUE);
}

TEST_F(InspectorWindows, PanesRefuseInputWhileAModalDialogRuns)
{
    ObjectManagerDoc doc;
    CInspectorWnd* wnd = makeInspector();
    showFor(wnd, &doc, RUNTIME_CLASS(ObjectPane));
    auto* pane = paneOf<ObjectPane>(wnd, &doc);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->IsEnabled());

    static const ui::DialogTemplate kAsk{
        3001, "Question", 120, 40, {{ui::ControlKind::Button, IDOK, "OK", 35, 15, 50, 14}}};
    CDialog dialog(kAsk);
    bool enabledDuring = true;
    bool modalDuring = false;
    wxTheApp->CallAfter([&] {
        enabledDuring = pane->IsEnabled();
        modalDuring = ui::inModalState();
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(modalDuring);
    EXPECT_TRUE(pane->IsEnabled());
    EXPECT_FALSE(ui::inModalState());
}

} // namespace
